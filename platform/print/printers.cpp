#include "platform/print/printers.h"

#include "platform/print/cups/connection.h"
#include "platform/print/cups/wait.h"
#include "platform/print/printer.h"

#include <QPrinterInfo>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

PrinterCollection Printers;

namespace {

std::atomic<bool> pdfForLackOfScheduler{false};
// The trouble of the last time the printers or the default were asked; -1 when it answered.
std::atomic<int> lastTrouble{-1};

// Why nothing came back on `connection`: no scheduler at all, one that took the connection and
// then never answered, or the user's cancel.
CupsTrouble Silence(const CupsConnection &connection)
{
    if (!connection.Http())
        return CupsTrouble::Unreachable;
    if (connection.Cancelled())
        return CupsTrouble::Cancelled;
    return connection.TimedOut() ? CupsTrouble::NoAnswer : CupsTrouble::Unreachable;
}

// Whether a scheduler answers a request within the deadline, asked off the GUI thread. Qt's
// printer list asks on the thread's default connection, which waits a minute on a scheduler
// that has stopped answering: it is asked only once one has answered.
bool SchedulerAnswers()
{
    bool answered = false;
    CupsTrouble trouble = CupsTrouble::Unreachable;
    RunOffGuiThread(u"印刷システムに問い合わせています…"_s, [&](const std::atomic<bool> &cancel) {
        CupsConnection connection(CupsDeadline(), &cancel);
        if (connection.Http()) {
            // Any answer will do, "no default printer" too.
            ipp_t *response =
                cupsDoRequest(connection.Http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
            answered = response != nullptr;
            ippDelete(response);
        }
        if (!answered)
            trouble = Silence(connection);
    });
    lastTrouble.store(answered ? -1 : int(trouble));
    return answered;
}

} // namespace

std::optional<CupsTrouble> SchedulerTrouble()
{
    const int trouble = lastTrouble.load();
    return trouble < 0 ? std::nullopt : std::optional<CupsTrouble>(CupsTrouble(trouble));
}

bool PdfForLackOfScheduler()
{
    return pdfForLackOfScheduler.load();
}

void ForgetPdfFallback()
{
    pdfForLackOfScheduler.store(false);
}

QList<PrinterItem> PrinterCollection::Items() const
{
    QList<PrinterItem> items;
    const QStringList names =
        SchedulerAnswers() ? QPrinterInfo::availablePrinterNames() : QStringList();
    for (const QString &name : names) {
        if (name != PdfPrinterName)
            items.append(PrinterItem{name});
    }
    items.append(PrinterItem{PdfPrinterName});
    return items;
}

int PrinterCollection::Count() const
{
    return int(Items().size());
}

PrinterItem PrinterCollection::operator()(int index) const
{
    const QList<PrinterItem> items = Items();
    if (index < 0 || index >= items.size())
        return {};
    return items.at(index);
}

QString DefaultPrinterName()
{
    // Asked off the GUI thread on a connection of our own with a deadline: a scheduler that
    // has stopped answering must not hold the window for libcups's minute. The default is the
    // one lp uses: LPDEST, then PRINTER, then the user's lpoptions Default, then the
    // scheduler's. cupsGetDefault2 alone skips lpoptions; cupsGetDests2 reads it.
    QString name;
    bool reached = false;
    CupsTrouble trouble = CupsTrouble::Unreachable;
    RunOffGuiThread(u"印刷システムに問い合わせています…"_s, [&](const std::atomic<bool> &cancel) {
        CupsConnection connection(CupsDeadline(), &cancel);
        // libcups asks again on a fresh connection when a request of cupsGetDests2 goes
        // unanswered: a scheduler that does not answer a first small question is not asked it.
        ipp_t *answer =
            connection.Http()
                ? cupsDoRequest(connection.Http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/")
                : nullptr;
        const bool answers = answer != nullptr;
        ippDelete(answer);
        if (answers) {
            cups_dest_t *dests = nullptr;
            const int count = cupsGetDests2(connection.Http(), &dests);
            if (const cups_dest_t *found = cupsGetDest(nullptr, nullptr, count, dests))
                name = QString::fromUtf8(found->name);
            cupsFreeDests(count, dests);
            // A scheduler that took the connection but never answered is none answering.
            reached = !name.isEmpty() || (!connection.TimedOut() && !connection.Cancelled());
        }
        if (!reached)
            trouble = Silence(connection);
    });
    lastTrouble.store(reached ? -1 : int(trouble));
    pdfForLackOfScheduler.store(!reached);
    return name.isEmpty() ? PdfPrinterName : name;
}

QString PrinterObject::DeviceName() const
{
    if (deviceName_.isEmpty())
        deviceName_ = DefaultPrinterName();
    return deviceName_;
}

QUrl PrinterSettingsUrl(const QString &printer)
{
    QString host = QString::fromUtf8(cupsServer());
    if (host.isEmpty() || host.startsWith(u'/'))
        host = u"localhost"_s;
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(host);
    url.setPort(ippPort());
    url.setPath(u"/printers/"_s + printer);
    return url;
}

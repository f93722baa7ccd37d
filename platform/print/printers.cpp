#include "platform/print/printers.h"

#include "platform/print/cups/connection.h"
#include "platform/print/cups/dest.h"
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
            trouble = CupsTroubleOf(connection);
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

namespace {

// What asking for the default printer found: its name (empty for none), and whether any
// scheduler answered, with the trouble when none did.
struct DefaultAnswer
{
    QString name;
    bool reached = false;
    CupsTrouble trouble = CupsTrouble::Unreachable;
};

// Asked on a connection of the calling thread's own with a deadline: a scheduler that has
// stopped answering must not hold anyone for libcups's minute. The default is the one lp
// uses: LPDEST, then PRINTER, then the user's lpoptions Default, then the scheduler's.
// cupsGetDefault2 alone skips lpoptions; cupsGetDests2 reads it.
DefaultAnswer AskDefaultPrinter(const std::atomic<bool> &cancel)
{
    DefaultAnswer answer;
    CupsConnection connection(CupsDeadline(), &cancel);
    // libcups asks again on a fresh connection when a request of cupsGetDests2 goes
    // unanswered: a scheduler that does not answer a first small question is not asked it.
    ipp_t *response = connection.Http() ? cupsDoRequest(connection.Http(),
                                                        ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/")
                                        : nullptr;
    const bool answers = response != nullptr;
    ippDelete(response);
    if (answers) {
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(connection.Http(), &dests);
        if (const cups_dest_t *found = cupsGetDest(nullptr, nullptr, count, dests))
            answer.name = QString::fromUtf8(found->name);
        cupsFreeDests(count, dests);
        // A scheduler that took the connection but never answered is none answering.
        answer.reached =
            !answer.name.isEmpty() || (!connection.TimedOut() && !connection.Cancelled());
    }
    if (!answer.reached)
        answer.trouble = CupsTroubleOf(connection);
    return answer;
}

// The printer the answer makes current: the default, or "PDF" when there is none, told apart
// from "PDF" for lack of a scheduler.
QString TakeAnswer(const DefaultAnswer &answer)
{
    lastTrouble.store(answer.reached ? -1 : int(answer.trouble));
    pdfForLackOfScheduler.store(!answer.reached);
    return answer.name.isEmpty() ? PdfPrinterName : answer.name;
}

std::atomic<int> lookupsRunning{0};

} // namespace

QString DefaultPrinterName()
{
    DefaultAnswer answer;
    RunOffGuiThread(u"印刷システムに問い合わせています…"_s,
                    [&](const std::atomic<bool> &cancel) { answer = AskDefaultPrinter(cancel); });
    return TakeAnswer(answer);
}

DefaultPrinterLookup::DefaultPrinterLookup(QObject *parent) : QObject(parent)
{
    ++lookupsRunning;
    thread_ = std::thread([this] {
        const DefaultAnswer answer = AskDefaultPrinter(stop_);
        --lookupsRunning;
        if (stop_.load())
            return;
        // Queued: the printer and the receivers live on the GUI thread.
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                // A printer made current meanwhile (a print that could not wait) stays.
                if (Printer.AdoptDefaultPrinter(answer.name.isEmpty() ? PdfPrinterName
                                                                      : answer.name))
                    TakeAnswer(answer);
                emit Found(Printer.DeviceName());
            },
            Qt::QueuedConnection);
    });
}

DefaultPrinterLookup::~DefaultPrinterLookup()
{
    stop_.store(true);
    thread_.join();
}

bool DefaultPrinterPending()
{
    return lookupsRunning.load() > 0;
}

QString PrinterObject::DeviceName() const
{
    if (deviceName_.isEmpty())
        deviceName_ = DefaultPrinterName();
    return deviceName_;
}

bool PrinterObject::AdoptDefaultPrinter(const QString &name)
{
    if (!deviceName_.isEmpty())
        return false;
    deviceName_ = name;
    return true;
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

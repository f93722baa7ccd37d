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

// Whether a scheduler answers a request within the deadline, asked off the GUI thread. Qt's
// printer list asks on the thread's default connection, which waits a minute on a scheduler
// that has stopped answering: it is asked only once one has answered.
bool SchedulerAnswers()
{
    bool answered = false;
    RunOffGuiThread(u"印刷システムに問い合わせています…"_s, [&](const std::atomic<bool> &cancel) {
        CupsConnection connection(QDeadlineTimer(CupsTimeoutMs()), &cancel);
        if (!connection.Http())
            return;
        // Any answer will do, "no default printer" too.
        ipp_t *response =
            cupsDoRequest(connection.Http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
        answered = response != nullptr;
        ippDelete(response);
    });
    return answered;
}

} // namespace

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
    // has stopped answering must not hold the window for libcups's minute. cupsGetDefault2
    // honours the user's own default (LPDEST, PRINTER, lpoptions) before the scheduler's.
    QString name;
    bool reached = false;
    RunOffGuiThread(u"印刷システムに問い合わせています…"_s, [&](const std::atomic<bool> &cancel) {
        CupsConnection connection(QDeadlineTimer(CupsTimeoutMs()), &cancel);
        if (!connection.Http())
            return;
        if (const char *found = cupsGetDefault2(connection.Http()))
            name = QString::fromUtf8(found);
        // A scheduler that took the connection but never answered is none answering.
        reached = !name.isEmpty() || (!connection.TimedOut() && !connection.Cancelled());
    });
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

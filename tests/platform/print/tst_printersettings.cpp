// The way to a printer's settings, the printers listed, and which printer is current at
// start: the system's default, or "PDF", told apart by whether a scheduler answered at all.
#include "platform/dialogs.h"
#include "platform/print/cups/connection.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "tests/support/cupsscheduler.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

// Stands in for the desktop's browser: records the pages it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestPrinterSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultPrinter_data();
    void defaultPrinter();
    void settingsPageOpensThroughTheDesktop();
    void listOfAStoppedScheduler();
};

void TestPrinterSettings::defaultPrinter_data()
{
    QTest::addColumn<QString>("scheduler"); // none, empty, or with a default queue
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("forLack");
    QTest::newRow("no scheduler") << u"none"_s << PdfPrinterName << true;
    QTest::newRow("scheduler without queues") << u"empty"_s << PdfPrinterName << false;
    QTest::newRow("default queue") << u"queue"_s << u"Cap"_s << false;
}

void TestPrinterSettings::defaultPrinter()
{
    QFETCH(QString, scheduler);
    QFETCH(QString, name);
    QFETCH(bool, forLack);
    CupsScheduler cups;
    if (scheduler != u"none") {
        if (!cups.Start())
            QSKIP(qPrintable(cups.Problem()));
        if (scheduler == u"queue")
            QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    }
    QCOMPARE(DefaultPrinterName(), name);
    QCOMPARE(PdfForLackOfScheduler(), forLack);
    ForgetPdfFallback();
    QVERIFY(!PdfForLackOfScheduler());
}

void TestPrinterSettings::settingsPageOpensThroughTheDesktop()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Office-2F"_s), qPrintable(cups.Problem()));
    // The scheduler on a local socket shows its pages on this machine.
    const QUrl page = PrinterSettingsUrl(u"Office-2F"_s);
    QCOMPARE(page.toString(), u"http://localhost:631/printers/Office-2F"_s);

    PlatformScript::Enable(false);
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(u"http"_s, &browser, "open");
    QCOMPARE(SHInvokePrinterCommandA(nullptr, PRINTACTION_PROPERTIES, u"Office-2F"_s, {}, 1), 1);
    QCOMPARE(browser.opened, QList<QUrl>{page});
    // A printer the scheduler does not know has no page to open.
    QCOMPARE(SHInvokePrinterCommandA(nullptr, PRINTACTION_PROPERTIES, u"Gone"_s, {}, 1), 0);
    QCOMPARE(browser.opened.size(), 1);
    QDesktopServices::unsetUrlHandler(u"http"_s);
}

void TestPrinterSettings::listOfAStoppedScheduler()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    QCOMPARE(Printers.Count(), 2);
    // A scheduler that stopped answering lists nothing, after the deadline, not a minute.
    SetCupsTimeoutMs(800);
    QVERIFY(cups.Pause());
    QElapsedTimer clock;
    clock.start();
    const QList<PrinterItem> items = Printers.Items();
    const qint64 took = clock.elapsed();
    QVERIFY(cups.Resume());
    SetCupsTimeoutMs(0);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].DeviceName, PdfPrinterName);
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(Printers.Count(), 2); // and all again once it answers
}

QTEST_MAIN(TestPrinterSettings)
#include "tst_printersettings.moc"

// The window's start while the scheduler is stopped with SIGSTOP (it takes connections and
// never answers): the window appears at once, and the default printer fills in once the
// scheduler answers. A program of its own, as it needs the printer not yet chosen.
#include "app/form1.h"
#include "data/settings.h"
#include "formfixture.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "tests/support/cupsscheduler.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestWindowStart : public QObject
{
    Q_OBJECT
private slots:
    void appearsWhileTheSchedulerIsStopped();
    void windowNotOnScreenStillLearnsThePrinter();
};

void TestWindowStart::appearsWhileTheSchedulerIsStopped()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    QVERIFY(cups.Pause());
    QElapsedTimer clock;
    clock.start();
    FormFixture f; // the scheduler's own deadline, 20 s
    const bool shown = f.ShowAndWait();
    const qint64 took = clock.elapsed();
    QVERIFY(DefaultPrinterPending());
    QVERIFY(cups.Resume());
    QVERIFY(shown);
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    // redo.dat is new: the printer it names is the default, once known.
    QTRY_VERIFY_WITH_TIMEOUT(!DefaultPrinterPending(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Module1::GetSettings().PrinterName, u"Cap"_s, 5000);
    QCOMPARE(Printer.DeviceName(), u"Cap"_s);
    QVERIFY(!PdfForLackOfScheduler());
}

void TestWindowStart::windowNotOnScreenStillLearnsThePrinter()
{
    // The default printer is asked for once the window is painted; a window that is never
    // painted asks all the same, a moment later.
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    FormFixture f;
    QVERIFY(!f.form().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!DefaultPrinterPending(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Module1::GetSettings().PrinterName, u"Cap"_s, 5000);
}

QTEST_MAIN(TestWindowStart)
#include "tst_windowstart.moc"

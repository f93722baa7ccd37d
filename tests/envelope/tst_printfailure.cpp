// A job the printer refuses is an error that reaches the print command's caller (the window
// tells the user); it is never swallowed on the way.
#include "envelope/addressee.h"
#include "envelope/commands.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/files/errors.h"
#include "platform/print/printer.h"
#include "tests/support/cupsscheduler.h"

#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {
// The refusal check below looks for this name in 「」 inside the error's description, so the two
// must change together.
const QString Queue = u"Cap"_s;
} // namespace

// Each row sends entry 1 through one of four print commands, twice: once while the CUPS queue
// accepts jobs and again after it has been told to reject them. The first pass proves that the
// command reaches the queue, so the failure in the second can only come from the refusal.
class PrintFailureTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedJobRaises_data();
    void refusedJobRaises();
};

void PrintFailureTest::initTestCase()
{
    QVERIFY(LoadEnvelopeBook());
    NormaliseBook();
}

void PrintFailureTest::refusedJobRaises_data()
{
    QTest::addColumn<int>("command"); // 0 PrintFront, 1 PrintSender, 2 宛名印刷, 3 差出人印刷
    QTest::newRow("PrintFront") << 0;
    QTest::newRow("PrintSender") << 1;
    QTest::newRow("宛名印刷") << 2;
    QTest::newRow("差出人印刷") << 3;
}

void PrintFailureTest::refusedJobRaises()
{
    QFETCH(int, command);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(Queue), qPrintable(cups.Problem()));
    Printer = PrinterItem{Queue};
    QCOMPARE(Printer.DeviceName(), Queue);
    UseLayout(1);
    QWidget List1;
    List1.show();
    const auto print = [&] {
        switch (command) {
        case 0:
            PrintFront(1);
            break;
        case 1:
            PrintSender(1);
            break;
        case 2:
            mnuFilePrint_Click(List1, 1);
            break;
        default:
            mnuSenderPrint_Click(List1, 1);
            break;
        }
    };

    // Accepted first: the page reaches the queue as one job.
    print();
    QCOMPARE(cups.WaitForJobs(1).size(), 1);

    QVERIFY2(cups.RejectJobs(Queue, u"out of envelopes"_s), qPrintable(cups.Problem()));
    bool raised = false;
    try {
        print();
    } catch (const RuntimeError &e) {
        raised = true;
        QVERIFY2(e.Description().contains(u"「Cap」"_s), qPrintable(e.Description()));
    }
    // Covers a print() that returns normally, which the catch block alone would let pass.
    QVERIFY2(raised, "a refused job was reported as printed");
    // After the error no document may be left open on the shared Printer.
    QVERIFY(!Printer.DocumentBegun());
    // Still the one job accepted earlier; the refused one added nothing.
    QCOMPARE(cups.CapturedJobs().size(), 1);
    // Printer is global and outlives the scheduler, which goes when this row returns, so it is
    // pointed back at the PDF printer.
    Printer = PrinterItem{PdfPrinterName};
}

QTEST_MAIN(PrintFailureTest)
#include "tst_printfailure.moc"

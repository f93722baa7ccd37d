// The envelope through real drivers: the cups-filters chain (pdftopdf) runs in a private
// scheduler, and what the capture backend receives is read back. A queue that offers the page
// size or a custom range gets the envelope upright at full scale; one that offers neither is
// found out before sending.
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "envelopebook.h"
#include "platform/print/cups/connection.h"
#include "platform/print/cups/paper.h"
#include "platform/print/printer.h"
#include "tests/support/cupsscheduler.h"
#include "tests/support/pdfread.h"
#include "tests/support/waitnotice.h"

#include <QElapsedTimer>
#include <QTest>

Q_DECLARE_METATYPE(PaperFit)

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MmPerTwip = 25.4 / 1440;

// Entry 1 of the envelope tests' book: its name, and its company once spelled out; their first
// characters appear nowhere else on the page.
const QString Name = u"山田太郎"_s;
const QString Company = u"青空商事"_s;

QSizeF UprightMm(const Module1::EnvelopeGeometry &size)
{
    return QSizeF(size.pageWidth * MmPerTwip, size.pageHeight * MmPerTwip);
}

} // namespace

class TestCupsPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void envelopeThroughTheDriver_data();
    void envelopeThroughTheDriver();
    void paperCheckEdges();
    void stoppedSchedulerAnswersNothing_data();
    void stoppedSchedulerAnswersNothing();

private:
    std::unique_ptr<CupsScheduler> cups_;
};

void TestCupsPaper::initTestCase()
{
    QVERIFY(LoadEnvelopeBook());
    cups_ = std::make_unique<CupsScheduler>();
    if (!cups_->Start())
        QSKIP(qPrintable(cups_->Problem()));
    const QString generic = CupsScheduler::GenericPdfPpd();
    if (generic.isEmpty())
        QSKIP("the Generic PDF PPD of cups-filters is not installed");
    const QString envelopes = cups_->WriteEnvelopePpd(u"envelopes.ppd"_s, true, true);
    const QString customOnly = cups_->WriteEnvelopePpd(u"custom.ppd"_s, false, true);
    QVERIFY(!envelopes.isEmpty() && !customOnly.isEmpty());
    QVERIFY2(cups_->AddDriverQueue(u"Envelopes"_s, envelopes), qPrintable(cups_->Problem()));
    QVERIFY2(cups_->AddDriverQueue(u"CustomOnly"_s, customOnly), qPrintable(cups_->Problem()));
    QVERIFY2(cups_->AddDriverQueue(u"Generic"_s, generic), qPrintable(cups_->Problem()));
}

void TestCupsPaper::envelopeThroughTheDriver_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("media");
    QTest::addColumn<bool>("takes");
    // The queue's own name for the size when it has one, else our custom size; the driver's
    // 長形３号 (120 × 235 mm) is not the layout's 120 × 260 mm page.
    // (CUPS names a PPD size that has no PWG name "custom_<size>_<size>", a name of its own.)
    const char *own[] = {"custom_90x223mm_90x223mm", "custom_120x260mm_120x260mm",
                         "custom_197x300mm_197x300mm", "custom_240x370mm_240x370mm"};
    const char *custom[] = {"custom_emblaro_90.01x223.03mm", "custom_emblaro_120.02x260.03mm",
                            "custom_emblaro_197.03x300.04mm", "custom_emblaro_240.03x370.05mm"};
    const char *names[] = {"chou4", "chou3", "kaku4", "kaku2"};
    for (int size = 0; size < 4; ++size) {
        QTest::addRow("%s sizes", names[size])
            << size << u"Envelopes"_s << QString::fromLatin1(own[size]) << true;
        QTest::addRow("%s custom range", names[size])
            << size << u"CustomOnly"_s << QString::fromLatin1(custom[size]) << true;
        QTest::addRow("%s generic pdf", names[size])
            << size << u"Generic"_s << QString::fromLatin1(custom[size]) << false;
    }
}

void TestCupsPaper::envelopeThroughTheDriver()
{
    QFETCH(int, size);
    QFETCH(QString, queue);
    QFETCH(QString, media);
    QFETCH(bool, takes);
    const Module1::EnvelopeGeometry &envelope = *Module1::EnvelopeBySize(float(size));
    const QSizeF upright = UprightMm(envelope);
    QCOMPARE(CheckPrinterPaper(queue, upright), takes ? PaperFit::Takes : PaperFit::DoesNotTake);

    // Entry 1 as the layout prints it, first on "PDF": the page as laid out, lying on its side.
    UseLayout(float(size));
    Printer = PrinterItem{PdfPrinterName};
    Module1::PrintFront(1);
    const QList<PdfChar> laidOut = ReadPdfChars(Printer.LastDocument());

    const qsizetype before = cups_->CapturedJobs().size();
    Printer = PrinterItem{queue};
    QCOMPARE(Printer.DeviceName(), queue);
    Module1::PrintFront(1);
    Printer = PrinterItem{PdfPrinterName};
    const QStringList jobs = cups_->WaitForJobs(int(before) + 1);
    QVERIFY2(jobs.size() == before + 1, qPrintable(cups_->ErrorLog()));
    const QString job = jobs.last();

    const QString options = cups_->CapturedOptions(job);
    QVERIFY2(options.contains(u"media="_s + media + u' ') || options.endsWith(u"media="_s + media),
             qPrintable(options));
    QVERIFY2(options.contains(u"orientation-requested=5"_s), qPrintable(options));
    QVERIFY2(options.contains(u"print-scaling=none"_s), qPrintable(options));

    // What the printer gets, as it shows: the envelope upright.
    const PdfPageInfo page = ReadPdfPage(job, 0, PdfFrame::AsShown);
    QVERIFY2(page.valid, qPrintable(job));
    const QString got = u"%1 x %2 mm"_s.arg(page.sizeMm.width()).arg(page.sizeMm.height());
    const bool envelopeSized = qAbs(page.sizeMm.width() - upright.width()) < 0.5 &&
                               qAbs(page.sizeMm.height() - upright.height()) < 0.5;
    if (!takes) {
        // What the check warns of: the page went onto the queue's own paper.
        QVERIFY2(!envelopeSized, qPrintable(got));
        return;
    }
    QVERIFY2(envelopeSized, qPrintable(got));
    QVERIFY(!page.landscape);

    // Turned a quarter clockwise: what ran along the page from its left edge runs down the
    // envelope from its top, and what stood in from the page's top stands in from the
    // envelope's right edge. The first character of the name lands where the layout put it,
    // and so does the company's, which at full scale keeps its distance from it (a page fitted
    // to a printable area, about 0.94, would bring them millimetres closer).
    const QList<PdfChar> printedChars = ReadPdfChars(job, 0, PdfFrame::AsShown);
    for (const QString &mark : {Name.left(1), Company.left(1)}) {
        const QList<PdfChar> laid = FindPdfRun(laidOut, mark);
        const QList<PdfChar> printed = FindPdfRun(printedChars, mark);
        QVERIFY2(laid.size() == 1 && printed.size() == 1, qPrintable(ReadPdfText(job)));
        const QRectF box = printed[0].box;
        const QString at = u"%1: at %2 down, %3 from the right; laid out %4, %5"_s.arg(mark)
                               .arg(box.top())
                               .arg(upright.width() - box.right())
                               .arg(laid[0].box.left())
                               .arg(laid[0].box.top());
        QVERIFY2(qAbs(box.top() - laid[0].box.left()) < 0.3, qPrintable(at));
        QVERIFY2(qAbs(upright.width() - box.right() - laid[0].box.top()) < 0.3, qPrintable(at));
    }
}

void TestCupsPaper::paperCheckEdges()
{
    // A size of the queue's own within a millimetre; beyond the custom range; the built-in
    // printer; a queue the scheduler does not know, which sending will report.
    QCOMPARE(CheckPrinterPaper(u"Generic"_s, QSizeF(215.9, 279.4)), PaperFit::Takes); // Letter
    QCOMPARE(CheckPrinterPaper(u"CustomOnly"_s, QSizeF(360, 400)), PaperFit::DoesNotTake);
    QCOMPARE(CheckPrinterPaper(PdfPrinterName, QSizeF(1, 1)), PaperFit::Takes);
    // A raw queue has no driver to ask: the document goes to the device as it is.
    QVERIFY(cups_->AddCaptureQueue(u"Raw"_s, false));
    QCOMPARE(CheckPrinterPaper(u"Raw"_s, QSizeF(120.02, 260.03)), PaperFit::Takes);
    QCOMPARE(CheckPrinterPaper(u"NoSuchQueue"_s, QSizeF(120, 260)), PaperFit::Unknown);
}

void TestCupsPaper::stoppedSchedulerAnswersNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<PaperFit>("fit");
    QTest::newRow("waited out") << false << PaperFit::Unknown;
    // Cancelling the wait cancels the print the check was for.
    QTest::newRow("cancelled by the user") << true << PaperFit::Cancelled;
}

void TestCupsPaper::stoppedSchedulerAnswersNothing()
{
    QFETCH(bool, cancel);
    QFETCH(PaperFit, fit);
    SetCupsTimeoutMs(1500);
    QVERIFY(cups_->Pause());
    WaitNoticeWatch notice(u"「Envelopes」"_s, cancel);
    QElapsedTimer clock;
    clock.start();
    const PaperFit got = CheckPrinterPaper(u"Envelopes"_s, QSizeF(120.02, 260.03));
    const qint64 took = clock.elapsed();
    QVERIFY(cups_->Resume());
    SetCupsTimeoutMs(0);
    QCOMPARE(got, fit);
    QVERIFY(notice.Seen());
    QVERIFY2(took < (cancel ? 1400 : 4000), qPrintable(QString::number(took)));
}

QTEST_MAIN(TestCupsPaper)
#include "tst_cupspaper.moc"

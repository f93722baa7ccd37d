// The envelope through real drivers: the cups-filters chain (pdftopdf) runs in a private
// scheduler, and what the capture backend receives is read back. A queue that offers the page
// size or a custom range gets the envelope upright at full scale; one that offers neither is
// found out before sending.
#include "envelope/geometry.h"
#include "platform/cups_connection.h"
#include "platform/cups_paper.h"
#include "platform/printer.h"
#include "tests/support/cupsscheduler.h"
#include "tests/support/pdfread.h"
#include "tests/support/printersetup.h"
#include "tests/support/waitnotice.h"

#include <QElapsedTimer>
#include <QTest>

Q_DECLARE_METATYPE(PaperFit)

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MmPerTwip = 25.4 / 1440;

// The first character of the name, where the addressee layouts put it.
constexpr float NameX = 65, NameY = 56;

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
    const char *own[] = {
        "custom_90x223mm_90x223mm_borderless", "custom_120x260mm_120x260mm_borderless",
        "custom_197x300mm_197x300mm_borderless", "custom_240x370mm_240x370mm_borderless"};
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

    const qsizetype before = cups_->CapturedJobs().size();
    PrinterObject printer;
    printer = PrinterItem{queue};
    QCOMPARE(printer.DeviceName(), queue);
    SetUpEnvelopePage(printer, envelope.pageHeight, envelope.pageWidth);
    printer.FontName = u"@ＭＳ 明朝"_s;
    printer.FontSize = 26;
    printer.CurrentX = NameX;
    printer.CurrentY = NameY;
    printer.Print(u"山田"_s);
    printer.EndDoc();
    const QStringList jobs = cups_->WaitForJobs(int(before) + 1);
    QVERIFY2(jobs.size() == before + 1, qPrintable(cups_->ErrorLog()));
    const QString job = jobs.last();

    const QString options = cups_->CapturedOptions(job);
    QVERIFY2(options.contains(u"media="_s + media + u' ') || options.endsWith(u"media="_s + media),
             qPrintable(options));
    QVERIFY2(options.contains(u"orientation-requested=5"_s), qPrintable(options));
    QVERIFY2(options.contains(u"print-scaling=none"_s), qPrintable(options));

    const PdfPageInfo page = ReadPdfPage(job);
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

    // Turned a quarter clockwise: the layout's X runs down the envelope from its top, its Y in
    // from the envelope's right edge; the em is the size printed, so nothing was scaled.
    const QList<PdfChar> name = FindPdfRun(ReadPdfChars(job), u"山田"_s);
    QVERIFY2(name.size() == 2, qPrintable(ReadPdfText(job)));
    const QRectF first = name[0].box;
    const QString at = u"first character at %1, %2 – %3, %4 mm"_s.arg(first.left())
                           .arg(first.top())
                           .arg(first.right())
                           .arg(first.bottom());
    QVERIFY2(qAbs(first.top() - NameX) < 0.3, qPrintable(at));
    QVERIFY2(qAbs(first.right() - (upright.width() - NameY)) < 0.3, qPrintable(at));
    // Down the column, one em (26 pt) apart: a page fitted to a printable area (about 0.94)
    // would put them half a millimetre closer.
    const double advance = name[1].box.top() - first.top();
    QVERIFY2(qAbs(advance - 26 * 25.4 / 72) < 0.15, qPrintable(QString::number(advance)));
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

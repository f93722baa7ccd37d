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
#include "platform/waitnotice.h"
#include "tests/support/cupsscheduler.h"
#include "tests/support/pdfread.h"
#include "tests/support/waitnotice.h"

#include <QDir>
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

// The name's first character and the postal code's third box (normalised), the marks the
// tests look for.
const QStringList NameAndPostalCode = {Name.left(1), u"５"_s};

// Each mark lands on the printed sheet where the layout put it, the page upright on the sheet:
// the layout's x runs down the sheet, its y in from the right edge.
void LandsUpright(const QString &printed, const QList<PdfChar> &laidOut, const QSizeF &uprightMm,
                  const QStringList &marks = NameAndPostalCode)
{
    const QList<PdfChar> printedChars = ReadPdfChars(printed, 0, PdfFrame::AsShown);
    for (const QString &mark : marks) {
        const QList<PdfChar> laid = FindPdfRun(laidOut, mark);
        const QList<PdfChar> got = FindPdfRun(printedChars, mark);
        QVERIFY2(!laid.isEmpty() && laid.size() == got.size(), qPrintable(ReadPdfText(printed)));
        const QRectF box = got[0].box;
        const QString at = u"%1: at %2 down, %3 from the right; laid out %4, %5"_s.arg(mark)
                               .arg(box.top())
                               .arg(uprightMm.width() - box.right())
                               .arg(laid[0].box.left())
                               .arg(laid[0].box.top());
        QVERIFY2(qAbs(box.top() - laid[0].box.left()) < 0.3, qPrintable(at));
        QVERIFY2(qAbs(uprightMm.width() - box.right() - laid[0].box.top()) < 0.3, qPrintable(at));
    }
}

} // namespace

class TestCupsPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void envelopeThroughTheDriver_data();
    void envelopeThroughTheDriver();
    void faceQueues_data();
    void faceQueues();
    void driverlessQueue();
    void paperCheckEdges();
    void stoppedSchedulerAnswersNothing_data();
    void stoppedSchedulerAnswersNothing();

private:
    std::unique_ptr<CupsScheduler> cups_;
};

void TestCupsPaper::initTestCase()
{
    ShowWaitNotices();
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
    // The kinds most offices have: the envelopes' faces alone, with and without a custom range.
    const QString faces = cups_->WriteEnvelopePpd(u"faces.ppd"_s, false, false, true);
    const QString facesCustom = cups_->WriteEnvelopePpd(u"facescustom.ppd"_s, false, true, true);
    QVERIFY(!faces.isEmpty() && !facesCustom.isEmpty());
    QVERIFY2(cups_->AddDriverQueue(u"Faces"_s, faces), qPrintable(cups_->Problem()));
    QVERIFY2(cups_->AddDriverQueue(u"FacesCustom"_s, facesCustom), qPrintable(cups_->Problem()));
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
    const char *custom[] = {"custom_emblaro_90.00x223.00mm", "custom_emblaro_120.00x260.00mm",
                            "custom_emblaro_197.00x300.00mm", "custom_emblaro_240.00x370.00mm"};
    const char *names[] = {"chou4", "chou3", "kaku4", "kaku2"};
    for (int size = 0; size < 4; ++size) {
        QTest::addRow("%s sizes", names[size])
            << size << u"Envelopes"_s << QString::fromLatin1(own[size]) << true;
        QTest::addRow("%s custom range", names[size])
            << size << u"CustomOnly"_s << QString::fromLatin1(custom[size]) << true;
        QTest::addRow("%s generic pdf", names[size])
            << size << u"Generic"_s << QString::fromLatin1(custom[size]) << false;
    }
    // The postcard under the driver's JPostcard, which is jpn_hagaki_100x148mm to the scheduler.
    QTest::newRow("hagaki sizes") << 4 << u"Envelopes"_s << u"jpn_hagaki_100x148mm"_s << true;
    QTest::newRow("hagaki custom range")
        << 4 << u"CustomOnly"_s << u"custom_emblaro_100.00x148.00mm"_s << true;
    QTest::newRow("hagaki generic pdf")
        << 4 << u"Generic"_s << u"custom_emblaro_100.00x148.00mm"_s << false;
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
    QVERIFY2(options.contains(u"orientation-requested=3"_s), qPrintable(options));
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
    const QStringList marks = {Name.left(1), Company.left(1)};
    for (const QString &mark : marks)
        QCOMPARE(FindPdfRun(laidOut, mark).size(), 1);
    LandsUpright(job, laidOut, upright, marks);
}

void TestCupsPaper::faceQueues_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("takes");      // the page as fed
    QTest::addColumn<bool>("otherTakes"); // the same page fed the other way
    QTest::addColumn<QString>("media");   // sent, when the page is taken
    const char *faces[] = {"jpn_chou4_90x205mm", "jpn_chou3_120x235mm", "jpn_kaku4_197x267mm",
                           "jpn_kaku2_240x332mm"};
    const char *custom[] = {"custom_emblaro_90.00x223.00mm", "custom_emblaro_120.00x260.00mm",
                            "custom_emblaro_197.00x300.00mm", "custom_emblaro_240.00x370.00mm"};
    const char *names[] = {"chou4", "chou3", "kaku4", "kaku2"};
    for (int size = 0; size < 4; ++size) {
        const QString face = QString::fromLatin1(faces[size]);
        // Without a range the opened page is refused, and the face would be taken.
        QTest::addRow("%s faces, opened", names[size])
            << size << u"Faces"_s << false << false << true << QString();
        QTest::addRow("%s faces, closed", names[size])
            << size << u"Faces"_s << true << true << false << face;
        // The face goes under the driver's own name, though the range would take it too.
        QTest::addRow("%s faces and range, closed", names[size])
            << size << u"FacesCustom"_s << true << true << true << face;
        QTest::addRow("%s faces and range, opened", names[size])
            << size << u"FacesCustom"_s << false << true << true
            << QString::fromLatin1(custom[size]);
    }
    // A postcard has no flap: the driver's Postcard takes it however the feed is set.
    QTest::newRow("hagaki faces, opened")
        << 4 << u"Faces"_s << false << true << true << u"jpn_hagaki_100x148mm"_s;
    QTest::newRow("hagaki faces and range, closed")
        << 4 << u"FacesCustom"_s << true << true << true << u"jpn_hagaki_100x148mm"_s;
}

// Queues that list the envelopes by their face: the check finds the feed that fits, and a
// page fed with the flap closed goes out under the driver's name at the face's size, the name
// and the postal code where the closed layout put them.
void TestCupsPaper::faceQueues()
{
    QFETCH(int, size);
    QFETCH(QString, queue);
    QFETCH(bool, closed);
    QFETCH(bool, takes);
    QFETCH(bool, otherTakes);
    QFETCH(QString, media);
    const std::optional<Module1::EnvelopePage> page = Module1::AddresseePage(float(size), closed);
    QVERIFY(page);
    const PaperCheck check = CheckPrinterPapers(queue, page->uprightMm, page->otherFeedMm);
    QCOMPARE(check.fit, takes ? PaperFit::Takes : PaperFit::DoesNotTake);
    QCOMPARE(check.takesOtherFeed, otherTakes);
    if (!takes) {
        // The driver's own sizes nearest the page are named: the face among them.
        QStringList nearest;
        bool faceNamed = false;
        for (const QSizeF &near : check.nearestMm) {
            nearest << PaperSizeText(near);
            faceNamed = faceNamed || (qAbs(near.height() - page->otherFeedMm.height()) < 1 &&
                                      qAbs(near.width() - page->otherFeedMm.width()) < 1);
        }
        QVERIFY2(faceNamed && nearest.size() <= 3, qPrintable(nearest.join(u", "_s)));
        return;
    }

    UseLayout(float(size));
    const qsizetype before = cups_->CapturedJobs().size();
    const QList<PdfChar> laidOut = ReadPdfChars(PrintFrontOnPdfThenOn(queue, closed));
    const QStringList jobs = cups_->WaitForJobs(int(before) + 1);
    QVERIFY2(jobs.size() == before + 1, qPrintable(cups_->ErrorLog()));
    const QString job = jobs.last();
    const QString options = cups_->CapturedOptions(job);
    QVERIFY2(options.contains(u"media="_s + media + u' ') || options.endsWith(u"media="_s + media),
             qPrintable(options));
    // What the printer gets, as it shows.
    const PdfPageInfo out = ReadPdfPage(job, 0, PdfFrame::AsShown);
    QVERIFY(out.valid);
    const QString got = u"%1 x %2 mm"_s.arg(out.sizeMm.width()).arg(out.sizeMm.height());
    QVERIFY2(qAbs(out.sizeMm.width() - page->uprightMm.width()) < 0.5 &&
                 qAbs(out.sizeMm.height() - page->uprightMm.height()) < 0.5,
             qPrintable(got));
    LandsUpright(job, laidOut, page->uprightMm);
}

// A driverless printer reporting jpn_chou3_120x235mm, as ippeveprinter stands in for one: the
// opened 長形３号 is refused with the face offered; fed with the flap closed, the job goes to the
// scheduler under the printer's own name, the printer is asked for 120 × 235 mm, and the page
// it gets is the face, the name and the postal code where the layout put them. The driver CUPS
// makes for it turns landscape pages the other way from the PPDs above: a page that a filter
// had to turn would come out upside down on one kind or the other.
void TestCupsPaper::driverlessQueue()
{
    const QString missing = CupsScheduler::DriverlessMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString queue = u"Driverless"_s;
    QVERIFY2(cups_->AddDriverlessQueue(queue, {u"iso_a4_210x297mm"_s, u"jpn_chou3_120x235mm"_s}),
             qPrintable(cups_->Problem()));
    const std::optional<Module1::EnvelopePage> opened = Module1::AddresseePage(1, false);
    const std::optional<Module1::EnvelopePage> closed = Module1::AddresseePage(1, true);
    QVERIFY(opened && closed);
    const PaperCheck openedCheck =
        CheckPrinterPapers(queue, opened->uprightMm, opened->otherFeedMm);
    QCOMPARE(openedCheck.fit, PaperFit::DoesNotTake);
    QVERIFY(openedCheck.takesOtherFeed);
    const PaperCheck closedCheck =
        CheckPrinterPapers(queue, closed->uprightMm, closed->otherFeedMm);
    QCOMPARE(closedCheck.fit, PaperFit::Takes);
    QVERIFY(!closedCheck.takesOtherFeed);

    UseLayout(1);
    const QList<PdfChar> laidOut = ReadPdfChars(PrintFrontOnPdfThenOn(queue, true));
    // The scheduler's job completes once the printer has printed it.
    QTRY_COMPARE_WITH_TIMEOUT(cups_->LastJobAttribute(queue, "job-state"), u"completed"_s, 20000);
    QCOMPARE(cups_->LastJobAttribute(queue, "media"), u"jpn_chou3_120x235mm"_s);
    const QString asked = cups_->DriverlessJobMedia();
    QVERIFY2(asked.contains(u"media-size={x-dimension=12000 y-dimension=23500}"_s),
             qPrintable(asked));

    // What the printer kept of the job.
    const QDir folder(cups_->DriverlessFolder());
    const QStringList documents = folder.entryList({u"*.pdf"_s}, QDir::Files);
    QVERIFY2(documents.size() == 1, qPrintable(documents.join(u", "_s)));
    const QString document = folder.filePath(documents.first());
    const PdfPageInfo out = ReadPdfPage(document, 0, PdfFrame::AsShown);
    QVERIFY2(out.valid, qPrintable(document));
    const QString got = u"%1 x %2 mm"_s.arg(out.sizeMm.width()).arg(out.sizeMm.height());
    QVERIFY2(qAbs(out.sizeMm.width() - 120) < 0.5 && qAbs(out.sizeMm.height() - 235) < 0.5,
             qPrintable(got));
    LandsUpright(document, laidOut, closed->uprightMm);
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

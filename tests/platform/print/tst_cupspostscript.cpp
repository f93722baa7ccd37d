// The envelope through a PostScript driver whose filters make the PostScript with poppler's
// pdftops, as cups-filters does for Brother, Minolta, Dell and Apple LaserWriter printers: in a
// private scheduler, the job the printer gets, rendered by Ghostscript, inks the name, the
// company and the postal code within 0.1 mm of where poppler inks them on the PDF as laid out.
#include "envelopebook.h"
#include "tests/support/cupsscheduler.h"
#include "tests/support/pdfink.h"
#include "tests/support/pdfread.h"
#include "tests/support/testfiles.h"
#include "tests/support/toolrun.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Dpi = 600;

// The tests' envelope PPD (the envelope pages and a custom range) as a Brother PostScript
// printer's: without a filter of its own, so that the scheduler sends it PostScript.
QString WriteBrotherPpd(CupsScheduler &cups)
{
    const QString path = cups.WriteEnvelopePpd(u"brscript.ppd"_s, true, true);
    QByteArray ppd = ReadFile(path);
    const QByteArray filter = "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";
    if (path.isEmpty() || !ppd.contains(filter))
        return QString();
    ppd.replace(filter, QByteArray());
    ppd.replace("*Manufacturer: \"Test\"", "*Manufacturer: \"Brother\"");
    ppd.replace("Envelope Test", "Brother HL-E3 BR-Script3");
    return WriteFile(path, ppd) ? path : QString();
}

// The page's height in millimetres: PostScript places a page from its lower left corner, and
// poppler's pdftops gives a page's size in whole points.
double HeightMm(const QImage &page)
{
    return page.height() * 25.4 / Dpi;
}

} // namespace

class TestCupsPostScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void columnsLandWhereLaidOut_data();
    void columnsLandWhereLaidOut();

private:
    std::unique_ptr<CupsScheduler> cups_;
};

void TestCupsPostScript::initTestCase()
{
    for (const char *tool : {"pdftops", "gs"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY(LoadEnvelopeBook());
    cups_ = std::make_unique<CupsScheduler>();
    if (!cups_->Start())
        QSKIP(qPrintable(cups_->Problem()));
    const QString ppd = WriteBrotherPpd(*cups_);
    QVERIFY(!ppd.isEmpty());
    QVERIFY2(cups_->AddDriverQueue(u"BrScript"_s, ppd), qPrintable(cups_->Problem()));
}

void TestCupsPostScript::columnsLandWhereLaidOut_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("closed");
    QTest::newRow("chou3") << 1 << false;
    QTest::newRow("chou4, flap closed") << 0 << true;
}

void TestCupsPostScript::columnsLandWhereLaidOut()
{
    QFETCH(int, size);
    QFETCH(bool, closed);
    UseLayout(float(size));
    const qsizetype before = cups_->CapturedJobs().size();
    const QString laidOut = PrintFrontOnPdfThenOn(u"BrScript"_s, closed);
    // The capture ends with the job.
    QString state;
    QTRY_VERIFY_WITH_TIMEOUT((state = cups_->LastJobAttribute(u"BrScript"_s, "job-state")) !=
                                     u"pending"_s &&
                                 state != u"processing"_s,
                             20000);
    QVERIFY2(state == u"completed"_s,
             qPrintable(state + u": "_s +
                        cups_->LastJobAttribute(u"BrScript"_s, "job-state-reasons") + u" "_s +
                        cups_->PrinterAttribute(u"BrScript"_s, "printer-state-message")));
    const QStringList jobs = cups_->WaitForJobs(int(before) + 1);
    QVERIFY2(jobs.size() == before + 1, qPrintable(cups_->ErrorLog()));
    const QByteArray job = ReadFile(jobs.last());
    // PostScript that poppler's pdftops made (its procedures are xpdf's), not Ghostscript.
    QVERIFY2(job.startsWith("%!PS") && job.contains("%%BeginResource: procset xpdf"),
             job.left(400).constData());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = dir.filePath(u"job.png"_s);
    const ToolRun gs =
        RunTool(u"gs"_s, {u"-q"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dSAFER"_s,
                          u"-sDEVICE=pnggray"_s, u"-dTextAlphaBits=4"_s, u"-dGraphicsAlphaBits=4"_s,
                          u"-r"_s + QString::number(Dpi), u"-sOutputFile="_s + png, jobs.last()});
    QVERIFY2(gs.ok(), qPrintable(gs.problem));
    const QImage printedPage(png);
    QVERIFY(!printedPage.isNull());
    const QImage printed = ImageInkMask(printedPage);

    // The PDF as laid out, upright as the printer is fed it, and its marks: the first
    // characters of the name and the company, in columns, and a digit of the postal code.
    const PdfPageInfo page = ReadPdfPage(laidOut, 0, PdfFrame::AsShown);
    QVERIFY(page.valid);
    const QImage drawn =
        PdfInkMask(laidOut, QRectF(QPointF(), page.sizeMm), 0, Dpi, PdfFrame::AsShown);
    QVERIFY(!drawn.isNull());
    const QList<PdfChar> chars = ReadPdfChars(laidOut, 0, PdfFrame::AsShown);
    // The printed page's lower left corner is the laid out one's.
    const double down = HeightMm(printedPage) - page.sizeMm.height();
    QVERIFY2(qAbs(down) < 1, qPrintable(QString::number(down)));
    for (const QString &mark : {u"山"_s, u"青"_s, u"５"_s}) {
        const QList<PdfChar> found = FindPdfRun(chars, mark);
        QVERIFY2(found.size() == 1, qPrintable(mark));
        const QRectF cell = found.first().box;
        const QRectF laid = MaskInkBox(drawn, cell, Dpi);
        const QRectF got = MaskInkBox(printed, cell.translated(0, down), Dpi).translated(0, -down);
        QVERIFY2(!laid.isEmpty() && !got.isEmpty(), qPrintable(mark));
        const QPointF off = got.center() - laid.center();
        QVERIFY2(
            qAbs(off.x()) <= 0.1 && qAbs(off.y()) <= 0.1,
            qPrintable(u"%1 lands %2 mm across, %3 mm down from where it was laid out"_s.arg(mark)
                           .arg(off.x())
                           .arg(off.y())));
    }
}

QTEST_MAIN(TestCupsPostScript)
#include "tst_cupspostscript.moc"

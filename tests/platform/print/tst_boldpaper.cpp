// Bold on paper, read back from the PDF as a person sees it: the program's PDF writer fills and
// strokes the glyphs (text render mode 2), which must look as bold on paper always looked, the
// outlines stroked with a round pen, and hold each character once, in the face's own font.
#include "platform/print/pdfwriter.h"
#include "platform/type/fonts.h"
#include "platform/type/textrender.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfink.h"
#include "tests/support/pdfobjects.h"
#include "tests/support/pdfread.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal EmMm = 10;
constexpr qreal Dpi = 600;
// Anchors a whole number of pixels apart at 600 dpi (25.4 mm is 600 pixels), so that the ink of
// the drawings of a character compares pixel for pixel.
constexpr qreal RegularX = 25.4, BoldX = 50.8, AnchorY = 25.4;

// One A5 landscape page of the program's PDF writer with the given runs (mm).
QString WritePage(const QTemporaryDir &dir, const QString &name, std::vector<PrintedRun> runs)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    PdfDocumentWriter writer(file, u"Emblaro"_s);
    writer.AddPage(PrintPage{QSizeF(210, 148), false}, runs);
    writer.Finish();
    return path;
}

// The character regular and in the program's bold, side by side.
QString WriteTwo(const QTemporaryDir &dir, const QString &face, const QString &text)
{
    std::vector<PrintedRun> runs;
    runs.push_back({ShapeRun(text, RunFont{face, EmMm, false}), QPointF(RegularX, AnchorY)});
    runs.push_back({ShapeRun(text, RunFont{face, EmMm, true}), QPointF(BoldX, AnchorY)});
    return WritePage(dir, u"page.pdf"_s, std::move(runs));
}

constexpr qreal UnitsPerMm = 720 / 25.4;

// Bold as it always looked on paper, drawn by Qt at the bold's place on a page of the same
// size: the regular glyphs with their outlines stroked over them, a pen of a twenty-fourth of
// the em, round at the corners.
QString DrawStroked(const QTemporaryDir &dir, const QString &face, const QString &text)
{
    const QString path = dir.filePath(u"stroked.pdf"_s);
    QPdfWriter writer(path);
    writer.setResolution(720);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(210, 148), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const ShapedRun plain = ShapeRun(text, RunFont{face, EmMm, false});
    const qreal em = EmMm * UnitsPerMm;
    QFont font(ResolveFace(face).family);
    font.setPixelSize(64);
    QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    raw.setPixelSize(em);
    painter.translate(QPointF(BoldX, AnchorY) * UnitsPerMm);
    painter.setPen(QPen(Qt::black, em / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    for (const GlyphSegment &segment : plain.Segments()) {
        for (qsizetype g = 0; g < segment.glyphIds.size(); ++g)
            painter.drawPath(raw.pathForGlyph(segment.glyphIds[g])
                                 .translated(segment.positions[g] * UnitsPerMm));
    }
    painter.end();
    return path;
}

QImage InkAt(const QString &path, qreal x)
{
    return PdfInkMask(path, QRectF(x - 3, AnchorY - 3, EmMm + 6, EmMm + 6), 0, Dpi);
}

QRect InkBox(const QImage &mask)
{
    QRect box;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.constScanLine(y)[x] == 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

int InkPixels(const QImage &mask)
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            count += mask.constScanLine(y)[x] == 0;
    return count;
}

// Ink of `a` with no ink of `b` at or next to it: what a one-pixel difference of edges (the
// rasteriser's rounding of text and of paths) does not explain.
int InkAwayFrom(const QImage &a, const QImage &b)
{
    const auto inkOfB = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < b.width() && y < b.height() && b.constScanLine(y)[x] == 0;
    };
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.constScanLine(y)[x] != 0)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = inkOfB(x + dx, y + dy);
            count += !near;
        }
    }
    return count;
}

// The text in bold in a column, as the envelope's name is printed.
QString PrintBold(const QTemporaryDir &dir, const QString &face, const QString &text)
{
    std::vector<PrintedRun> runs;
    runs.push_back({ShapeRun(text, RunFont{face, 9, true}), QPointF(20, 30)});
    return WritePage(dir, u"bold.pdf"_s, std::move(runs));
}

} // namespace

class TestBoldPaper : public QObject
{
    Q_OBJECT
private slots:
    void boldInkIsTheStrokedOutlines_data();
    void boldInkIsTheStrokedOutlines();
    void boldTextIsOnceInTheTextLayer_data();
    void boldTextIsOnceInTheTextLayer();
};

void TestBoldPaper::boldInkIsTheStrokedOutlines_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    // Mincho's horizontal hairlines and serifs, its diagonals and hooks; Gothic's even strokes.
    QTest::newRow("Mincho 三") << u"ＭＳ 明朝"_s << u"三"_s;
    QTest::newRow("Mincho 永") << u"ＭＳ 明朝"_s << u"永"_s;
    QTest::newRow("IPAex Mincho 様") << u"IPAexMincho"_s << u"様"_s;
    QTest::newRow("Gothic 永") << u"ＭＳ ゴシック"_s << u"永"_s;
    QTest::newRow("Gothic ミ") << u"ＭＳ ゴシック"_s << u"ミ"_s;
}

void TestBoldPaper::boldInkIsTheStrokedOutlines()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = WriteTwo(dir, face, text);
    const QImage regular = InkAt(path, RegularX);
    const QImage bold = InkAt(path, BoldX);
    const QImage stroked = InkAt(DrawStroked(dir, face, text), BoldX);
    QVERIFY(!regular.isNull() && !bold.isNull() && !stroked.isNull());
    const QRect regularBox = InkBox(regular), boldBox = InkBox(bold), strokedBox = InkBox(stroked);
    QVERIFY(!regularBox.isEmpty() && !boldBox.isEmpty());

    // Every edge moves outward by half the growth: a forty-eighth of the em on each side.
    const qreal pixelsPerMm = Dpi / 25.4;
    const qreal side = EmMm / 48 * pixelsPerMm; // 4.9 pixels
    const auto near = [](qreal actual, qreal expected, qreal tolerance) {
        return qAbs(actual - expected) <= tolerance;
    };
    const QString boxes = u"regular %1,%2 %3x%4, bold %5,%6 %7x%8"_s.arg(regularBox.x())
                              .arg(regularBox.y())
                              .arg(regularBox.width())
                              .arg(regularBox.height())
                              .arg(boldBox.x())
                              .arg(boldBox.y())
                              .arg(boldBox.width())
                              .arg(boldBox.height());
    QVERIFY2(near(regularBox.left() - boldBox.left(), side, 2), qPrintable(boxes));
    QVERIFY2(near(boldBox.right() - regularBox.right(), side, 2), qPrintable(boxes));
    QVERIFY2(near(regularBox.top() - boldBox.top(), side, 2), qPrintable(boxes));
    QVERIFY2(near(boldBox.bottom() - regularBox.bottom(), side, 2), qPrintable(boxes));

    // And it is the bold the paper always had: the same ink, give or take the corners, which a
    // round pen rounds and the grown outline keeps pointed. A second copy beside the first
    // (doubled hairlines) or a glyph out of place would differ along whole strokes.
    QVERIFY2(qAbs(boldBox.left() - strokedBox.left()) <= 2 &&
                 qAbs(boldBox.right() - strokedBox.right()) <= 2 &&
                 qAbs(boldBox.top() - strokedBox.top()) <= 2 &&
                 qAbs(boldBox.bottom() - strokedBox.bottom()) <= 2,
             qPrintable(boxes));
    const int strokedInk = InkPixels(stroked);
    const int extra = InkAwayFrom(bold, stroked), missing = InkAwayFrom(stroked, bold);
    QVERIFY2(
        extra + missing < strokedInk / 100,
        qPrintable(u"%1 pixels more, %2 fewer, of %3"_s.arg(extra).arg(missing).arg(strokedInk)));
    // The growth is real: the bold covers clearly more paper than the regular glyph.
    QVERIFY(InkPixels(bold) > InkPixels(regular) * 6 / 5);
}

void TestBoldPaper::boldTextIsOnceInTheTextLayer_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fontName");
    QTest::newRow("Mincho column") << u"@ＭＳ 明朝"_s << u"株式会社"_s << u"IPAMincho"_s;
    QTest::newRow("Gothic row") << u"ＭＳ ゴシック"_s << u"山田商店"_s << u"IPAGothic"_s;
    // 𠮷 is only in IPAmj Mincho: the face a character falls back to is emboldened as well.
    QTest::newRow("fallback face") << u"@ＭＳ 明朝"_s << u"𠮷野"_s << u"IPAmjMincho"_s;
}

void TestBoldPaper::boldTextIsOnceInTheTextLayer()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    QFETCH(QString, fontName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = PrintBold(dir, face, text);

    // Every character once, 𠮷 (beyond the BMP) included, each filled and stroked.
    QCOMPARE(ReadPdfText(path), text);
    const QList<PdfChar> chars = ReadPdfChars(path);
    QCOMPARE(chars.size(), text.toUcs4().size());
    for (const PdfChar &c : chars)
        QVERIFY2(c.bold, qPrintable(c.text));

    // In the face's own font, embedded: no copy of it, no second font for bold.
    QStringList names;
    for (const PdfFont &font : ReadPdfFonts(path)) {
        QVERIFY2(font.embedded && font.subset, qPrintable(font.name));
        QVERIFY(!font.boldCopy);
        names << font.name;
    }
    QVERIFY2(names.contains(fontName), qPrintable(names.join(u", "_s)));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each face embedded once, whatever fonts (rows, columns) refer to it.
    names.removeDuplicates();
    QCOMPARE(int(bytes.count("/FontFile2")), int(names.size()));
    const PdfObjects objects(bytes);
    QCOMPARE(objects.Pages().size(), 1);
    QList<QRectF> strokes;
    const QList<PdfGlyph> glyphs = ReadPdfGlyphs(objects, objects.Pages().first(), 420, &strokes);
    QCOMPARE(glyphs.size(), text.toUcs4().size());
    for (const PdfGlyph &g : glyphs)
        QVERIFY(!g.overstrike && g.renderMode == 2);
    // No path is written: bold is the text itself.
    QVERIFY(strokes.isEmpty());
}

QTEST_MAIN(TestBoldPaper)
#include "tst_boldpaper.moc"

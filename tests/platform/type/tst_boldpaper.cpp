// Bold on paper, read back from the PDF as a person sees it. The same tests run twice: with a
// cache folder, where bold prints in the face's emboldened copy, and with a cache folder that
// cannot be made (BOLD_CACHE_UNUSABLE set), where it falls back to stroking each glyph's outline.
// Either way the page must look the same and hold each character once.
#include "platform/type/boldface.h"
#include "platform/type/fonts.h"
#include "platform/type/textrender.h"
#include "tests/data/privatemounts.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfink.h"
#include "tests/support/pdfobjects.h"
#include "tests/support/pdfread.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainterPath>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal EmMm = 10;
constexpr qreal Dpi = 600;
// Anchors a whole number of pixels apart at 600 dpi (25.4 mm is 600 pixels), so that the ink of
// the three drawings of a character compares pixel for pixel.
constexpr qreal RegularX = 25.4, BoldX = 50.8, StrokedX = 76.2, AnchorY = 25.4;

bool FallbackExpected()
{
    return qEnvironmentVariableIsSet("BOLD_CACHE_UNUSABLE");
}

constexpr qreal UnitsPerMm = 720 / 25.4;

// One A5 landscape page at 720 dpi, drawn by `draw`.
template <typename Draw> QString DrawPage(const QTemporaryDir &dir, Draw draw)
{
    const QString path = dir.filePath(u"page.pdf"_s);
    QPdfWriter writer(path);
    writer.setResolution(720);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    draw(painter);
    painter.end();
    return path;
}

// The character three times on one page: regular, in the program's bold, and as bold on paper
// always looked (the regular glyphs with their outlines stroked over them, a pen of a
// twenty-fourth of the em, round at the corners).
QString DrawThree(const QTemporaryDir &dir, const QString &face, const QString &text)
{
    return DrawPage(dir, [&](QPainter &painter) {
        const qreal em = EmMm * UnitsPerMm;
        ShapeRun(text, RunFont{face, em, false})
            .Draw(painter, QPointF(RegularX, AnchorY) * UnitsPerMm);
        ShapeRun(text, RunFont{face, em, true}).Draw(painter, QPointF(BoldX, AnchorY) * UnitsPerMm);

        const ShapedRun plain = ShapeRun(text, RunFont{face, em, false});
        QFont font(ResolveFace(face).family);
        font.setPixelSize(64);
        QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
        raw.setPixelSize(em);
        painter.translate(QPointF(StrokedX, AnchorY) * UnitsPerMm);
        painter.setPen(QPen(Qt::black, em / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::black);
        for (const ShapedRun::Segment &segment : plain.Segments()) {
            const QList<quint32> ids = segment.glyphs.glyphIndexes();
            const QList<QPointF> positions = segment.glyphs.positions();
            for (qsizetype g = 0; g < ids.size(); ++g)
                painter.drawPath(raw.pathForGlyph(ids[g]).translated(positions[g]));
        }
    });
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

// The text in bold in a column running down the page, as the envelope's name is printed.
QString PrintBold(const QTemporaryDir &dir, const QString &face, const QString &text)
{
    return DrawPage(dir, [&](QPainter &painter) {
        ShapeRun(text, RunFont{face, 9 * UnitsPerMm, true})
            .Draw(painter, QPointF(20, 30) * UnitsPerMm, 2700);
    });
}

} // namespace

class TestBoldPaper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void boldInkIsTheStrokedOutlines_data();
    void boldInkIsTheStrokedOutlines();
    void boldTextIsOnceInTheTextLayer_data();
    void boldTextIsOnceInTheTextLayer();
    void copyIsReusedAndMadeAgainWhenStale();
    void copyThatCannotBeMade_data();
    void copyThatCannotBeMade();
    void copyOnAFullDiskLeavesNothing();

private:
    QTemporaryDir cacheHome_;
};

void TestBoldPaper::initTestCase()
{
    QVERIFY(cacheHome_.isValid());
    QString cache = cacheHome_.filePath(u"cache"_s);
    if (FallbackExpected()) {
        // A file where the cache folder would be: no folder can be made there, even by root.
        QFile blocker(cache);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
}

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
    const QString path = DrawThree(dir, face, text);
    const QImage regular = InkAt(path, RegularX);
    const QImage bold = InkAt(path, BoldX);
    const QImage stroked = InkAt(path, StrokedX);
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

    // Qt's text layer leaves characters beyond the BMP out, so 𠮷 is looked for as its face.
    QString readable = text;
    readable.remove(u"𠮷"_s);
    QCOMPARE(ReadPdfText(path), readable);
    const QList<PdfChar> chars = FindPdfRun(ReadPdfChars(path), readable);
    QCOMPARE(chars.size(), readable.size());
    for (const PdfChar &c : chars)
        QVERIFY2(c.bold, qPrintable(c.text));

    bool copy = false, regular = false;
    for (const PdfFont &font : ReadPdfFonts(path)) {
        QVERIFY2(font.embedded, qPrintable(font.name));
        if (font.name == fontName) {
            copy |= font.boldCopy;
            regular |= !font.boldCopy;
        }
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PdfObjects objects(file.readAll());
    QCOMPARE(objects.Pages().size(), 1);
    QList<QRectF> strokes;
    const QList<PdfGlyph> glyphs = ReadPdfGlyphs(objects, objects.Pages().first(), 420, &strokes);
    QCOMPARE(glyphs.size(), text.size() - text.count(u"𠮷"_s));
    for (const PdfGlyph &g : glyphs)
        QVERIFY(!g.overstrike && g.renderMode == 0);
    if (FallbackExpected()) {
        // The regular face, each glyph's outline stroked over it.
        QVERIFY(regular && !copy);
        QCOMPARE(strokes.size(), glyphs.size());
    } else {
        // The copy alone, as text: no path is written.
        QVERIFY(copy && !regular);
        QVERIFY(strokes.isEmpty());
        const QDir fonts(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                         u"/fonts"_s);
        QVERIFY(!fonts.entryList({u"*.ttf"_s}, QDir::Files).isEmpty());
    }
}

void TestBoldPaper::copyIsReusedAndMadeAgainWhenStale()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FaceFile installed = FaceFileOf(u"IPAGothic"_s);
    QVERIFY(!installed.path.isEmpty());
    const QString source = dir.filePath(u"gothic.ttf"_s);
    QVERIFY(QFile::copy(installed.path, source));
    const QString cache = dir.filePath(u"cache/fonts"_s);

    const BoldFaceFile first = BoldFaceFileFor(source, installed.index, cache, u"IPAGothic"_s);
    QVERIFY2(first.ok && first.made, qPrintable(first.error));
    QVERIFY(QFileInfo(first.path).isFile());
    QVERIFY(QFontDatabase::families().contains(first.family));
    const QDateTime written = QFileInfo(first.path).lastModified();

    const BoldFaceFile again = BoldFaceFileFor(source, installed.index, cache, u"IPAGothic"_s);
    QVERIFY2(again.ok && !again.made, qPrintable(again.error));
    QCOMPARE(again.path, first.path);
    QCOMPARE(QFileInfo(again.path).lastModified(), written);

    // The face file changed (an update of the package): a new copy, the old one gone.
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                             QFileDevice::FileModificationTime));
    file.close();
    const BoldFaceFile stale = BoldFaceFileFor(source, installed.index, cache, u"IPAGothic"_s);
    QVERIFY2(stale.ok && stale.made, qPrintable(stale.error));
    QVERIFY(stale.path != first.path);
    QVERIFY(QFileInfo(stale.path).isFile());
    QVERIFY(!QFileInfo::exists(first.path));

    // A copy damaged on the disk is made again rather than trusted.
    QVERIFY(QFile::resize(stale.path, 1000));
    const BoldFaceFile damaged = BoldFaceFileFor(source, installed.index, cache, u"IPAGothic"_s);
    QVERIFY2(damaged.ok && damaged.made, qPrintable(damaged.error));
    QCOMPARE(damaged.path, stale.path);
    QVERIFY(QFileInfo(damaged.path).size() > 1000);
}

void TestBoldPaper::copyThatCannotBeMade_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("cache folder is a file") << u"cache"_s;
    QTest::newRow("face file is no font") << u"font"_s;
    QTest::newRow("no face file") << u"missing"_s;
}

void TestBoldPaper::copyThatCannotBeMade()
{
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString source = FaceFileOf(u"IPAGothic"_s).path;
    QString cache = dir.filePath(u"fonts"_s);
    if (problem == u"cache"_s) {
        QFile blocker(dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        cache = blocker.fileName() + u"/fonts"_s;
    } else if (problem == u"font"_s) {
        source = dir.filePath(u"notafont.ttf"_s);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else {
        source = dir.filePath(u"gone.ttf"_s);
    }
    const BoldFaceFile copy = BoldFaceFileFor(source, 0, cache, u"IPAGothic"_s);
    QVERIFY(!copy.ok);
    QVERIFY(!copy.error.isEmpty());
    QVERIFY(!QFileInfo::exists(copy.path));
}

// A cache folder with too little room: no copy, and no half-written one left to be trusted on
// the next run.
void TestBoldPaper::copyOnAFullDiskLeavesNothing()
{
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    RUN_WITH_PRIVATE_MOUNTS(shared.path());

    const QString cache = PrivateMounts::Folder() + u"/fonts"_s;
    QVERIFY(QDir().mkpath(cache));
    const QString problem = PrivateMounts::MountTmpfs(cache, u"size=1m"_s);
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    const FaceFile face = FaceFileOf(u"IPAGothic"_s);
    const BoldFaceFile copy = BoldFaceFileFor(face.path, face.index, cache, u"IPAGothic"_s);
    QVERIFY(!copy.ok);
    QVERIFY(!copy.error.isEmpty());
    QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_MAIN(TestBoldPaper)
#include "tst_boldpaper.moc"

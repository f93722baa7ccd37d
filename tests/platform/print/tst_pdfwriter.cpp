// The program's PDF writer as other programs read it: the text layer gives back exactly what was
// shaped (vertical forms, the dash, small kana, brackets, characters beyond the BMP) to poppler,
// to MuPDF and to pdftotext; qpdf finds nothing wrong; the fonts are tagged embedded subsets;
// Ghostscript renders it; every glyph stands where it was shaped, and poppler, Ghostscript,
// MuPDF and poppler's PostScript ink it at one place; and the same pages give the same bytes.
#include "platform/files/errors.h"
#include "platform/print/pdfwriter.h"
#include "platform/print/printer.h"
#include "platform/type/textrender.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfink.h"
#include "tests/support/pdfobjects.h"
#include "tests/support/pdfread.h"
#include "tests/support/testfiles.h"
#include "tests/support/toolrun.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal PointsPerMm = 72 / 25.4;
const QPointF Anchor(20, 30); // mm
const PrintPage Chou3Page{QSizeF(260.03, 120.02), true};

std::vector<PrintedRun> OneRun(const QString &text, const QString &face, bool bold,
                               const DashRule &dash = {})
{
    std::vector<PrintedRun> runs;
    runs.push_back({ShapeRun(text, RunFont{face, 8, bold}, dash), Anchor});
    return runs;
}

QByteArray Written(const std::vector<std::vector<PrintedRun>> &pages,
                   const PrintPage &page = Chou3Page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfDocumentWriter writer(buffer, u"Emblaro"_s);
    for (const std::vector<PrintedRun> &runs : pages)
        writer.AddPage(page, runs);
    writer.Finish();
    return bytes;
}

QString Save(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name = u"t.pdf"_s)
{
    const QString path = dir.filePath(name);
    return WriteFile(path, bytes) ? path : QString();
}

QString WithoutSpace(QString text)
{
    static const QRegularExpression space(u"\\s+"_s);
    return text.remove(space);
}

} // namespace

class TestPdfWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textLayerGivesBackTheText_data();
    void textLayerGivesBackTheText();
    void bidiTextAndSequencesReadBack_data();
    void bidiTextAndSequencesReadBack();
    void missingCharacterInksAsOnScreen_data();
    void missingCharacterInksAsOnScreen();
    void glyphsStandWhereTheyWereShaped_data();
    void glyphsStandWhereTheyWereShaped();
    void everyReaderInksEachGlyphAlike();
    void sameInputSameBytes();
    void keptSubsetsServeOnlyTheirOwnGlyphs();
    void creationDate();
    void fontsAreTaggedEmbeddedSubsets();
    void pagesStreamedAndTurned();
    void longDocumentKeepsItsPagesInOrder();
    void gridCellsStandOnTheirGrid();
    void linesEndWhereAsked_data();
    void linesEndWhereAsked();
    void formDrawsAsThePagesOwn_data();
    void formDrawsAsThePagesOwn();
    void repeatedDrawingHeldOncePerKeyAndSize();
};

void TestPdfWriter::initTestCase()
{
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
}

void TestPdfWriter::textLayerGivesBackTheText_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("dashes");
    QTest::addColumn<int>("direction");
    const int along = DashRule::AlongColumn, across = DashRule::AcrossColumn;
    // Each character the column draws in a form of its own, which a font's character map does
    // not lead back to.
    QTest::newRow("long vowel mark and the chosen dash")
        << u"@ＭＳ 明朝"_s << u"物流センター二－三－二"_s << false << u"－"_s << along;
    QTest::newRow("vertical bar as the dash")
        << u"@ＭＳ 明朝"_s << u"営業｜課"_s << false << u"｜"_s << along;
    QTest::newRow("brackets, comma, small kana, wave dash")
        << u"@ＭＳ 明朝"_s << u"「青空」（株）、ぁっゃ〜～"_s << false << QString() << along;
    QTest::newRow("beyond the BMP")
        << u"@ＭＳ 明朝"_s << u"𠮷野家"_s << false << QString() << along;
    QTest::newRow("bold column") << u"@ＭＳ ゴシック"_s << u"株式会社ミナト〜"_s << true
                                 << QString() << along;
    QTest::newRow("letters lying in a column")
        << u"@IPAexMincho"_s << u"山ABC田"_s << false << QString() << along;
    QTest::newRow("a mark joined to its letter")
        << u"@ＭＳ 明朝"_s << u"カ\u3099ス"_s << false << QString() << along;
    QTest::newRow("postal row") << u"@ＭＳ 明朝"_s << u"１００－０００５"_s << false << u"－"_s
                                << across;
    QTest::newRow("horizontal row")
        << u"ＭＳ ゴシック"_s << u"〒東京都"_s << false << QString() << along;
    // A column that opens with a mark: nothing before it to join.
    QTest::newRow("column opening with a voicing mark")
        << u"@ＭＳ 明朝"_s << u"\u3099東京"_s << false << QString() << along;
    QTest::newRow("column opening with an accent")
        << u"@ＭＳ 明朝"_s << u"\u0301山田\u0301"_s << false << QString() << along;
    QTest::newRow("column opening with a vowel sign no face has")
        << u"@ＭＳ 明朝"_s << u"\u093f東京"_s << false << QString() << along;
    QTest::newRow("row opening with an enclosing mark")
        << u"ＭＳ 明朝"_s << u"\u20dd会社"_s << false << QString() << along;
    // Set as 〓, each still standing for its character.
    QTest::newRow("characters no face has")
        << u"@ＭＳ 明朝"_s << u"山田\U00024025太郎\U00030EDE🏠📮"_s << false << QString() << along;
}

// Read back by poppler (as the tests read every page), by pdftotext and by MuPDF: the column's
// text exactly, each character once and in order.
void TestPdfWriter::textLayerGivesBackTheText()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(QString, dashes);
    QFETCH(int, direction);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const DashRule dash{dashes, DashRule::Direction(direction)};
    const QString path = Save(dir, Written({OneRun(text, face, bold, dash)}));
    QVERIFY(!path.isEmpty());

    QCOMPARE(ReadPdfText(path), text);
    const ToolRun poppler = RunTool(u"pdftotext"_s, {path, u"-"_s}, ErrorsApart());
    QVERIFY2(poppler.ok(), qPrintable(poppler.problem));
    QCOMPARE(WithoutSpace(poppler.output), text);
    const ToolRun mupdf = RunTool(
        u"mutool"_s, {u"draw"_s, u"-q"_s, u"-F"_s, u"txt"_s, u"-o"_s, u"-"_s, path}, ErrorsApart());
    QVERIFY2(mupdf.ok(), qPrintable(mupdf.problem));
    QCOMPARE(WithoutSpace(mupdf.output), text);

    const ToolRun check = RunTool(u"qpdf"_s, {u"--check"_s, path});
    QVERIFY2(check.ok(), qPrintable(check.output));
    // Ghostscript draws the page without a complaint.
    const ToolRun gs = RunTool(
        u"gs"_s, {u"-q"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dSAFER"_s, u"-sDEVICE=bbox"_s, path},
        ErrorsApart());
    QVERIFY2(gs.ok(), qPrintable(gs.problem));
    QVERIFY2(!gs.errors.contains(u"Error"_s, Qt::CaseInsensitive) &&
                 !gs.errors.contains(u"warning"_s, Qt::CaseInsensitive),
             qPrintable(gs.errors));
    QVERIFY2(gs.errors.contains(u"%%BoundingBox"_s), qPrintable(gs.errors)); // it found ink
}

void TestPdfWriter::bidiTextAndSequencesReadBack_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::newRow("right-to-left letters lying in a column")
        << u"@ＭＳ 明朝"_s << u"東\u05d0\u05d1京"_s;
    // pdftotext takes the page's main direction from most of its letters: an envelope's are
    // Japanese.
    QTest::newRow("right-to-left word in a column")
        << u"@ＭＳ 明朝"_s << u"東京都千代田区\u05e9\u05dc\u05d5\u05dd丸の内"_s;
    QTest::newRow("right-to-left row")
        << u"ＭＳ 明朝"_s << u"東京都千代田区\u0627\u0644\u0639\u0631\u0628"_s;
    // One 〓 for each sequence, standing for all of it.
    QTest::newRow("emoji sequences no face has") << u"@ＭＳ 明朝"_s << u"🇯🇵👍🏽〓"_s;
}

// Right-to-left letters are drawn in the order they are seen, each glyph saying its own
// character: pdftotext, which orders them by the bidirectional algorithm, gives the text back
// (inside the embedding marks it adds around a right-to-left stretch). A sequence drawn as one
// glyph is said by it whole.
void TestPdfWriter::bidiTextAndSequencesReadBack()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = Save(dir, Written({OneRun(text, face, false)}));
    QVERIFY(!path.isEmpty());
    const ToolRun poppler = RunTool(u"pdftotext"_s, {path, u"-"_s}, ErrorsApart());
    QVERIFY2(poppler.ok(), qPrintable(poppler.problem));
    static const QRegularExpression embedding(u"[\u202a-\u202e]"_s);
    QCOMPARE(WithoutSpace(poppler.output).remove(embedding), text);
}

void TestPdfWriter::missingCharacterInksAsOnScreen_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("column, the geta mark") << u"@ＭＳ 明朝"_s;
    QTest::newRow("row, the geta mark") << u"ＭＳ ゴシック"_s;
    // No Latin face has 〓: its own .notdef box, which the subset keeps.
    QTest::newRow("row of a face without the mark") << u"DejaVu Sans"_s;
}

// A character no face has leaves ink on paper, the size of the ink the screen draws for it.
void TestPdfWriter::missingCharacterInksAsOnScreen()
{
    QFETCH(QString, face);
    const std::vector<PrintedRun> runs = OneRun(u"\U00024025"_s, face, false);
    const ShapedRun &run = runs.front().run;
    QCOMPARE(run.Text(), u"\U00024025"_s);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = Save(dir, Written({runs}));
    QVERIFY(!path.isEmpty());
    const QRectF cell(Anchor, QSizeF(run.Advance(), run.Thickness()));
    const QRectF paper = PdfInkBox(path, cell.adjusted(-1, -1, 1, 1), 0, 600);
    QVERIFY2(!paper.isEmpty(), "no ink on paper");

    constexpr double PixelsPerMm = 600 / 25.4;
    QImage screen((cell.size() * PixelsPerMm).toSize() + QSize(2, 2), QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.scale(PixelsPerMm, PixelsPerMm);
        run.Draw(painter, QPointF());
    }
    QRect ink;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (qGray(screen.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    QVERIFY2(!ink.isEmpty(), "no ink on screen");
    const QSizeF onScreen = QSizeF(ink.size()) / PixelsPerMm;
    QVERIFY2(qAbs(onScreen.width() - paper.width()) < 0.2 &&
                 qAbs(onScreen.height() - paper.height()) < 0.2,
             qPrintable(u"screen %1 × %2, paper %3 × %4 mm"_s.arg(onScreen.width())
                            .arg(onScreen.height())
                            .arg(paper.width())
                            .arg(paper.height())));
}

void TestPdfWriter::glyphsStandWhereTheyWereShaped_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::newRow("column") << u"@ＭＳ 明朝"_s << u"東京都千代田区"_s;
    QTest::newRow("column with a letter lying") << u"@IPAexMincho"_s << u"山A田ー"_s;
    QTest::newRow("fallback face in a column") << u"@ＭＳ 明朝"_s << u"𠮷野"_s;
    QTest::newRow("row") << u"ＭＳ 明朝"_s << u"山田太郎"_s;
    // Kerned pairs stand closer than their advances lead: the glyph after one is placed anew.
    QTest::newRow("kerned row") << u"DejaVu Sans"_s << u"AVATAR To Wa"_s;
    QTest::newRow("kerned letters lying in a column") << u"@ＭＳ 明朝"_s << u"山AVAT田"_s;
}

// Each glyph's origin in the content stream is where the run put it on the page: a column's
// upright glyphs turned a quarter turn about its centre line, as the painter always drew them.
void TestPdfWriter::glyphsStandWhereTheyWereShaped()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    const std::vector<PrintedRun> runs = OneRun(text, face, false);
    const ShapedRun &run = runs.front().run;
    QList<QPointF> expected; // mm from the page's top-left corner
    for (const GlyphSegment &segment : run.Segments()) {
        for (const QPointF &p : segment.positions)
            expected << (segment.upright ? Anchor + QPointF(p.y(), run.Thickness() / 2 - p.x())
                                         : Anchor + p);
    }
    const QByteArray bytes = Written({runs});
    const PdfObjects objects(bytes);
    QVERIFY(objects.IsValid());
    const QList<PdfGlyph> glyphs = ReadPdfGlyphs(objects, objects.Pages().constFirst(),
                                                 Chou3Page.sizeMm.height() * PointsPerMm);
    QCOMPARE(glyphs.size(), expected.size());
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
        const QPointF at = glyphs[g].origin / PointsPerMm;
        QVERIFY2(QLineF(at, expected[g]).length() < 0.0005,
                 qPrintable(u"glyph %1 at %2, %3 instead of %4, %5"_s.arg(g)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(expected[g].x())
                                .arg(expected[g].y())));
        QVERIFY(qAbs(glyphs[g].size - 8 * PointsPerMm) < 0.001);
    }
}

namespace {

// The page as a reader renders it at `dpi`, as a mask (ImageInkMask); null when the reader
// fails. "pdftoppm" is poppler's renderer, "gs" Ghostscript, "mutool" MuPDF, and "pdftops"
// poppler's PostScript, as the printer filters of many PostScript drivers send it, rendered by
// Ghostscript.
QImage ReaderInk(const QTemporaryDir &dir, const QString &pdf, const QString &reader, int dpi)
{
    const QString resolution = QString::number(dpi);
    const QString png = dir.filePath(reader + u".png"_s);
    const auto ghostscript = [&](const QString &input) {
        return RunTool(u"gs"_s,
                       {u"-q"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dSAFER"_s, u"-sDEVICE=pnggray"_s,
                        u"-dTextAlphaBits=4"_s, u"-dGraphicsAlphaBits=4"_s, u"-r"_s + resolution,
                        u"-sOutputFile="_s + png, input});
    };
    ToolRun run;
    if (reader == u"pdftoppm"_s) {
        run = RunTool(u"pdftoppm"_s, {u"-r"_s, resolution, u"-gray"_s, u"-png"_s, u"-singlefile"_s,
                                      pdf, png.chopped(4)});
    } else if (reader == u"gs"_s) {
        run = ghostscript(pdf);
    } else if (reader == u"mutool"_s) {
        run = RunTool(u"mutool"_s, {u"draw"_s, u"-q"_s, u"-r"_s, resolution, u"-c"_s, u"gray"_s,
                                    u"-o"_s, png, pdf});
    } else {
        const QString ps = dir.filePath(u"page.ps"_s);
        run = RunTool(u"pdftops"_s, {u"-origpagesizes"_s, pdf, ps});
        if (run.ok())
            run = ghostscript(ps);
    }
    return run.ok() ? ImageInkMask(QImage(png)) : QImage();
}

} // namespace

// Poppler's renderer, Ghostscript, MuPDF and poppler's PostScript rendered by Ghostscript ink
// every glyph at one place, the middle of its ink within 0.05 mm of where poppler's renderer
// puts it at 1200 dpi. Poppler's PostScript ignores the vertical metrics (W2) of a column's
// font and draws each glyph with its vertical origin on its horizontal one. The runs share one
// page, which each reader renders once.
void TestPdfWriter::everyReaderInksEachGlyphAlike()
{
    struct Case
    {
        QString face, text;
        bool bold;
    };
    const QList<Case> cases = {
        {u"@ＭＳ 明朝"_s, u"東京都千代田区"_s, false},
        // Vertical forms stand off the em's centre, each by its own amount.
        {u"@ＭＳ 明朝"_s, u"「青空」（株）、ぁっゃ"_s, false},
        {u"@IPAexMincho"_s, u"山AB田ー"_s, false},
        {u"@ＭＳ ゴシック"_s, u"株式会社ミナト〜"_s, true},
        {u"@ＭＳ 明朝"_s, u"𠮷野"_s, false},
    };
    std::vector<PrintedRun> runs;
    QStringList texts; // each glyph's run, for the message
    for (const Case &c : cases) {
        const QPointF at(10, 8 + 12 * double(runs.size()));
        runs.push_back({ShapeRun(c.text, RunFont{c.face, 8, c.bold}), at});
        for (qsizetype k = 0; k < c.text.toUcs4().size(); ++k)
            texts << c.text;
    }
    // Whole points, as poppler's PostScript gives a page's size, so that its page is this one.
    const PrintPage page{QSizeF(320, 200) / PointsPerMm, false};
    const QByteArray bytes = Written({runs}, page);
    const PdfObjects objects(bytes);
    QVERIFY(objects.IsValid());
    const QList<PdfGlyph> glyphs =
        ReadPdfGlyphs(objects, objects.Pages().constFirst(), page.sizeMm.height() * PointsPerMm);
    QCOMPARE(glyphs.size(), texts.size());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = Save(dir, bytes);
    QVERIFY(!path.isEmpty());
    constexpr int Dpi = 1200;
    const QStringList readers = {u"pdftoppm"_s, u"gs"_s, u"mutool"_s, u"pdftops"_s};
    QList<QImage> inks;
    for (const QString &reader : readers) {
        inks << ReaderInk(dir, path, reader, Dpi);
        QVERIFY2(!inks.last().isNull(), qPrintable(reader));
        // The page's size, each reader rounding it to whole dots its own way.
        const QSize size = inks.last().size(), first = inks.first().size();
        QVERIFY2(qAbs(size.width() - first.width()) <= 1 &&
                     qAbs(size.height() - first.height()) <= 1,
                 qPrintable(u"%1: %2 x %3"_s.arg(reader).arg(size.width()).arg(size.height())));
    }
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
        // Where the glyph is drawn: its em along its advance, across from above its ascent to
        // below its descent.
        const PdfGlyph &glyph = glyphs[g];
        const QRectF cellPt =
            glyph.vertical
                ? glyph.cell
                : QRectF(QPointF(glyph.origin.x(), glyph.origin.y() - glyph.size),
                         QPointF(glyph.advanceEnd.x(), glyph.origin.y() + glyph.size / 4))
                      .normalized();
        const QRectF cell(cellPt.topLeft() * PdfMmPerPoint, cellPt.size() * PdfMmPerPoint);
        const QRectF reference = MaskInkBox(inks.first(), cell, Dpi);
        QVERIFY2(!reference.isEmpty(),
                 qPrintable(u"%1: glyph %2 has no ink"_s.arg(texts[g]).arg(g)));
        for (qsizetype r = 1; r < readers.size(); ++r) {
            const QRectF ink = MaskInkBox(inks[r], cell, Dpi);
            const QPointF off = ink.center() - reference.center();
            QVERIFY2(!ink.isEmpty() && qAbs(off.x()) <= 0.05 && qAbs(off.y()) <= 0.05,
                     qPrintable(u"%1, %2: glyph %3 off by %4, %5 mm"_s.arg(readers[r], texts[g])
                                    .arg(g)
                                    .arg(off.x())
                                    .arg(off.y())));
        }
    }
}

void TestPdfWriter::sameInputSameBytes()
{
    const auto document = [] {
        std::vector<std::vector<PrintedRun>> pages;
        pages.push_back(OneRun(u"𠮷野家"_s, u"@ＭＳ 明朝"_s, true));
        pages.push_back(OneRun(u"山田太郎"_s, u"@ＭＳ ゴシック"_s, false));
        pages.push_back(OneRun(u"物流センター"_s, u"@ＭＳ 明朝"_s, false));
        return Written(pages);
    };
    const QByteArray first = document();
    QVERIFY(first.startsWith("%PDF-1.7"));
    QCOMPARE(document(), first);
    // Other pages, other bytes: the comparison is not blind.
    QVERIFY(Written({OneRun(u"山田太郎"_s, u"@ＭＳ 明朝"_s, false)}) != first);
}

// The subsets of the last documents serve a document that uses the same glyphs of the same
// face, and no other: each document of a run of prints that share faces, glyphs and lengths
// (one of them with a glyph standing for two texts) is the very document made afresh.
void TestPdfWriter::keptSubsetsServeOnlyTheirOwnGlyphs()
{
    const std::vector<std::vector<PrintedRun>> documents = {
        {OneRun(u"山田太郎"_s, u"@ＭＳ 明朝"_s, false)},
        {OneRun(u"鈴木花子"_s, u"@ＭＳ 明朝"_s, false)},
        {OneRun(u"山田太郎"_s, u"@ＭＳ ゴシック"_s, false)},
        {OneRun(u"二〜三～四"_s, u"@ＭＳ 明朝"_s, false)},
        {OneRun(u"山田太郎様"_s, u"@ＭＳ 明朝"_s, true)},
        {OneRun(u"𠮷野家"_s, u"@ＭＳ 明朝"_s, false)},
        {OneRun(u"田山太郎"_s, u"ＭＳ 明朝"_s, false)},
    };
    // In this order: each once, then again, a few of them after others pushed them out.
    const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 0, 3, 1, 1, 6, 2};
    const auto writeAll = [&] {
        QList<QByteArray> written;
        for (int k : order)
            written << Written({documents[std::size_t(k)]});
        return written;
    };
    PdfDocumentWriter::SetFontProgramStoreUsedForTest(false);
    const QList<QByteArray> fresh = writeAll();
    PdfDocumentWriter::SetFontProgramStoreUsedForTest(true);
    const QList<QByteArray> kept = writeAll();
    for (qsizetype k = 0; k < fresh.size(); ++k)
        QVERIFY2(kept[k] == fresh[k], qPrintable(u"document %1 of the run"_s.arg(k)));
    // Different glyphs, different subsets: the comparison is not blind.
    for (int k = 1; k < 7; ++k)
        QVERIFY(fresh[k] != fresh[0]);
}

void TestPdfWriter::creationDate()
{
    const QByteArray fixed = Written({OneRun(u"山"_s, u"@ＭＳ 明朝"_s, false)});
    QVERIFY2(fixed.contains("/CreationDate (D:20231114221320Z)"), fixed.right(400).constData());
    qunsetenv("SOURCE_DATE_EPOCH");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QDateTime now = PdfDocumentWriter::CreationDate();
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    QVERIFY(now >= before && now <= QDateTime::currentDateTimeUtc().addSecs(1));
    QCOMPARE(PdfDocumentWriter::CreationDate(), QDateTime::fromSecsSinceEpoch(1700000000));
}

// pdffonts names each face's fonts (rows and columns) with one tag, embedded subsets with a
// ToUnicode map.
void TestPdfWriter::fontsAreTaggedEmbeddedSubsets()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<PrintedRun> runs = OneRun(u"山田𠮷"_s, u"@ＭＳ 明朝"_s, true);
    runs.push_back({ShapeRun(u"株式会社"_s, RunFont{u"@ＭＳ ゴシック"_s, 6, false}), {40, 40}});
    runs.push_back({ShapeRun(u"山田"_s, RunFont{u"ＭＳ 明朝"_s, 6, false}), {40, 60}});
    const QString path = Save(dir, Written({runs, OneRun(u"山"_s, u"@ＭＳ 明朝"_s, false)}));
    const ToolRun fonts = RunTool(u"pdffonts"_s, {path}, ErrorsApart());
    QVERIFY2(fonts.ok(), qPrintable(fonts.problem));
    const QStringList lines = fonts.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    QStringList fontsSeen;
    QHash<QString, QString> tags;
    static const QRegularExpression row(
        u"^([A-Z]{6})\\+(\\S+)\\s+CID TrueType\\s+(Identity-[HV])\\s+yes\\s+yes\\s+yes\\s"_s);
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        fontsSeen << match.captured(2) + u' ' + match.captured(3);
        // One subset per face, whichever way its text runs.
        QCOMPARE(tags.value(match.captured(2), match.captured(1)), match.captured(1));
        tags.insert(match.captured(2), match.captured(1));
    }
    fontsSeen.sort();
    QCOMPARE(fontsSeen, (QStringList{u"IPAGothic Identity-V"_s, u"IPAMincho Identity-H"_s,
                                     u"IPAMincho Identity-V"_s, u"IPAmjMincho Identity-V"_s}));
}

// Pages of different sizes in one document, each exactly its size, turned ones marked so that a
// viewer shows the paper upright; a blank page is a page.
void TestPdfWriter::pagesStreamedAndTurned()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfDocumentWriter writer(buffer, u"Emblaro"_s);
    writer.AddPage(Chou3Page, OneRun(u"一番"_s, u"@ＭＳ 明朝"_s, false));
    // Counted as it ends, before the document ends.
    const PrintPage upright{QSizeF(120.02, 260.03), false};
    writer.AddPage(upright, {});
    writer.AddPage(PrintPage{QSizeF(300.04, 197.03), true},
                   OneRun(u"三番"_s, u"@ＭＳ 明朝"_s, false));
    QCOMPARE(writer.PageCount(), 3);
    writer.Finish();
    QVERIFY(writer.Problems().empty());
    const QString path = Save(dir, bytes);
    QCOMPARE(PdfPageCount(path), 3);
    const QList<std::pair<QSizeF, int>> pages = {
        {QSizeF(260.03, 120.02), 90}, {QSizeF(120.02, 260.03), 0}, {QSizeF(300.04, 197.03), 90}};
    for (int k = 0; k < 3; ++k) {
        const PdfPageInfo page = ReadPdfPage(path, k);
        QVERIFY(qAbs(page.sizeMm.width() - pages[k].first.width()) < 0.0005);
        QVERIFY(qAbs(page.sizeMm.height() - pages[k].first.height()) < 0.0005);
        QCOMPARE(page.rotation, pages[k].second);
        QVERIFY(!ReadPdfPage(path, k, PdfFrame::AsShown).landscape);
    }
    QCOMPARE(ReadPdfText(path, 0), u"一番"_s);
    QCOMPARE(ReadPdfText(path, 1), QString());
    QCOMPARE(ReadPdfText(path, 2), u"三番"_s);
    const ToolRun check = RunTool(u"qpdf"_s, {u"--check"_s, path});
    QVERIFY2(check.ok(), qPrintable(check.output));
}

// A batch's pages are deflated a few dozen at a time while the next are laid out: every page
// of a long document comes out in its place, with its own size and its own text, and the
// document is the same bytes each time.
void TestPdfWriter::longDocumentKeepsItsPagesInOrder()
{
    constexpr int Count = 150;
    const PrintPage upright{QSizeF(120.02, 260.03), false};
    const auto document = [&] {
        std::vector<std::vector<PrintedRun>> pages;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PdfDocumentWriter writer(buffer, u"Emblaro"_s);
        for (int k = 0; k < Count; ++k)
            writer.AddPage(k % 3 == 2 ? upright : Chou3Page,
                           OneRun(u"第%1通"_s.arg(k + 1), u"@ＭＳ 明朝"_s, k % 2 == 0));
        writer.Finish();
        return bytes;
    };
    const QByteArray bytes = document();
    QCOMPARE(document(), bytes);
    const PdfObjects objects(bytes);
    QVERIFY(objects.IsValid());
    QCOMPARE(objects.Pages().size(), Count);
    for (int k = 0; k < Count; ++k) {
        const PrintPage &page = k % 3 == 2 ? upright : Chou3Page;
        QString text;
        for (const PdfGlyph &glyph :
             ReadPdfGlyphs(objects, objects.Pages()[k], page.sizeMm.height() * PointsPerMm))
            text += glyph.text;
        QCOMPARE(text, u"第%1通"_s.arg(k + 1));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = Save(dir, bytes);
    QCOMPARE(PdfPageCount(path), Count);
    // The last page is an upright one, the page before it turned.
    QCOMPARE(ReadPdfPage(path, Count - 1).rotation, 0);
    QCOMPARE(ReadPdfPage(path, Count - 2).rotation, 90);
    const ToolRun check = RunTool(u"qpdf"_s, {u"--check"_s, path});
    QVERIFY2(check.ok(), qPrintable(check.output));
}

void TestPdfWriter::gridCellsStandOnTheirGrid()
{
    // Every cell where its four numbers put it on its grid, the numbers of every length and
    // sign, more cells than the writer takes at once.
    const QList<int> values = {0, 1, 9, 10, 99, 100, 999, 1000, 12345, -3, -1000};
    std::vector<QRect> cells;
    for (int k = 0; k < 150; ++k)
        cells.emplace_back(values[k % values.size()], values[(k / 3) % values.size()],
                           1 + values[(k / 7) % 4], 1 + (k % 5));
    const PrintPage page{QSizeF(90, 223), false};
    const PrintedBoxGrid grid{QPointF(5, 7), 0.25, cells};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfDocumentWriter writer(buffer, u"Emblaro"_s);
    writer.AddPage(page, OneRun(u"一"_s, u"@ＭＳ 明朝"_s, false), {}, {grid});
    writer.Finish();
    const PdfObjects objects(bytes);
    QList<QRectF> fills;
    ReadPdfGlyphs(objects, objects.Pages().constFirst(), page.sizeMm.height() * PointsPerMm,
                  nullptr, &fills);
    QCOMPARE(fills.size(), qsizetype(cells.size()));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const QRect &c = cells[k];
        const QRectF expected(5 + c.x() * 0.25, 7 + c.y() * 0.25, c.width() * 0.25,
                              c.height() * 0.25);
        const QRectF &f = fills[qsizetype(k)];
        const QRectF got(f.topLeft() / PointsPerMm, f.size() / PointsPerMm);
        const double tolerance =
            1e-3 * std::max({1.0, qAbs(expected.left()), qAbs(expected.top())});
        QVERIFY2(qAbs(got.left() - expected.left()) < tolerance &&
                     qAbs(got.top() - expected.top()) < tolerance &&
                     qAbs(got.width() - expected.width()) < tolerance &&
                     qAbs(got.height() - expected.height()) < tolerance,
                 qPrintable(QString::asprintf("cell %zu (%d, %d, %d, %d) at %g, %g, %g by %g", k,
                                              c.x(), c.y(), c.width(), c.height(), got.left(),
                                              got.top(), got.width(), got.height())));
    }
}

void TestPdfWriter::linesEndWhereAsked_data()
{
    QTest::addColumn<bool>("turned");
    QTest::addColumn<QPointF>("from"); // mm of the page as drawn
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("width");
    QTest::newRow("along x, turned page")
        << true << QPointF(12.5, 7.25) << QPointF(40, 7.25) << 0.1;
    QTest::newRow("along y, turned page") << true << QPointF(100, 3) << QPointF(100, 0.5) << 0.3;
    QTest::newRow("along y, upright page") << false << QPointF(60, 50) << QPointF(60, 90) << 0.2;
}

void TestPdfWriter::linesEndWhereAsked()
{
    QFETCH(bool, turned);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, width);
    const PrintPage page{turned ? QSizeF(223, 90) : QSizeF(90, 223), turned};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfDocumentWriter writer(buffer, u"Emblaro"_s);
    writer.AddPage(page, OneRun(u"一"_s, u"@ＭＳ 明朝"_s, false), {{from, to, width}});
    writer.Finish();
    QTemporaryDir dir;
    const QString path = Save(dir, bytes);
    QVERIFY(!path.isEmpty());
    // Cut square: the ink ends at both ends, and is the line's width across, within a dot.
    const QRectF expected = QRectF(from, to).normalized().adjusted(
        from.x() == to.x() ? -width / 2 : 0, from.y() == to.y() ? -width / 2 : 0,
        from.x() == to.x() ? width / 2 : 0, from.y() == to.y() ? width / 2 : 0);
    const QRectF ink =
        PdfInkBox(path, expected.adjusted(-3, -3, 3, 3) & QRectF(QPointF(), page.sizeMm), 0, 600);
    constexpr double dot = 25.4 / 600 * 1.5;
    QVERIFY2(
        qAbs(ink.left() - expected.left()) < dot && qAbs(ink.right() - expected.right()) < dot &&
            qAbs(ink.top() - expected.top()) < dot && qAbs(ink.bottom() - expected.bottom()) < dot,
        qPrintable(u"ink (%1, %2)-(%3, %4)"_s.arg(ink.left())
                       .arg(ink.top())
                       .arg(ink.right())
                       .arg(ink.bottom())));
    // The text of the page is untouched by the line drawn over it.
    QCOMPARE(ReadPdfText(path), u"一"_s);
}

namespace {

PrintedRun RunAt(const QString &text, const QString &face, bool bold, QPointF at)
{
    return {ShapeRun(text, RunFont{face, 6, bold}), at};
}

// The page rendered at 300 dpi by poppler's own renderer, in colour.
QImage Rendered(const QTemporaryDir &dir, const QString &path, int page)
{
    const QString number = QString::number(page + 1);
    const QString out = dir.filePath(u"page"_s);
    const ToolRun run = RunTool(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-f"_s, number, u"-l"_s, number,
                                                u"-png"_s, u"-singlefile"_s, path, out});
    return run.ok() ? QImage(out + u".png"_s) : QImage();
}

QString PageTextByPdftotext(const QString &path, int page)
{
    const QString number = QString::number(page + 1);
    return RunTool(u"pdftotext"_s, {u"-f"_s, number, u"-l"_s, number, path, u"-"_s}, ErrorsApart())
        .output;
}

} // namespace

void TestPdfWriter::formDrawsAsThePagesOwn_data()
{
    // What the page draws of its own before the form, which leaves its text state (bold is
    // render mode 2 and a pen) and its lines' colour and width behind.
    QTest::addColumn<bool>("ownBold");
    QTest::addColumn<bool>("ownLines");
    QTest::addColumn<bool>("ownText");
    QTest::newRow("bold text and red lines before") << true << true << true;
    QTest::newRow("plain text before") << false << false << true;
    QTest::newRow("lines alone before") << false << true << false;
    QTest::newRow("nothing of its own") << false << false << false;
}

// What many pages draw alike, written once as a form and placed on each page, renders at 300 dpi
// to the same pixels and reads back as the same text, page by page, as the page drawing it
// itself, whatever the page drew before it.
void TestPdfWriter::formDrawsAsThePagesOwn()
{
    QFETCH(bool, ownBold);
    QFETCH(bool, ownLines);
    QFETCH(bool, ownText);
    const QString face = u"@ＭＳ 明朝"_s;
    const PrintPage card{QSizeF(148, 100), true};
    std::vector<PrintedRun> shared = {RunAt(u"長野県松本市大手一の二"_s, face, false, {20, 60}),
                                      RunAt(u"佐藤一郎"_s, face, false, {26, 60})};
    shared.push_back({ShapeRun(u"３９０"_s, RunFont{u"ＭＳ ゴシック"_s, 4, false}), {30, 90}});
    const std::vector<PrintedRule> sharedLines = {{{10, 95}, {60, 95}, 0.3, qRgb(230, 0, 18)},
                                                  {{10, 80}, {10, 95}, 0.5, qRgb(230, 0, 18)}};
    const auto own = [&](int k) {
        std::vector<PrintedRun> runs;
        if (ownText)
            runs.push_back(RunAt(u"第%1通　山田様"_s.arg(k + 1), face, ownBold, {100, 10}));
        return runs;
    };
    const auto ownRules = [&] {
        return ownLines ? std::vector<PrintedRule>{{{120, 5}, {140, 5}, 0.4, qRgb(0, 90, 200)}}
                        : std::vector<PrintedRule>{};
    };
    constexpr int Pages = 3;
    const auto document = [&](bool asForm) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PdfDocumentWriter writer(buffer, u"Emblaro"_s);
        int form = 0;
        for (int k = 0; k < Pages; ++k) {
            std::vector<PrintedRun> runs = own(k);
            std::vector<PrintedRule> rules = ownRules();
            if (asForm) {
                if (form == 0)
                    form = writer.AddForm(card, shared, sharedLines);
                writer.PlaceForm(form);
            } else {
                runs.insert(runs.end(), shared.begin(), shared.end());
                rules.insert(rules.end(), sharedLines.begin(), sharedLines.end());
            }
            writer.AddPage(card, runs, rules);
        }
        writer.Finish();
        return bytes;
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray inlineBytes = document(false);
    const QByteArray formBytes = document(true);
    QCOMPARE(formBytes.count("/Subtype /Form"), 1);
    QCOMPARE(inlineBytes.count("/Subtype /Form"), 0);
    QCOMPARE(document(true), formBytes);
    const QString inlinePath = Save(dir, inlineBytes, u"inline.pdf"_s);
    const QString formPath = Save(dir, formBytes, u"form.pdf"_s);
    QVERIFY(!inlinePath.isEmpty() && !formPath.isEmpty());
    const ToolRun check = RunTool(u"qpdf"_s, {u"--check"_s, formPath});
    QVERIFY2(check.ok(), qPrintable(check.output));
    for (int k = 0; k < Pages; ++k) {
        const QImage drawn = Rendered(dir, inlinePath, k);
        const QImage placed = Rendered(dir, formPath, k);
        QVERIFY(!drawn.isNull());
        QCOMPARE(placed.size(), drawn.size());
        QVERIFY2(placed == drawn, qPrintable(u"page %1 renders otherwise"_s.arg(k + 1)));
        const QString text = PageTextByPdftotext(inlinePath, k);
        // The columns side by side read row by row: each of the form's characters once.
        const QString read = WithoutSpace(text);
        for (const QChar c : u"佐藤郎長野県松本市３９０"_s)
            QVERIFY2(read.count(c) == 1, qPrintable(text));
        QCOMPARE(PageTextByPdftotext(formPath, k), text);
        QCOMPARE(ReadPdfText(formPath, k), ReadPdfText(inlinePath, k));
    }
}

// The printer draws a repeated drawing once for each key, and the document holds it once for
// each key and size of page, each page reading it as its own; the position and font after it
// are those before it, whether it was drawn or found.
void TestPdfWriter::repeatedDrawingHeldOncePerKeyAndSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"repeated.pdf"_s);
    PrinterObject printer;
    printer.SetOutputFile(path);
    printer.ScaleMode = 6;
    struct Page
    {
        QByteArray key;
        int height; // twips; the width is fixed
    };
    const QList<Page> pages = {
        {"sender", 8391}, {"sender", 8391}, {"other", 8391}, {"sender", 9000}, {"sender", 8391}};
    const QHash<QByteArray, QString> drawn = {{"sender", u"佐藤一郎"_s}, {"other", u"鈴木花子"_s}};
    int draws = 0;
    for (int k = 0; k < pages.size(); ++k) {
        printer.Height = pages[k].height;
        printer.Width = 5669;
        printer.CurrentX = 10;
        printer.CurrentY = 10;
        printer.FontName = u"ＭＳ 明朝"_s;
        printer.FontSize = 12;
        printer.Print(u"第%1面"_s.arg(k + 1));
        const float x = printer.CurrentX;
        const float y = printer.CurrentY;
        printer.PrintRepeated(pages[k].key, [&] {
            ++draws;
            printer.CurrentX = 60;
            printer.CurrentY = 40;
            printer.FontName = u"ＭＳ ゴシック"_s;
            printer.FontSize = 9;
            printer.Print(drawn[pages[k].key]);
            printer.Line(5, 80, 60, 80, 0.3, qRgb(230, 0, 18));
        });
        QCOMPARE(printer.CurrentX, x);
        QCOMPARE(printer.CurrentY, y);
        QCOMPARE(printer.FontName, u"ＭＳ 明朝"_s);
        QCOMPARE(printer.FontSize, 12.0f);
        if (k + 1 < pages.size())
            printer.NewPage();
    }
    printer.EndDoc();
    QCOMPARE(draws, 2);
    const QByteArray bytes = ReadFile(path);
    QCOMPARE(bytes.count("/Subtype /Form"), 3);
    QCOMPARE(PdfPageCount(path), int(pages.size()));
    for (int k = 0; k < pages.size(); ++k) {
        const QString text = ReadPdfText(path, k);
        QVERIFY2(text.contains(u"第%1面"_s.arg(k + 1)) && text.contains(drawn[pages[k].key]) &&
                     text.size() == 7,
                 qPrintable(text));
        const QImage red = PdfRedInkMask(path, QRectF(0, 75, 80, 10), k, 150);
        QVERIFY(!MaskInkBox(red, QRectF(0, 75, 80, 10), 150).isEmpty());
    }
    const ToolRun check = RunTool(u"qpdf"_s, {u"--check"_s, path});
    QVERIFY2(check.ok(), qPrintable(check.output));
}

QTEST_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"

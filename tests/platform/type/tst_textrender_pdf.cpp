#include "platform/type/textrender.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfobjects.h"
#include "tests/support/pdfread.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Draws the runs on one A5 landscape page at 720 dpi, anchors in millimetres.
struct Drawn
{
    QString text;
    RunFont font;
    QPointF anchorMm;
};

QString DrawPdf(const QTemporaryDir &dir, const QList<Drawn> &runs)
{
    const QString path = dir.filePath(u"runs.pdf"_s);
    QPdfWriter writer(path);
    writer.setResolution(720);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    const qreal unitsPerMm = 720 / 25.4;
    for (const Drawn &run : runs) {
        RunFont font = run.font;
        font.emSize *= unitsPerMm;
        ShapeRun(run.text, font).Draw(painter, run.anchorMm * unitsPerMm, 0);
    }
    painter.end();
    return path;
}

} // namespace

class TestTextRenderPdf : public QObject
{
    Q_OBJECT
private slots:
    void columnOnItsSideIsEmbeddedText_data();
    void columnOnItsSideIsEmbeddedText();
    void boldTextIsInTheTextLayerOnce_data();
    void boldTextIsInTheTextLayerOnce();
};

void TestTextRenderPdf::columnOnItsSideIsEmbeddedText_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("fontName");
    QTest::newRow("MS Mincho") << u"@ＭＳ 明朝"_s << false << u"IPAMincho"_s;
    QTest::newRow("MS Mincho bold") << u"@ＭＳ 明朝"_s << true << u"IPAMincho"_s;
    QTest::newRow("IPAexMincho bold") << u"@IPAexMincho"_s << true << u"IPAexMincho"_s;
}

void TestTextRenderPdf::columnOnItsSideIsEmbeddedText()
{
    QFETCH(QString, face);
    QFETCH(bool, bold);
    QFETCH(QString, fontName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Kana, not kanji: the PDF's text layer maps some kanji glyphs back to radicals.
    const QString path =
        DrawPdf(dir, {{u"さとうたろう"_s, RunFont{face, 5, bold}, QPointF(20, 30)}});
    const QList<PdfChar> chars = FindPdfRun(ReadPdfChars(path), u"さとうたろう"_s);
    QCOMPARE(chars.size(), 6);
    for (int i = 0; i < chars.size(); ++i) {
        QCOMPARE(chars[i].font, fontName);
        QCOMPARE(chars[i].bold, bold);
        // Each character takes one em along the run, starting at the anchor, and the column
        // lies across the 5 mm of the cell below it.
        const QRectF box = chars[i].box;
        QVERIFY2(qAbs(box.left() - (20 + 5 * i)) < 0.3, qPrintable(QString::number(box.left())));
        QVERIFY(box.top() > 29.7 && box.bottom() < 35.3);
    }
    bool embedded = false;
    for (const PdfFont &font : ReadPdfFonts(path))
        embedded |= font.name == fontName && font.embedded;
    QVERIFY(embedded);
    // Qt's bold overstrike is a copy the text layer leaves out: the text reads once.
    QCOMPARE(ReadPdfText(path).count(u"さ"_s), 1);
}

void TestTextRenderPdf::boldTextIsInTheTextLayerOnce_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("row") << u"IPAexMincho"_s;
    QTest::newRow("column") << u"@IPAexMincho"_s;
}

void TestTextRenderPdf::boldTextIsInTheTextLayerOnce()
{
    QFETCH(QString, face);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = u"株式会社"_s;
    const QString path = DrawPdf(dir, {{text, RunFont{face, 9, true}, QPointF(20, 30)}});
    QCOMPARE(ReadPdfText(path), text);
    const QList<PdfChar> chars = FindPdfRun(ReadPdfChars(path), text);
    QCOMPARE(chars.size(), 4);
    for (const PdfChar &c : chars)
        QVERIFY2(c.bold, qPrintable(c.text));
    // The content stream shows each glyph once, none of them a copy laid over another.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PdfObjects objects(file.readAll());
    QCOMPARE(objects.Pages().size(), 1);
    const QList<PdfGlyph> glyphs = ReadPdfGlyphs(objects, objects.Pages().first(), 420);
    QCOMPARE(glyphs.size(), 4);
    for (const PdfGlyph &g : glyphs)
        QVERIFY(!g.overstrike);
}

QTEST_MAIN(TestTextRenderPdf)
#include "tst_textrender_pdf.moc"

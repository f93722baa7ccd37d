#include "platform/type/shapingfont.h"
#include "platform/type/textrender.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

quint32 FirstGlyph(const QString &text, const QString &face, const DashRule &dash = {})
{
    const ShapedRun run = ShapeRun(text, RunFont{face, 10, false}, dash);
    return run.Segments().empty() ? 0 : run.Segments().front().glyphIds.value(0);
}

QRect InkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int InkCount(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 160;
    return count;
}

QImage Drawn(const ShapedRun &run, QPointF anchor, int escapement, QSize size = {200, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    run.Draw(painter, anchor, escapement);
    return image;
}

// Everything a sink reads of a run, in one string, so that two runs compare in one QCOMPARE.
QString Described(const ShapedRun &run)
{
    QString d = QString::asprintf("advance %.17g thickness %.17g em %.17g bold %d text ",
                                  run.Advance(), run.Thickness(), run.EmSize(), int(run.Bold())) +
                run.Text();
    for (const GlyphSegment &segment : run.Segments()) {
        d += u"\n"_s + segment.family + (segment.upright ? u" upright:"_s : u" sideways:"_s);
        for (qsizetype g = 0; g < segment.glyphIds.size(); ++g)
            d += QString::asprintf(" %u@%.17g,%.17g", segment.glyphIds[g], segment.positions[g].x(),
                                   segment.positions[g].y());
        for (const GlyphCluster &c : segment.clusters)
            d += QString::asprintf(" [%d+%d:%d+%d]", c.firstGlyph, c.glyphCount, c.textStart,
                                   c.textLength);
    }
    return d;
}

} // namespace

class TestTextRender : public QObject
{
    Q_OBJECT
private slots:
    void supportsAsTheFontSays();
    void advanceAndThickness_data();
    void advanceAndThickness();
    void verticalFormsReplaceHorizontalOnes_data();
    void verticalFormsReplaceHorizontalOnes();
    void kanjiKeepTheirGlyphInAColumn();
    void latinInAColumnLiesOnItsSide();
    void orientationInAColumn_data();
    void orientationInAColumn();
    void missingCharacterComesFromAnotherFace_data();
    void missingCharacterComesFromAnotherFace();
    void columnAtEscapement2700RunsDownLeftOfTheAnchor();
    void glyphsStandUprightOnlyInAVerticalFace_data();
    void glyphsStandUprightOnlyInAVerticalFace();
    void horizontalRunSitsOnItsAscent();
    void boldAddsInkOnRaster();
    void emptyAndMovedFromRuns();
    void dashRunsAlongTheColumn_data();
    void dashRunsAlongTheColumn();
    void dashLeavesTheOtherCharactersTheirForms();
    void rowDashLiesAcrossTheColumn_data();
    void rowDashLiesAcrossTheColumn();
    void dashRuleBelongsToItsRun();
    void clustersCoverTheText_data();
    void clustersCoverTheText();
    void missingCharactersTakeTheMark_data();
    void missingCharactersTakeTheMark();
    void runShapedBeforeComesBackAsShapedAfresh();
    void eachAloneIsTheRunWithoutShapingIt();
    void sideBySideInOneCell_data();
    void sideBySideInOneCell();
};

void TestTextRender::advanceAndThickness_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<qreal>("em");
    QTest::addColumn<qreal>("advance");
    QTest::addColumn<qreal>("thickness");
    QTest::newRow("four kanji in a column")
        << u"山田太郎"_s << u"@IPAexMincho"_s << 10.0 << 40.0 << 10.0;
    QTest::newRow("MS Mincho column") << u"東京都"_s << u"@ＭＳ 明朝"_s << 12.0 << 36.0 << 12.0;
    QTest::newRow("horizontal kanji") << u"山田"_s << u"IPAexMincho"_s << 10.0 << 20.0 << 10.0;
    QTest::newRow("full-width digits in a column")
        << u"１２３"_s << u"@ＭＳ ゴシック"_s << 20.0 << 60.0 << 20.0;
    QTest::newRow("ideographic space") << u"\u3000"_s << u"@ＭＳ 明朝"_s << 16.0 << 16.0 << 16.0;
}

void TestTextRender::advanceAndThickness()
{
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(qreal, em);
    const ShapedRun run = ShapeRun(text, RunFont{face, em, false});
    QVERIFY(!run.IsEmpty());
    QFETCH(qreal, advance);
    QCOMPARE(run.Advance(), advance);
    // The IPA faces' line is exactly one em, as the MS faces' is.
    QFETCH(qreal, thickness);
    QCOMPARE(run.Thickness(), thickness);
}

void TestTextRender::verticalFormsReplaceHorizontalOnes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("long vowel mark") << u"ー"_s;
    QTest::newRow("opening parenthesis") << u"（"_s;
    QTest::newRow("ideographic comma") << u"、"_s;
    QTest::newRow("ideographic full stop") << u"。"_s;
    QTest::newRow("corner bracket") << u"「"_s;
    QTest::newRow("small tsu") << u"っ"_s;
}

void TestTextRender::verticalFormsReplaceHorizontalOnes()
{
    QFETCH(QString, text);
    for (const QString &face : {u"IPAexMincho"_s, u"ＭＳ 明朝"_s}) {
        const quint32 vertical = FirstGlyph(text, u'@' + face);
        const quint32 horizontal = FirstGlyph(text, face);
        QVERIFY(horizontal != 0);
        QVERIFY2(vertical != horizontal, qPrintable(face));
        const ShapedRun run = ShapeRun(text, RunFont{u'@' + face, 10, false});
        QVERIFY(run.Segments().front().upright);
    }
}

void TestTextRender::kanjiKeepTheirGlyphInAColumn()
{
    QCOMPARE(FirstGlyph(u"山"_s, u"@IPAexMincho"_s), FirstGlyph(u"山"_s, u"IPAexMincho"_s));
    // In the column frame the glyph's em box starts at the column's top and is centred on it.
    const ShapedRun run = ShapeRun(u"山田"_s, RunFont{u"@IPAexMincho"_s, 10, false});
    const QList<QPointF> positions = run.Segments().front().positions;
    QCOMPARE(positions.size(), 2);
    QCOMPARE(positions[0].x(), -5.0);
    QCOMPARE(positions[1].y() - positions[0].y(), 10.0);
}

void TestTextRender::latinInAColumnLiesOnItsSide()
{
    const ShapedRun run = ShapeRun(u"山A田"_s, RunFont{u"@IPAexMincho"_s, 10, false});
    QCOMPARE(int(run.Segments().size()), 3);
    QVERIFY(run.Segments()[0].upright);
    QVERIFY(!run.Segments()[1].upright);
    QVERIFY(run.Segments()[2].upright);
    QRawFont raw = QRawFont::fromFont(QFont(u"IPAexMincho"_s), QFontDatabase::Japanese);
    raw.setPixelSize(10);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(raw.glyphIndexesForString(u"A"_s));
    QVERIFY(advances.first().x() < 9.0); // a proportional letter, not a full em
    QVERIFY(qAbs(run.Advance() - (20.0 + advances.first().x())) < 0.01);
    // The sideways letter starts where the kanji above it ends.
    QVERIFY(qAbs(run.Segments()[1].positions.first().x() - 10.0) < 0.01);
}

void TestTextRender::orientationInAColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("upright");
    QTest::newRow("kanji (U)") << u"郎"_s << true;
    QTest::newRow("full-width letter (U)") << u"Ａ"_s << true;
    QTest::newRow("postal mark (U)") << u"〒"_s << true;
    QTest::newRow("ideographic comma (Tu)") << u"、"_s << true;
    QTest::newRow("wave dash with a vertical form (Tr)") << u"～"_s << true;
    QTest::newRow("long vowel mark with a vertical form (Tr)") << u"ー"_s << true;
    // IPAMincho has no vertical colon, so it lies down as the rotated fallback allows.
    QTest::newRow("colon without a vertical form (Tr)") << u"："_s << false;
    QTest::newRow("half-width digit (R)") << u"1"_s << false;
    QTest::newRow("space (R)") << u" "_s << false;
}

void TestTextRender::orientationInAColumn()
{
    QFETCH(QString, text);
    QFETCH(bool, upright);
    const ShapedRun run = ShapeRun(text, RunFont{u"@ＭＳ 明朝"_s, 10, false});
    QCOMPARE(int(run.Segments().size()), 1);
    QCOMPARE(run.Segments().front().upright, upright);
    QVERIFY(run.Advance() > 0);
    // Not in a vertical face: everything is horizontal text.
    QVERIFY(!ShapeRun(text, RunFont{u"ＭＳ 明朝"_s, 10, false}).Segments().front().upright);
}

void TestTextRender::missingCharacterComesFromAnotherFace_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fromFamily");
    // IPAMincho has no U+02BC; IPAexMincho has it.
    QTest::newRow("modifier apostrophe in MS Mincho")
        << u"@ＭＳ 明朝"_s << u"山\u02BC"_s << u"IPAexMincho"_s;
    QTest::newRow("kanji in a Latin face") << u"DejaVu Sans"_s << u"A山"_s << u"IPAexMincho"_s;
    // Beyond the IPA faces: the kanji of 𠮷野家.
    QTest::newRow("kanji beyond the IPA faces, in a column")
        << u"@ＭＳ 明朝"_s << u"山𠮷"_s << u"IPAmjMincho"_s;
    QTest::newRow("kanji beyond the IPA faces, horizontal")
        << u"IPAexGothic"_s << u"山𠮷"_s << u"IPAmjMincho"_s;
    // No Japanese face has Ċ; Latin faces do (any of them will do).
    QTest::newRow("Latin letter no Japanese face has")
        << u"@ＭＳ 明朝"_s << u"山\u010A"_s << QString();
}

// The face's answer for a character, kept once it is asked, is the font's own, every time it is
// asked, in and beyond the BMP.
void TestTextRender::supportsAsTheFontSays()
{
    for (const QString &family : {u"ＭＳ 明朝"_s, u"ＭＳ ゴシック"_s}) {
        const ShapingFont &font = ShapingFontFor(family);
        int supported = 0;
        for (const char32_t c :
             {U'山', U'\u010A', U'ー', U'\uE000', U'\U00020BB7', U'A', U'\uFFFF'}) {
            hb_codepoint_t glyph = 0;
            const bool expected = hb_font_get_nominal_glyph(font.Font(), c, &glyph) && glyph != 0;
            supported += expected ? 1 : 0;
            for (int round = 0; round < 3; ++round)
                QVERIFY2(font.Supports(c) == expected,
                         qPrintable(u"U+%1 in %2"_s.arg(uint(c), 4, 16, QChar(u'0')).arg(family)));
        }
        // Both answers were asked of each face.
        QVERIFY(supported > 0 && supported < 7);
    }
}

void TestTextRender::missingCharacterComesFromAnotherFace()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    const ShapedRun run = ShapeRun(text, RunFont{face, 10, false});
    QCOMPARE(int(run.Segments().size()), 2);
    const GlyphSegment &fallback = run.Segments().back();
    QFETCH(QString, fromFamily);
    if (!fromFamily.isEmpty())
        QCOMPARE(fallback.family, fromFamily);
    QVERIFY(ShapingFontFor(fallback.family).Supports(text.toUcs4().back()));
    QVERIFY(fallback.glyphIds.first() != 0);
    QVERIFY(run.Segments().front().family != fallback.family);
}

void TestTextRender::columnAtEscapement2700RunsDownLeftOfTheAnchor()
{
    const ShapedRun run = ShapeRun(u"山田太郎"_s, RunFont{u"@IPAexMincho"_s, 20, false});
    const QRect ink = InkBounds(Drawn(run, QPointF(100, 20), 2700));
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.left() >= 80 && ink.right() < 100, qPrintable(QString::number(ink.left())));
    QVERIFY2(ink.top() >= 20 && ink.top() < 24, qPrintable(QString::number(ink.top())));
    QVERIFY(ink.bottom() > 90 && ink.bottom() <= 100);
    QVERIFY(ink.height() > 3 * ink.width());
}

void TestTextRender::glyphsStandUprightOnlyInAVerticalFace_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("upright");
    QTest::newRow("vertical face") << u"@ＭＳ 明朝"_s << true;
    QTest::newRow("horizontal face turned") << u"ＭＳ 明朝"_s << false;
}

void TestTextRender::glyphsStandUprightOnlyInAVerticalFace()
{
    // 一 is one horizontal stroke: wide and flat when upright, tall and thin on its side.
    QFETCH(QString, face);
    QFETCH(bool, upright);
    const ShapedRun run = ShapeRun(u"一"_s, RunFont{face, 40, false});
    const QRect ink = InkBounds(Drawn(run, QPointF(100, 20), 2700));
    QVERIFY(!ink.isEmpty());
    QCOMPARE(ink.width() > 4 * ink.height(), upright);
    QCOMPARE(ink.height() > 4 * ink.width(), !upright);
    // Either way the cell lies left of the anchor and below it.
    QVERIFY(ink.left() >= 60 && ink.right() < 100);
    QVERIFY(ink.top() >= 20 && ink.bottom() < 60);
}

void TestTextRender::horizontalRunSitsOnItsAscent()
{
    const ShapedRun run = ShapeRun(u"山田"_s, RunFont{u"IPAexMincho"_s, 20, false});
    const QRect ink = InkBounds(Drawn(run, QPointF(10, 10), 0));
    QVERIFY(ink.left() >= 10 && ink.left() < 14);
    QVERIFY(ink.top() >= 10 && ink.bottom() < 30);
    QVERIFY(ink.width() > ink.height());
}

void TestTextRender::boldAddsInkOnRaster()
{
    const ShapedRun regular = ShapeRun(u"山田"_s, RunFont{u"@ＭＳ 明朝"_s, 24, false});
    const ShapedRun bold = ShapeRun(u"山田"_s, RunFont{u"@ＭＳ 明朝"_s, 24, true});
    QCOMPARE(bold.Advance(), regular.Advance());
    QVERIFY(InkCount(Drawn(bold, QPointF(100, 20), 2700)) >
            InkCount(Drawn(regular, QPointF(100, 20), 2700)) * 11 / 10);
}

void TestTextRender::emptyAndMovedFromRuns()
{
    ShapedRun empty = ShapeRun(QString(), RunFont{u"@ＭＳ 明朝"_s, 10, false});
    QVERIFY(empty.IsEmpty());
    QCOMPARE(empty.Advance(), 0.0);
    ShapedRun full = ShapeRun(u"山"_s, RunFont{u"@ＭＳ 明朝"_s, 10, false});
    ShapedRun taken = std::move(full);
    QVERIFY(!taken.IsEmpty());
    QVERIFY(full.IsEmpty()); // NOLINT(bugprone-use-after-move): a moved-from run stays usable
    QCOMPARE(full.Advance(), 0.0);
    QImage image = Drawn(full, QPointF(10, 10), 0);
    QCOMPARE(InkCount(image), 0);
}

namespace {

// The ink of a run drawn as a column running down the page, as paper and preview draw it.
QRect ColumnInk(const QString &text, const QString &face, const DashRule &dash = {})
{
    const ShapedRun run = ShapeRun(text, RunFont{face, 60, false}, dash);
    return InkBounds(Drawn(run, QPointF(150, 20), 2700, QSize(240, 240)));
}

} // namespace

void TestTextRender::dashRunsAlongTheColumn_data()
{
    QTest::addColumn<QString>("dash");
    QTest::addColumn<QString>("face");
    const QList<std::pair<const char *, QString>> dashes = {
        {"full-width vertical line", u"｜"_s},
        {"long vowel mark", u"ー"_s},
        {"horizontal bar", u"―"_s},
        {"hyphen", u"‐"_s},
        {"full-width hyphen-minus", u"－"_s},
        {"minus sign", u"−"_s},
        {"box drawing horizontal", u"─"_s},
        {"box drawing vertical", u"│"_s},
        {"double vertical line", u"‖"_s},
        {"kanji one", u"一"_s},
        {"heavy box drawing horizontal", u"━"_s},
    };
    for (const QString &face : {u"@ＭＳ 明朝"_s, u"@IPAexMincho"_s, u"@ＭＳ ゴシック"_s}) {
        for (const auto &[name, dash] : dashes)
            QTest::newRow(qPrintable(face + u' ' + QString::fromLatin1(name))) << dash << face;
    }
}

// Whatever the user picks as the dash is a stroke down the column, the way ー is.
void TestTextRender::dashRunsAlongTheColumn()
{
    QFETCH(QString, dash);
    QFETCH(QString, face);
    const DashRule rule{dash, DashRule::AlongColumn};
    const QRect ink = ColumnInk(dash, face, rule);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.height() > 2 * ink.width(),
             qPrintable(u"ink %1 x %2"_s.arg(ink.width()).arg(ink.height())));
    // Between two kanji it takes a place of its own (a turned proportional dash less than an em).
    const ShapedRun run = ShapeRun(u"営"_s + dash + u"課"_s, RunFont{face, 10, false}, rule);
    QVERIFY(run.Advance() > 22.0 && run.Advance() <= 30.0);
}

// Only the dash leaves the face's usual forms: a ー beside a "｜" dash keeps its vertical form,
// and "｜" itself keeps it wherever no dash rule is in force.
void TestTextRender::dashLeavesTheOtherCharactersTheirForms()
{
    const quint32 verticalLongVowel = FirstGlyph(u"ー"_s, u"@IPAexMincho"_s);
    const quint32 verticalBar = FirstGlyph(u"｜"_s, u"@IPAexMincho"_s);
    QVERIFY(verticalBar != FirstGlyph(u"｜"_s, u"IPAexMincho"_s));
    QVERIFY(ColumnInk(u"｜"_s, u"@IPAexMincho"_s).width() >
            2 * ColumnInk(u"｜"_s, u"@IPAexMincho"_s).height());

    const DashRule rule{u"｜"_s, DashRule::AlongColumn};
    const ShapedRun run = ShapeRun(u"ー｜ー"_s, RunFont{u"@IPAexMincho"_s, 10, false}, rule);
    QCOMPARE(int(run.Segments().size()), 3);
    QCOMPARE(run.Segments()[0].glyphIds.value(0), verticalLongVowel);
    QCOMPARE(run.Segments()[2].glyphIds.value(0), verticalLongVowel);
    QVERIFY(run.Segments()[1].glyphIds.value(0) != verticalBar);
    // A horizontal face is ordinary horizontal text, the dash included.
    QCOMPARE(FirstGlyph(u"｜"_s, u"IPAexMincho"_s),
             ShapeRun(u"｜"_s, RunFont{u"IPAexMincho"_s, 10, false}, rule)
                 .Segments()
                 .front()
                 .glyphIds.value(0));
}

void TestTextRender::rowDashLiesAcrossTheColumn_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("MS Mincho") << u"@ＭＳ 明朝"_s;
    QTest::newRow("IPAex Mincho") << u"@IPAexMincho"_s;
}

// The sender's postal row is a row of one-character columns: its "－" lies along the row,
// while the digits beside it stand as they always do.
void TestTextRender::rowDashLiesAcrossTheColumn()
{
    QFETCH(QString, face);
    const QRect before = ColumnInk(u"－"_s, face);
    QVERIFY(before.height() > 2 * before.width()); // the face's usual column form
    const DashRule rule{u"－"_s, DashRule::AcrossColumn};
    const QRect ink = ColumnInk(u"－"_s, face, rule);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.width() > 2 * ink.height(),
             qPrintable(u"ink %1 x %2"_s.arg(ink.width()).arg(ink.height())));
    QCOMPARE(ColumnInk(u"１"_s, face, rule),
             InkBounds(Drawn(ShapeRun(u"１"_s, RunFont{face, 60, false}), QPointF(150, 20), 2700,
                             QSize(240, 240))));
    QVERIFY(ColumnInk(u"１"_s, face, rule).height() > ColumnInk(u"１"_s, face, rule).width());
}

// The rule is the run's own: it governs the dashes it names in the run it is given to, and
// leaves no state behind for the next run.
void TestTextRender::dashRuleBelongsToItsRun()
{
    const QRect usual = ColumnInk(u"｜"_s, u"@ＭＳ 明朝"_s);
    QVERIFY(usual.width() > usual.height()); // the face's own form is a bar across the column
    const DashRule along{u"｜"_s, DashRule::AlongColumn};
    const DashRule across{u"－"_s, DashRule::AcrossColumn};
    const QRect alongInk = ColumnInk(u"｜"_s, u"@ＭＳ 明朝"_s, along);
    QVERIFY(alongInk.height() > alongInk.width());
    QCOMPARE(ColumnInk(u"｜"_s, u"@ＭＳ 明朝"_s, across), usual); // not a dash of that rule
    const QRect acrossInk = ColumnInk(u"－"_s, u"@ＭＳ 明朝"_s, across);
    QVERIFY(acrossInk.width() > acrossInk.height());
    QCOMPARE(ColumnInk(u"｜"_s, u"@ＭＳ 明朝"_s), usual);
}

void TestTextRender::clustersCoverTheText_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::newRow("column with vertical forms")
        << u"@ＭＳ 明朝"_s << u"物流センター（二―三）、「ぁ」〜"_s;
    QTest::newRow("beyond the BMP in a column") << u"@ＭＳ 明朝"_s << u"𠮷野家"_s;
    QTest::newRow("mark joining its letter") << u"@ＭＳ 明朝"_s << u"カ\u3099ス"_s;
    QTest::newRow("sideways letters in a column") << u"@ＭＳ 明朝"_s << u"山AB田"_s;
    QTest::newRow("horizontal row") << u"ＭＳ ゴシック"_s << u"〒100-0005"_s;
    QTest::newRow("right-to-left letters lying in a column")
        << u"@ＭＳ 明朝"_s << u"東\u05d0\u05d1京"_s;
    QTest::newRow("right-to-left row")
        << u"ＭＳ ゴシック"_s << u"東\u0627\u0644\u0639\u0631\u0628"_s;
    QTest::newRow("characters no face has")
        << u"@ＭＳ 明朝"_s << u"山\U00024025🇯🇵👍🏽"_s;
}

// Every glyph stands for a stretch of the text, and together the stretches are the text, each
// character once and in order: what the PDF's text layer is made from.
void TestTextRender::clustersCoverTheText()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    const ShapedRun run = ShapeRun(text, RunFont{face, 10, false});
    QCOMPARE(run.Text(), text);
    int next = 0;
    for (const GlyphSegment &segment : run.Segments()) {
        int glyph = 0;
        QVERIFY(!segment.clusters.empty());
        for (const GlyphCluster &cluster : segment.clusters) {
            QCOMPARE(cluster.firstGlyph, glyph);
            QVERIFY(cluster.glyphCount > 0);
            glyph += cluster.glyphCount;
        }
        // In the order they are seen: right-to-left text's last first.
        std::vector<GlyphCluster> inTextOrder = segment.clusters;
        std::sort(
            inTextOrder.begin(), inTextOrder.end(),
            [](const GlyphCluster &a, const GlyphCluster &b) { return a.textStart < b.textStart; });
        for (const GlyphCluster &cluster : inTextOrder) {
            QCOMPARE(cluster.textStart, next);
            QVERIFY(cluster.textLength > 0);
            next += cluster.textLength;
        }
        QCOMPARE(glyph, int(segment.glyphIds.size()));
        QCOMPARE(segment.positions.size(), segment.glyphIds.size());
    }
    QCOMPARE(next, int(text.size()));
}

void TestTextRender::missingCharactersTakeTheMark_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("drawnAs"); // the text whose glyphs the run draws
    QTest::newRow("kanji no face has, in a column")
        << u"@ＭＳ 明朝"_s << u"山田\U00024025太郎\U00024025"_s << QStringList{u"\U00024025"_s}
        << u"山田〓太郎〓"_s;
    QTest::newRow("emoji in a row")
        << u"ＭＳ ゴシック"_s << u"東🏠京📮"_s << QStringList{u"🏠"_s, u"📮"_s} << u"東〓京〓"_s;
    // A sequence is one character as the reader sees it: one mark.
    QTest::newRow("flag and skin tone in a column")
        << u"@ＭＳ 明朝"_s << u"🇯🇵👍🏽"_s << QStringList{u"🇯🇵"_s, u"👍🏽"_s}
        << u"〓〓"_s;
    // The face of 社 lacks the enclosing circle: 社 stays, the circle takes the mark.
    QTest::newRow("letter with a mark its face lacks")
        << u"@ＭＳ 明朝"_s << u"会社\u20dd"_s << QStringList{u"社\u20dd"_s} << u"会社〓"_s;
    const QString found = u"山田〓𠮷\u0301カ\u3099"_s;
    QTest::newRow("every character found") << u"@ＭＳ 明朝"_s << found << QStringList{} << found;
}

// A character no installed face has is set as the face's geta mark, its cluster still standing
// for the character.
void TestTextRender::missingCharactersTakeTheMark()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    QFETCH(QStringList, missing);
    QFETCH(QString, drawnAs);
    const RunFont font{face, 10, false};
    const ShapedRun run = ShapeRun(text, font);
    QCOMPARE(run.Text(), text);
    const auto glyphsOf = [](const ShapedRun &shaped) {
        QList<quint32> glyphs;
        for (const GlyphSegment &segment : shaped.Segments())
            glyphs += segment.glyphIds;
        return glyphs;
    };
    const ShapedRun drawn = ShapeRun(drawnAs, font);
    QCOMPARE(glyphsOf(run), glyphsOf(drawn));
    QVERIFY(!glyphsOf(run).contains(0u));
    QCOMPARE(run.Advance(), drawn.Advance());
    QCOMPARE(RunAdvance(text, font), run.Advance());
    // Each missing character's cluster ends in the mark.
    const quint32 mark = FirstGlyph(u"〓"_s, face);
    int marked = 0;
    for (const GlyphSegment &segment : run.Segments()) {
        for (const GlyphCluster &cluster : segment.clusters) {
            if (!missing.contains(text.mid(cluster.textStart, cluster.textLength)))
                continue;
            QCOMPARE(segment.glyphIds[cluster.firstGlyph + cluster.glyphCount - 1], mark);
            ++marked;
        }
    }
    QCOMPARE(marked, int(drawnAs.count(u'〓') - text.count(u'〓')));
}

// A batch sets the same texts again and again, and what was shaped once is kept. A run that
// comes back from there is the run shaped afresh: for its own face, dash rule and size, never
// one of another entry that shares its text, its face or its length.
void TestTextRender::runShapedBeforeComesBackAsShapedAfresh()
{
    struct Case
    {
        QString text;
        QString face;
        qreal em;
        bool bold;
        DashRule dash;
    };
    const DashRule along{u"ー－"_s, DashRule::AlongColumn};
    const DashRule across{u"ー－"_s, DashRule::AcrossColumn};
    // A missing character between dashes, and the two digits after them side by side or not.
    const QString pieced = u"二ー\U00024025ー12"_s;
    const DashRule paired{u"ー"_s, DashRule::AlongColumn, {{5, 2}}};
    const DashRule unpaired{u"ー"_s, DashRule::AlongColumn};
    const QList<Case> cases = {
        {pieced, u"@ＭＳ 明朝"_s, 10, false, paired},
        {pieced, u"@ＭＳ 明朝"_s, 10, false, unpaired},
        {u"物流倉庫"_s, u"@ＭＳ 明朝"_s, 10, false, along},
        {u"物流センター"_s, u"@ＭＳ 明朝"_s, 10, false, {}},
        {u"物流センター"_s, u"ＭＳ 明朝"_s, 10, false, {}},
        {u"物流センター"_s, u"@ＭＳ 明朝"_s, 14, true, {}},
        {u"物流センタ"_s, u"@ＭＳ 明朝"_s, 10, false, {}},
        {u"二ー三ー二"_s, u"@ＭＳ 明朝"_s, 10, false, along},
        {u"二ー三ー二"_s, u"@ＭＳ 明朝"_s, 10, false, across},
        {u"二ー三ー二"_s, u"@ＭＳ 明朝"_s, 10, false, {}},
        {u"－"_s, u"@ＭＳ 明朝"_s, 12, false, across},
        {u"－"_s, u"@ＭＳ 明朝"_s, 12, false, along},
        {u"山田"_s, u"@ＭＳ ゴシック"_s, 10, false, {}},
        {u"鈴木"_s, u"@ＭＳ ゴシック"_s, 10, false, {}},
        {u"𠮷野（株）"_s, u"@ＭＳ 明朝"_s, 11, false, {}},
        {u"ABC 12"_s, u"@ＭＳ 明朝"_s, 9, false, {}},
        {QString(), u"@ＭＳ 明朝"_s, 10, false, {}},
    };
    const auto shapeAll = [&](qreal scale) {
        QStringList described;
        for (const Case &c : cases) {
            const RunFont font{c.face, c.em * scale, c.bold};
            const ShapedRun run = ShapeRun(c.text, font, c.dash);
            // The length alone, as fitting asks for it, is the run's own, to the last bit.
            const qreal advance = RunAdvance(c.text, font, c.dash);
            described << Described(run) +
                             (advance == run.Advance() ? QString() : u" length %1"_s.arg(advance));
        }
        return described;
    };
    SetShapeStoreUsedForTest(false);
    const QStringList fresh = shapeAll(1);
    const QStringList freshLarger = shapeAll(1.75);
    QVERIFY2(!(fresh + freshLarger).join(u'\n').contains(u" length "_s),
             qPrintable((fresh + freshLarger).join(u'\n')));
    SetShapeStoreUsedForTest(true);
    // Twice over, so that the second pass finds every text kept, then at another size.
    QCOMPARE(shapeAll(1), fresh);
    QCOMPARE(shapeAll(1), fresh);
    QCOMPARE(shapeAll(1.75), freshLarger);
    // Between them, a long batch's worth of texts of one entry each, which the store makes
    // room for: the texts come back right whether they stayed or were shaped again.
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 1500; ++k)
            ShapeRun(u"東京都千代田区%1-%2"_s.arg(round).arg(k),
                     RunFont{u"@ＭＳ 明朝"_s, 10, false});
        QCOMPARE(shapeAll(1), fresh);
    }
    // The texts that share one do not share its glyphs.
    QVERIFY(fresh[0] != fresh[1]);
    QVERIFY(fresh[3] != fresh[4]);
    QVERIFY(fresh[7] != fresh[8]);
    QVERIFY(fresh[10] != fresh[11]);
    QVERIFY(fresh[12] != fresh[13]);
}

void TestTextRender::sideBySideInOneCell_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start"); // the stretch set side by side
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cells");     // the run's length along, in ems
    QTest::addColumn<bool>("narrowed"); // the face's digits are wider than half an em
    // IPA明朝 and IPAゴシック have half-width digits; IPAex明朝 has them as its half-width
    // forms; IPA P明朝's proportional digits have none and are narrowed.
    const std::pair<QString, bool> faces[] = {{u"@ＭＳ 明朝"_s, false},
                                              {u"@ＭＳ ゴシック"_s, false},
                                              {u"@IPAexMincho"_s, false},
                                              {u"@ＭＳ Ｐ明朝"_s, true}};
    for (const auto &[face, narrowed] : faces) {
        QTest::addRow("%s 東11東", qPrintable(face))
            << face << u"東11東"_s << 1 << 2 << 3 << narrowed;
        QTest::addRow("%s 20 first", qPrintable(face))
            << face << u"20号"_s << 0 << 2 << 2 << narrowed;
        QTest::addRow("%s 99 last", qPrintable(face))
            << face << u"第99"_s << 1 << 2 << 2 << narrowed;
    }
}

// A stretch set side by side is one cell of one em in the column: its glyphs upright (in the
// column's frame), level, one after the other across, the stretch centred on the column's centre
// line, one cluster standing for its text; the characters around it keep their cells.
void TestTextRender::sideBySideInOneCell()
{
    QFETCH(QString, face);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, cells);
    QFETCH(bool, narrowed);
    const qreal em = 10;
    DashRule rule;
    rule.sideBySide = {TextSpan{start, length}};
    const ShapedRun run = ShapeRun(text, RunFont{face, em, false}, rule);
    QVERIFY(qAbs(run.Advance() - cells * em) < 1e-6);
    QCOMPARE(RunAdvance(text, RunFont{face, em, false}, rule), run.Advance());
    const GlyphSegment *pair = nullptr;
    for (const GlyphSegment &segment : run.Segments()) {
        QVERIFY(segment.upright);
        if (segment.clusters.size() == 1 && segment.clusters.front().textStart == start &&
            segment.clusters.front().textLength == length)
            pair = &segment;
    }
    QVERIFY(pair);
    QCOMPARE(pair->glyphIds.size(), qsizetype(length));
    // Level, side by side across, the stretch's advance centred on the centre line (x = 0).
    const ShapingFont &font = ShapingFontFor(pair->family);
    const qreal unit = em / font.UnitsPerEm();
    const qreal scale = pair->acrossScale;
    qreal width = 0; // as narrowed
    for (qsizetype g = 0; g < pair->glyphIds.size(); ++g) {
        QVERIFY(qAbs(pair->positions[g].y() - pair->positions[0].y()) < 1e-6);
        QVERIFY(qAbs(pair->positions[g].x() - (pair->positions[0].x() + width)) < 1e-6);
        width += hb_font_get_glyph_h_advance(font.Font(), pair->glyphIds[g]) * unit * scale;
    }
    QVERIFY2(qAbs(pair->positions[0].x() + width / 2) < 1e-6,
             qPrintable(u"from %1, %2 wide"_s.arg(pair->positions[0].x()).arg(width)));
    // No wider than the cell: narrowed to it exactly when the face's digits are wider, left
    // as they are otherwise.
    QVERIFY(scale > 0 && scale <= 1);
    QVERIFY2(width <= em + 1e-6, qPrintable(u"%1 wide in a %2 cell"_s.arg(width).arg(em)));
    if (scale < 1)
        QVERIFY(qAbs(width - em) < 1e-6);
    QCOMPARE(scale < 1, narrowed);
    // Its em box centred along its cell: the baseline at the ascent below the cell's top.
    const qreal cellTop = start * em;
    const qreal baseline =
        cellTop + (em - (font.Ascent() + font.Descent()) * unit) / 2 + font.Ascent() * unit;
    QVERIFY(qAbs(pair->positions[0].y() - baseline) < 1e-6);

    // Without the rule the same digits lie on their side, a stretch of the run's own frame.
    const ShapedRun plain = ShapeRun(text, RunFont{face, em, false});
    bool sideways = false;
    for (const GlyphSegment &segment : plain.Segments())
        sideways = sideways || !segment.upright;
    QVERIFY(sideways);
    // A horizontal face ignores the stretches.
    const ShapedRun row = ShapeRun(text, RunFont{face.mid(1), em, false}, rule);
    QCOMPARE(row.Advance(), ShapeRun(text, RunFont{face.mid(1), em, false}).Advance());
}

void TestTextRender::eachAloneIsTheRunWithoutShapingIt()
{
    // Codes of digits, hyphens and letters have nothing between their characters for shaping
    // to change: set one by one they are the run, to the last bit, in each face and size asked
    // for one after the other, a character beyond the BMP and one from another face included.
    struct Case
    {
        QString text;
        QString face;
        qreal em;
        bool bold;
    };
    const QList<Case> cases = {
        {u"1000013 1-3-2-503"_s, u"IPAPMincho"_s, 2.1, false},
        {u"9100067 3-80-25J1-2"_s, u"IPAPMincho"_s, 2.1, false},
        {u"9100067 3-80-25J1-2"_s, u"IPAPGothic"_s, 2.1, false},
        {u"3170055 6-7-14-2"_s, u"IPAPMincho"_s, 3, true},
        {u"AB-12"_s, u"@ＭＳ 明朝"_s, 10, false},
        {u"𠮷1"_s, u"ＭＳ 明朝"_s, 10, false},
        {u"1000013 1-3-2-503"_s, u"IPAPMincho"_s, 2.1, false},
        {QString(), u"IPAPMincho"_s, 2.1, false},
    };
    for (const Case &c : cases) {
        const RunFont font{c.face, c.em, c.bold};
        QCOMPARE(Described(ShapeEachAlone(c.text, font)), Described(ShapeRun(c.text, font)));
    }
}

QTEST_MAIN(TestTextRender)
#include "tst_textrender.moc"

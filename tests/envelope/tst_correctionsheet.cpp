// The position-correction sheet read back from the PDF the "PDF" printer writes: every mark of
// both scales stands as far inside the paper's edge as its label says, the cross stands on the
// first postal digit, and a correction stored as the panel stores it moves the next print by
// exactly that much.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/correctionsheet.h"
#include "envelope/geometry.h"
#include "envelopebook.h"
#include "printedpage.h"
#include "tests/support/pdfink.h"

#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

constexpr double Dpi = 400;

void UseFeed(bool closed, float down = 0, float left = 0)
{
    PrintSettings settings = GetSettings();
    settings.FlapClosed = closed;
    settings.ShiftDown = down;
    settings.ShiftLeft = left;
    PutSettings(settings);
}

// The ink of the whole page as drawn, once, and the box of what lies in a region of it.
struct PageInk
{
    QImage mask;
    double dpi = Dpi;

    QRectF BoxIn(QRectF regionMm) const { return MaskInkBox(mask, regionMm, dpi); }
};

PageInk InkOf(const PrintedPage &page, double dpi = Dpi)
{
    return {PdfInkMask(page.path, QRectF(QPointF(0, 0), page.info.sizeMm), 0, dpi), dpi};
}

// One label as printed: its text, read in order down its column, and where it lies.
struct Label
{
    QString text;
    QRectF box;
};

// The labels among the characters inside `band`, a label being the characters that follow one
// another along x with less than `gap` between them and share their place across.
QList<Label> LabelsIn(const PrintedPage &page, QRectF band, bool alongX, double gap)
{
    QList<PdfChar> chars;
    for (const PdfChar &c : page.chars)
        if (band.contains(c.box.center()))
            chars << c;
    const auto key = [alongX](const PdfChar &c) {
        return alongX ? std::pair{c.box.center().y(), c.box.left()}
                      : std::pair{c.box.left(), c.box.center().y()};
    };
    std::sort(chars.begin(), chars.end(),
              [&](const PdfChar &a, const PdfChar &b) { return key(a) < key(b); });
    QList<Label> labels;
    for (const PdfChar &c : chars) {
        if (!labels.isEmpty()) {
            Label &last = labels.last();
            const bool sameColumn = alongX ? qAbs(last.box.center().y() - c.box.center().y()) < 0.5
                                           : qAbs(last.box.left() - c.box.left()) < gap;
            if (sameColumn && (!alongX || c.box.left() - last.box.right() < gap)) {
                last.text += c.text;
                last.box |= c.box;
                continue;
            }
        }
        labels << Label{c.text, c.box};
    }
    return labels;
}

// Both scales as every sheet has them: 21 labels from -5 to +5 along each edge, and each mark
// as far inside the paper's edge as its label says.
void VerifyScales(const PrintedPage &sheet, const PageInk &ink, double longMm, double shortMm)
{
    // x runs down the sheet from its top edge, y across it from its right edge. The top
    // scale's labels stand in columns a little below the edge, the right scale's in a row of
    // columns a little inside it, down the middle of the sheet.
    const QList<Label> top = LabelsIn(sheet, QRectF(5, 0, 8, shortMm), true, 0.6);
    const QList<Label> right = LabelsIn(sheet, QRectF(longMm / 2 - 62, 5, 124, 4), true, 0.6);
    for (const auto &[name, labels] : {std::pair{"top", top}, std::pair{"right", right}}) {
        QStringList texts;
        for (const Label &label : labels)
            texts << label.text;
        QCOMPARE(labels.size(), 21);
        QList<double> values;
        for (const Label &label : labels) {
            bool number = false;
            values << label.text.toDouble(&number);
            QVERIFY2(number,
                     qPrintable(u"%1 scale label "_s.arg(QLatin1String(name)) + label.text));
        }
        std::sort(values.begin(), values.end());
        for (qsizetype k = 0; k < values.size(); ++k)
            QCOMPARE(values[k], -5.0 + 0.5 * double(k));
    }

    for (const Label &label : top) {
        // The mark is the line between the edge and its label, across the label's column.
        const double v = label.text.toDouble();
        const QRectF mark = ink.BoxIn(QRectF(0, label.box.center().y() - 0.95, 5.4, 1.9));
        const QString what = u"top mark "_s + label.text;
        if (v < 0) {
            QVERIFY2(mark.isEmpty(), qPrintable(what + u" lies on the paper"_s));
            continue;
        }
        if (v == 0)
            continue; // half of it is past the edge
        QVERIFY2(!mark.isEmpty(), qPrintable(what + u" is missing"_s));
        QVERIFY2(qAbs(mark.center().x() - v) < 0.06,
                 qPrintable(what + u" at %1 mm"_s.arg(mark.center().x())));
        QVERIFY2(mark.height() > 1.5 && mark.width() < 0.3, qPrintable(what + u" is no line"_s));
    }
    for (const Label &label : right) {
        const double v = label.text.toDouble();
        const QRectF mark = ink.BoxIn(QRectF(label.box.left() - 0.5, 0, 3, 5.4));
        const QString what = u"right mark "_s + label.text;
        if (v < 0) {
            QVERIFY2(mark.isEmpty(), qPrintable(what + u" lies on the paper"_s));
            continue;
        }
        if (v == 0)
            continue;
        QVERIFY2(!mark.isEmpty(), qPrintable(what + u" is missing"_s));
        QVERIFY2(qAbs(mark.center().y() - v) < 0.06,
                 qPrintable(what + u" at %1 mm"_s.arg(mark.center().y())));
        QVERIFY2(mark.width() > 1.5 && mark.height() < 0.3, qPrintable(what + u" is no line"_s));
    }
}

} // namespace

class CorrectionSheetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void marksStandWhereTheirLabelsSay_data();
    void marksStandWhereTheirLabelsSay();
    void cardSheetHasTheScales_data();
    void cardSheetHasTheScales();
    void cardFramesStandAtJapanPostsNumbers_data();
    void cardFramesStandAtJapanPostsNumbers();
    void correctionMovesThePrint_data();
    void correctionMovesThePrint();
};

void CorrectionSheetTest::initTestCase()
{
    QVERIFY(LoadEnvelopeBook());
    NormaliseBook();
}

void CorrectionSheetTest::cleanup()
{
    UseFeed(false);
}

void CorrectionSheetTest::marksStandWhereTheirLabelsSay_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("longMm"); // the sheet as fed
    QTest::addColumn<double>("shortMm");
    QTest::addColumn<float>("storedDown"); // a correction already stored, which the sheet ignores
    QTest::addColumn<float>("storedLeft");
    QTest::newRow("長形４号 opened") << 0.0f << false << 223.0 << 90.0 << 0.0f << 0.0f;
    QTest::newRow("長形４号 closed") << 0.0f << true << 205.0 << 90.0 << 0.0f << 0.0f;
    QTest::newRow("長形３号 opened, corrected") << 1.0f << false << 260.0 << 120.0 << 2.5f << -1.5f;
    QTest::newRow("角形４号 closed") << 2.0f << true << 267.0 << 197.0 << 0.0f << 0.0f;
    QTest::newRow("角形２号 opened") << 3.0f << false << 370.0 << 240.0 << 0.0f << 0.0f;
}

void CorrectionSheetTest::marksStandWhereTheirLabelsSay()
{
    QFETCH(float, size);
    QFETCH(bool, closed);
    QFETCH(double, longMm);
    QFETCH(double, shortMm);
    QFETCH(float, storedDown);
    QFETCH(float, storedLeft);
    UseLayout(size);
    UseFeed(closed, storedDown, storedLeft);
    const PrintedPage sheet = PrintAndRead([] { PrintCorrectionSheet(); });
    QVERIFY2(sheet.ok, qPrintable(sheet.problem));
    QVERIFY2(sheet.WrongLandscapeSize(QSizeF(longMm, shortMm)).isEmpty(),
             qPrintable(sheet.WrongLandscapeSize(QSizeF(longMm, shortMm))));
    const PageInk ink = InkOf(sheet);
    QVERIFY(!ink.mask.isNull());

    VerifyScales(sheet, ink, longMm, shortMm);
    if (QTest::currentTestFailed())
        return;

    // The cross stands where the addressee side, printed uncorrected on this feed, puts the
    // middle of the first postal digit.
    UseFeed(closed);
    const PrintedPage front = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(front.ok, qPrintable(front.problem));
    const std::optional<PostalDigitPlace> place = FirstPostalDigit(size);
    QVERIFY(place.has_value());
    const float up = AddresseeSheet(size, closed)->upMm;
    const QString digit = BookEntry(1)->PostalCode.left(1);
    const QPointF corner(place->down - up, place->fromRight);
    const PdfChar *printed = front.CharNear(digit, corner);
    QVERIFY(printed);
    QVERIFY(CellCornerDistance(*printed, corner) < 0.2);
    const QPointF centre = printed->box.center();
    const QRectF cross = ink.BoxIn(QRectF(centre - QPointF(2.2, 2.2), QSizeF(4.4, 4.4)));
    QVERIFY2(!cross.isEmpty(), "no cross");
    QVERIFY2(qAbs(cross.width() - 4) < 0.1 && qAbs(cross.height() - 4) < 0.1,
             qPrintable(u"cross %1 × %2 mm"_s.arg(cross.width()).arg(cross.height())));
    QVERIFY2((cross.center() - centre).manhattanLength() < 0.3,
             qPrintable(u"cross at (%1, %2), digit at (%3, %4)"_s.arg(cross.center().x())
                            .arg(cross.center().y())
                            .arg(centre.x())
                            .arg(centre.y())));
}

void CorrectionSheetTest::cardSheetHasTheScales_data()
{
    QTest::addColumn<float>("storedDown"); // a correction already stored, which the sheet ignores
    QTest::addColumn<float>("storedLeft");
    QTest::newRow("uncorrected") << 0.0f << 0.0f;
    QTest::newRow("corrected") << 2.5f << -1.5f;
}

void CorrectionSheetTest::cardSheetHasTheScales()
{
    QFETCH(float, storedDown);
    QFETCH(float, storedLeft);
    UseLayout(PostcardSize);
    UseFeed(false, storedDown, storedLeft);
    QVERIFY(HasCorrectionSheet(PostcardSize));
    const PrintedPage sheet = PrintAndRead([] { PrintCorrectionSheet(); });
    QVERIFY2(sheet.ok, qPrintable(sheet.problem));
    QVERIFY2(sheet.WrongLandscapeSize(QSizeF(148, 100)).isEmpty(),
             qPrintable(sheet.WrongLandscapeSize(QSizeF(148, 100))));
    const PageInk ink = InkOf(sheet);
    QVERIFY(!ink.mask.isNull());
    VerifyScales(sheet, ink, 148, 100);
    if (QTest::currentTestFailed())
        return;

    // Every word stands on the card, none on the frames, whose lines reach 0.5 mm past them.
    const QRectF card(0, 0, 148, 100);
    const QRectF frames(12.0 - 0.5, 8.0 - 0.5, 8.0 + 1.0, 55.7 - 8.0 + 1.0);
    QString text;
    for (const PdfChar &c : sheet.chars) {
        text += c.text;
        QVERIFY2(card.contains(c.box), qPrintable(DescribeChar(c, c.box.topLeft())));
        QVERIFY2(!frames.intersects(c.box), qPrintable(DescribeChar(c, c.box.topLeft())));
    }
    QVERIFY2(text.contains(u"印刷位置の確認用紙"_s), qPrintable(text));
    QVERIFY2(text.contains(u"光に透かす"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"封筒"_s), qPrintable(text));
}

void CorrectionSheetTest::cardFramesStandAtJapanPostsNumbers_data()
{
    // Japan Post's frames: 12.0 to 20.0 mm from the top; across, measured from the right edge.
    QTest::addColumn<double>("nearMm");
    QTest::addColumn<double>("farMm");
    QTest::addColumn<bool>("heavy");
    QTest::addColumn<double>("hyphenToMm"); // the next frame's far edge when a hyphen comes first
    QTest::newRow("1st") << 50.0 << 55.7 << true << 0.0;
    QTest::newRow("2nd") << 43.0 << 48.7 << true << 0.0;
    QTest::newRow("3rd, then the hyphen") << 36.0 << 41.7 << true << 34.1;
    QTest::newRow("4th") << 28.4 << 34.1 << false << 0.0;
    QTest::newRow("5th") << 21.6 << 27.3 << false << 0.0;
    QTest::newRow("6th") << 14.8 << 20.5 << false << 0.0;
    QTest::newRow("7th") << 8.0 << 13.7 << false << 0.0;
}

void CorrectionSheetTest::cardFramesStandAtJapanPostsNumbers()
{
    QFETCH(double, nearMm);
    QFETCH(double, farMm);
    QFETCH(bool, heavy);
    QFETCH(double, hyphenToMm);
    UseLayout(PostcardSize);
    UseFeed(false, 1.5f, -2.0f); // the sheet is printed without it
    const PrintedPage sheet = PrintAndRead([] { PrintCorrectionSheet(); });
    QVERIFY2(sheet.ok, qPrintable(sheet.problem));
    const PageInk ink = InkOf(sheet, 600);
    QVERIFY(!ink.mask.isNull());

    // x runs down the card, y across it from its right edge. Each edge is read on a strip that
    // crosses it away from the corners and the hyphen, reaching into the frame and out into the
    // paper between the frames, short of the next frame's line.
    constexpr double top = 12.0;
    constexpr double bottom = 20.0;
    const double across = (nearMm + farMm) / 2;
    const double minWidth = heavy ? 0.35 : 0.15;
    const double maxWidth = heavy ? 0.65 : 0.35;
    const QRectF topLine = ink.BoxIn(QRectF(top - 1, across - 0.5, 3, 1));
    const QRectF bottomLine = ink.BoxIn(QRectF(bottom - 2, across - 0.5, 3, 1));
    const QRectF nearLine = ink.BoxIn(QRectF(13, nearMm - 0.7, 1, 2.7));
    const QRectF farLine = ink.BoxIn(QRectF(13, farMm - 2, 1, 2.7));
    struct Edge
    {
        const char *name;
        QRectF line;
        double insideFound; // the line's side towards the frame's inside
        double thickness;
        double published;
    };
    for (const Edge &edge :
         {Edge{"top", topLine, topLine.right(), topLine.width(), top},
          Edge{"bottom", bottomLine, bottomLine.left(), bottomLine.width(), bottom},
          Edge{"near", nearLine, nearLine.bottom(), nearLine.height(), nearMm},
          Edge{"far", farLine, farLine.top(), farLine.height(), farMm}}) {
        const QString what = u"%1 edge"_s.arg(QLatin1String(edge.name));
        QVERIFY2(!edge.line.isEmpty(), qPrintable(what + u" is missing"_s));
        QVERIFY2(qAbs(edge.insideFound - edge.published) < 0.1,
                 qPrintable(what + u" inside at %1 mm"_s.arg(edge.insideFound)));
        QVERIFY2(edge.thickness > minWidth && edge.thickness < maxWidth,
                 qPrintable(what + u" %1 mm thick"_s.arg(edge.thickness)));
    }
    if (QTest::currentTestFailed())
        return;

    // Nothing inside the frame, and the outline closed at every corner: there the two lines
    // fill a square as wide as they are.
    const QRectF inside(top, nearMm, bottom - top, farMm - nearMm);
    QVERIFY(ink.BoxIn(inside.adjusted(0.1, 0.1, -0.1, -0.1)).isEmpty());
    const double width = topLine.width();
    for (const QPointF corner :
         {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
        const QPointF out(corner.x() == top ? -0.7 : 0.7, corner.y() == nearMm ? -0.7 : 0.7);
        const QRectF square = ink.BoxIn(QRectF(corner, corner + out).normalized());
        const QString what = u"corner (%1, %2)"_s.arg(corner.x()).arg(corner.y());
        QVERIFY2(!square.isEmpty(), qPrintable(what + u" is open"_s));
        QVERIFY2(qAbs(square.width() - width) < 0.1 && qAbs(square.height() - width) < 0.1,
                 qPrintable(what + u" %1 × %2 mm"_s.arg(square.width()).arg(square.height())));
    }

    // The hyphen: a heavy line halfway down the frames, alone in the paper between the two.
    if (hyphenToMm > 0) {
        const QRectF gap(top, hyphenToMm + 0.3, bottom - top, nearMm - 0.55 - hyphenToMm - 0.3);
        const QRectF hyphen = ink.BoxIn(gap);
        QVERIFY2(!hyphen.isEmpty(), "no hyphen");
        QVERIFY2(qAbs(hyphen.center().x() - (top + bottom) / 2) < 0.1,
                 qPrintable(u"hyphen at %1 mm"_s.arg(hyphen.center().x())));
        QVERIFY2(hyphen.width() > 0.35 && hyphen.width() < 0.65,
                 qPrintable(u"hyphen %1 mm thick"_s.arg(hyphen.width())));
        QVERIFY2(hyphen.height() > 0.3 && hyphen.top() > gap.top() &&
                     hyphen.bottom() < gap.bottom(),
                 qPrintable(u"hyphen from %1 to %2 mm"_s.arg(hyphen.top()).arg(hyphen.bottom())));
    }
}

void CorrectionSheetTest::correctionMovesThePrint_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("down"); // as typed into 下へ and 左へ
    QTest::addColumn<QString>("left");
    QTest::newRow("長形３号 opened") << 1.0f << false << u"1.5"_s << u"-2"_s;
    QTest::newRow("長形４号 closed") << 0.0f << true << u"-3.0"_s << u"0.5"_s;
    QTest::newRow("角形４号 closed") << 2.0f << true << u"0.5"_s << u"-0.5"_s;
    QTest::newRow("角形２号 opened") << 3.0f << false << u"4.5"_s << u"5"_s;
    QTest::newRow("はがき") << 4.0f << false << u"2"_s << u"-1.5"_s;
}

void CorrectionSheetTest::correctionMovesThePrint()
{
    QFETCH(float, size);
    QFETCH(bool, closed);
    QFETCH(QString, down);
    QFETCH(QString, left);
    UseLayout(size);
    UseFeed(closed);
    const PrintedPage before = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(before.ok, qPrintable(before.problem));
    // Stored as the panel stores what is typed into it.
    UseFeed(closed, down.toFloat(), left.toFloat());
    const PrintedPage after = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(after.ok, qPrintable(after.problem));

    // Every character, the postal code's among them, moved by the correction and by nothing
    // else: down the envelope by 下へ, across towards its left edge by 左へ.
    const QPointF moved(down.toDouble(), left.toDouble());
    QVERIFY(before.chars.size() > 10);
    QCOMPARE(after.chars.size(), before.chars.size());
    for (qsizetype k = 0; k < before.chars.size(); ++k) {
        const PdfChar &was = before.chars[k];
        const PdfChar &is = after.chars[k];
        QCOMPARE(is.text, was.text);
        const QPointF by = is.origin - was.origin;
        QVERIFY2(qAbs(by.x() - moved.x()) < 0.01 && qAbs(by.y() - moved.y()) < 0.01,
                 qPrintable(u"%1 moved by (%2, %3) mm"_s.arg(is.text).arg(by.x()).arg(by.y())));
    }
}

QTEST_MAIN(CorrectionSheetTest)
#include "tst_correctionsheet.moc"

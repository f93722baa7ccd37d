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

    QRectF BoxIn(QRectF regionMm) const { return MaskInkBox(mask, regionMm, Dpi); }
};

PageInk InkOf(const PrintedPage &page)
{
    return {PdfInkMask(page.path, QRectF(QPointF(0, 0), page.info.sizeMm), 0, Dpi)};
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

} // namespace

class CorrectionSheetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void marksStandWhereTheirLabelsSay_data();
    void marksStandWhereTheirLabelsSay();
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

    // x runs down the sheet from its top edge, y across it from its right edge. The top
    // scale's labels stand in columns a little below the edge, the right scale's in a row of
    // columns a little inside it, down the middle of the sheet.
    const QList<Label> top = LabelsIn(sheet, QRectF(5, 0, 8, shortMm), true, 0.6);
    const QList<Label> right = LabelsIn(sheet, QRectF(20, 5, longMm - 40, 4), true, 0.6);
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

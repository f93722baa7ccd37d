// The size table, the twips of the page and the preview's font height.
#include "envelope/geometry.h"

#include <QTest>

using namespace Module1;

// Pins the arithmetic that envelope layout rests on: half-to-even rounding, the exact-match size
// table, the conversion of millimetres to whole twips, the sheet and page of either feed, and the
// preview's font height. Qt Test calls each _data slot first and then runs the slot of the same
// name once per row, so a case is added by adding a row. The tests share no state and can run in
// any order. The sheet test takes its expected twips from EnvelopeTwips, so a wrong conversion
// shows up in the tests with literal twips, not there.
class GeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void roundHalfEven_data();
    void roundHalfEven();
    void envelopeBySize_data();
    void envelopeBySize();
    void sheetsOfBothFeeds_data();
    void sheetsOfBothFeeds();
    void pageTwipsFromCaptions_data();
    void pageTwipsFromCaptions();
    void envelopeTwipsHalves_data();
    void envelopeTwipsHalves();
    void previewFontHeight_data();
    void previewFontHeight();
};

void GeometryTest::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.5 down to 0") << 0.5 << 0.0;
    QTest::newRow("1.5 up to 2") << 1.5 << 2.0;
    // This row tells half-to-even from the usual half-up: 2.5 lies midway between 2 and 3 and goes
    // to the even 2, where half-up would give 3. The 1.5 row alone passes under either rule.
    QTest::newRow("2.5 down to 2") << 2.5 << 2.0;
    QTest::newRow("20.5 down to 20") << 20.5 << 20.0;
    QTest::newRow("21.5 up to 22") << 21.5 << 22.0;
    // The preview's d = w + 1.5: w 10.5 gives 12, w 11.0 gives 12, w 12.0 gives 14.
    QTest::newRow("d of w 10.5") << 12.0 << 12.0;
    QTest::newRow("d of w 11.0") << 12.5 << 12.0;
    QTest::newRow("d of w 12.0") << 13.5 << 14.0;
    QTest::newRow("below half") << 7.49 << 7.0;
    QTest::newRow("above half") << 7.51 << 8.0;
    QTest::newRow("-1.5 to -2") << -1.5 << -2.0;
    QTest::newRow("-2.5 to -2") << -2.5 << -2.0;
    // A result of negative zero passes too, since -0.0 equals 0.0; the sign of a zero is not
    // checked.
    QTest::newRow("-0.4 to 0") << -0.4 << 0.0;
    QTest::newRow("whole stays") << 3.0 << 3.0;
}

void GeometryTest::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(value), expected);
}

void GeometryTest::envelopeBySize_data()
{
    // QTest checks the type of each value streamed into a row against its column, so the sizes
    // need their f suffix; a plain 1.0 is a double and would be refused.
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("index"); // -1: no row
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("box");
    QTest::newRow("長形４号") << 0.0f << 0 << 12644 << 5103 << QRect(4700, 700, 2550, 5810);
    QTest::newRow("長形３号") << 1.0f << 1 << 14742 << 6804 << QRect(4700, 700, 3400, 6660);
    QTest::newRow("角形４号") << 2.0f << 2 << 17010 << 11170 << QRect(4700, 700, 5585, 7570);
    QTest::newRow("角形２号") << 3.0f << 3 << 20979 << 13608 << QRect(4700, 700, 6800, 9400);
    QTest::newRow("1.5 matches nothing") << 1.5f << -1 << 0 << 0 << QRect();
    QTest::newRow("はがき") << 4.0f << 4 << 8392 << 5670 << QRect(4700, 700, 2835, 4196);
    QTest::newRow("5 matches nothing") << 5.0f << -1 << 0 << 0 << QRect();
    QTest::newRow("-1 matches nothing") << -1.0f << -1 << 0 << 0 << QRect();
    // The largest float below 1. The lookup has to compare exactly, with no tolerance and no
    // rounding to the nearest size, or this would find 長形３号.
    QTest::newRow("nearly 1 is not 1") << 0.99999994f << -1 << 0 << 0 << QRect();
}

void GeometryTest::envelopeBySize()
{
    QFETCH(float, size);
    QFETCH(int, index);
    QFETCH(int, height);
    QFETCH(int, width);
    QFETCH(QRect, box);
    const EnvelopeGeometry *row = EnvelopeBySize(size);
    // A size without a row has to give a null pointer, and the test ends here because the checks
    // below read through it.
    if (index < 0) {
        QCOMPARE(row, nullptr);
        return;
    }
    QVERIFY(row);
    QCOMPARE(row->index, index);
    QCOMPARE(row->pageHeight, height);
    QCOMPARE(row->pageWidth, width);
    QCOMPARE(QRect(row->boxLeft, row->boxTop, row->boxWidth, row->boxHeight), box);
}

void GeometryTest::sheetsOfBothFeeds_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("sender");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("longMm");
    QTest::addColumn<double>("shortMm");
    // How far the print moves up the sheet: the flap's length when fed closed, 0 when opened. For
    // 長形４号 that is 223 - 205 = 18 mm.
    QTest::addColumn<float>("upMm");
    // The faces are the envelopes' sizes as drivers list them; the flap is the difference.
    QTest::newRow("長形４号 opened") << 0.0f << false << false << 223.0 << 90.0 << 0.0f;
    QTest::newRow("長形４号 closed") << 0.0f << false << true << 205.0 << 90.0 << 18.0f;
    QTest::newRow("長形３号 opened") << 1.0f << false << false << 260.0 << 120.0 << 0.0f;
    QTest::newRow("長形３号 closed") << 1.0f << false << true << 235.0 << 120.0 << 25.0f;
    QTest::newRow("角形４号 opened") << 2.0f << false << false << 300.0 << 197.0 << 0.0f;
    QTest::newRow("角形４号 closed") << 2.0f << false << true << 267.0 << 197.0 << 33.0f;
    QTest::newRow("角形２号 opened") << 3.0f << false << false << 370.0 << 240.0 << 0.0f;
    QTest::newRow("角形２号 closed") << 3.0f << false << true << 332.0 << 240.0 << 38.0f;
    // A postcard has no flap: the same card whichever way the feed is set.
    QTest::newRow("はがき opened") << 4.0f << false << false << 148.0 << 100.0 << 0.0f;
    QTest::newRow("はがき closed") << 4.0f << false << true << 148.0 << 100.0 << 0.0f;
    // The sender side of 長形４号 goes on a sheet 120 mm across, not the 90 mm of its addressee side,
    // so the short side can't be read from the size table's width here.
    QTest::newRow("長形４号 sender closed") << 0.0f << true << true << 205.0 << 120.0 << 18.0f;
    QTest::newRow("長形３号 sender closed") << 1.0f << true << true << 235.0 << 120.0 << 25.0f;
    QTest::newRow("長形３号 sender opened") << 1.0f << true << false << 260.0 << 120.0 << 0.0f;
}

// One routine gives the sheet of either feed, and the page the paper check asks for with the
// other feed beside it.
void GeometryTest::sheetsOfBothFeeds()
{
    QFETCH(float, size);
    QFETCH(bool, sender);
    QFETCH(bool, closed);
    QFETCH(double, longMm);
    QFETCH(double, shortMm);
    QFETCH(float, upMm);
    const std::optional<EnvelopeSheet> sheet =
        sender ? SenderSheet(size, closed) : AddresseeSheet(size, closed);
    // QVERIFY returns from the test when it fails, so the empty optional is never dereferenced
    // below.
    QVERIFY(sheet);
    QCOMPARE(sheet->heightTwips, EnvelopeTwips(longMm));
    QCOMPARE(sheet->widthTwips, EnvelopeTwips(shortMm));
    QCOMPARE(sheet->upMm, upMm);
    const std::optional<EnvelopePage> page =
        sender ? SenderPage(size, closed) : AddresseePage(size, closed);
    QVERIFY(page);
    QCOMPARE(page->flapClosed, closed);
    QVERIFY(qAbs(page->uprightMm.height() - longMm) < 0.1);
    QVERIFY(qAbs(page->uprightMm.width() - shortMm) < 0.1);
    // The other feed differs by the flap alone.
    const double flap = EnvelopeBySize(size)->flapMm;
    // A closed page names the longer opened sheet as its other feed, and an opened page the
    // shorter closed one: 長形３号 closed gives 235 + 25 = 260 mm, opened 260 - 25 = 235 mm. A
    // postcard's flap is 0, so both feeds come out at 148 mm.
    QVERIFY(qAbs(page->otherFeedMm.height() - (closed ? longMm + flap : longMm - flap)) < 0.1);
    QCOMPARE(page->otherFeedMm.width(), page->uprightMm.width());
    // 角形 envelopes have no sender side, fed either way.
    QVERIFY(!SenderSheet(2, closed) && !SenderPage(3, closed));
}

void GeometryTest::pageTwipsFromCaptions_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<double>("longMm");
    QTest::addColumn<double>("shortMm");
    QTest::newRow("長形４号(223×90mm)") << 0.0f << 223.0 << 90.0;
    QTest::newRow("長形３号(260×120mm)") << 1.0f << 260.0 << 120.0;
    QTest::newRow("角形４号(300×197mm)") << 2.0f << 300.0 << 197.0;
    QTest::newRow("角形２号(370×240mm)") << 3.0f << 370.0 << 240.0;
}

// The page extents of the table are the captions' millimetres made whole twips.
void GeometryTest::pageTwipsFromCaptions()
{
    QFETCH(float, size);
    QFETCH(double, longMm);
    QFETCH(double, shortMm);
    const EnvelopeGeometry *row = EnvelopeBySize(size);
    QVERIFY(row);
    // Ties the table's literal twips to the conversion, so changing one without the other fails:
    // 223 mm is 12644.1 and becomes 12644, 197 mm is 11169.9 and becomes 11170.
    QCOMPARE(EnvelopeTwips(longMm), row->pageHeight);
    QCOMPARE(EnvelopeTwips(shortMm), row->pageWidth);
}

void GeometryTest::envelopeTwipsHalves_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("twips");
    QTest::newRow("223 mm = 12644.1") << 223.0 << 12644;
    QTest::newRow("197 mm = 11169.9") << 197.0 << 11170;
    // At 56.7 twips to the millimetre, 5 mm is 283.5 and 15 mm is 850.5. Both are exact halves and
    // go opposite ways to the even neighbour, so neither half-up nor truncation passes both rows.
    QTest::newRow("5 mm = 283.5 up to even") << 5.0 << 284;
    QTest::newRow("15 mm = 850.5 down to even") << 15.0 << 850;
    QTest::newRow("0 mm") << 0.0 << 0;
}

void GeometryTest::envelopeTwipsHalves()
{
    QFETCH(double, mm);
    QFETCH(int, twips);
    QCOMPARE(EnvelopeTwips(mm), twips);
}

void GeometryTest::previewFontHeight_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<float>("twipsPerPixel");
    QTest::addColumn<int>("height");
    QTest::newRow("7 pt at 15") << 7 << 15.0f << -9;
    QTest::newRow("9 pt at 15") << 9 << 15.0f << -12;
    QTest::newRow("10 pt at 15") << 10 << 15.0f << -13;
    QTest::newRow("12 pt at 15") << 12 << 15.0f << -16;
    QTest::newRow("16 pt at 15 truncates 21.3") << 16 << 15.0f << -21;
    QTest::newRow("17 pt at 15 truncates 22.7") << 17 << 15.0f << -22;
    QTest::newRow("9 pt at 12") << 9 << 12.0f << -15;
    // The twips per pixel are rounded half to even before dividing: 14.5 becomes 14 and 200 / 14 =
    // 14.3 truncates to 14. Rounded up to 15 it would give 13.
    QTest::newRow("14.5 is used as 14") << 10 << 14.5f << -14;
    QTest::newRow("15.5 is used as 16") << 10 << 15.5f << -12;
    QTest::newRow("14.6 is used as 15") << 10 << 14.6f << -13;
    QTest::newRow("0 pt") << 0 << 15.0f << 0;
    // Beyond 1638 points a 16-bit product would wrap to the wrong sign.
    QTest::newRow("2000 pt does not wrap") << 2000 << 15.0f << -2666;
    // 1440 / 4000 DPI: the divisor rounds to 0 and is kept at one pixel.
    QTest::newRow("divisor below one pixel") << 10 << 0.36f << -200;
}

void GeometryTest::previewFontHeight()
{
    QFETCH(int, points);
    QFETCH(float, twipsPerPixel);
    QFETCH(int, height);
    // The expected height is minus the points times 20, divided by the rounded twips per pixel and
    // cut toward zero: 17 pt at 15 is 340 / 15 = 22.7, giving -22. The points are narrowed to 16
    // bits for the call, so a row's value must itself stay within 32767.
    QCOMPARE(PreviewFontHeight(std::int16_t(points), twipsPerPixel), height);
}

// Plain arithmetic needs no window or font, so the test runs without a GUI application or a
// display.
QTEST_GUILESS_MAIN(GeometryTest)
#include "tst_geometry.moc"

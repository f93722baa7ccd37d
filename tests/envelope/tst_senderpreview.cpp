// The sender side in the preview box: the paper's layout at half scale, the running X of the
// columns and the postal row.
#include "data/addressbook.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/gdi.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "previewink.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

class SenderPreviewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void runningX_data();
    void runningX();
    void columnsDoNotOverlap_data();
    void columnsDoNotOverlap();
    void postalLine_data();
    void postalLine();
    void kakugataHidesBox_data();
    void kakugataHidesBox();
    void outOfTableSizeUsesBareBases();
    void fontsAreNotLeaked();

private:
    PictureBox *box = nullptr;
};

void SenderPreviewTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    box = new PictureBox;
}

void SenderPreviewTest::cleanupTestCase()
{
    delete box;
    Screen.SetTwipsPerPixelForTest(0);
}

namespace {

// The paper's sender layout (see the print test), which the preview draws at half scale: the
// bases, the page's width across, and the flap above the fold where the box begins.
constexpr double PaperXBase = 147, PaperYBase = 100, PaperWidth = 120;

double Flap(float size)
{
    return size == 0 ? 223 - 205 : 260 - 235;
}

// Where a paper position lands in the box: half of it, across from the page's left edge and
// down from the fold.
double BoxX(double paperY)
{
    return (PaperWidth - paperY) / 2;
}

double BoxY(double paperX, float size)
{
    return (paperX - Flap(size)) / 2;
}

} // namespace

void SenderPreviewTest::runningX_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<double>("lastStep"); // paper Y of Address1 below the base
    const QRect chou4(313, 47, 170, 387), chou3(313, 47, 227, 444);
    // The paper's steps: 0, 5, 10, 17, 22 with every column present.
    QTest::newRow("長形３号 all present") << 1.0f << 1 << chou3 << 22.0;
    QTest::newRow("長形４号 all present") << 0.0f << 1 << chou4 << 22.0;
    // 0, 5, 10, 17: no Address2, so Address1 steps 7.
    QTest::newRow("no second address line") << 1.0f << 2 << chou3 << 17.0;
    // 0, 7.
    QTest::newRow("name and first address line") << 0.0f << 4 << chou4 << 7.0;
    QTest::newRow("blank columns of spaces") << 1.0f << 5 << chou3 << 7.0;
}

// The columns are the paper's at half scale: they start where the paper's X base lands and
// follow one another rightwards from the name; the rightmost ink is Address1's right edge, so it
// shows the sum of the halved steps.
void SenderPreviewTest::runningX()
{
    QFETCH(float, size);
    QFETCH(int, entry);
    QFETCH(QRect, pixels);
    QFETCH(double, lastStep);
    UseLayout(size, 5, 5, u"@IPAexGothic"_s); // the correction is not applied to the preview
    QVERIFY(LoadEnvelopeBook());
    PreviewSender(*box, entry);
    QCOMPARE(box->geometry(), pixels);
    QVERIFY(!box->isHidden());

    const double pixel = MmPerImagePixel(*box);
    const double top = BoxY(PaperXBase, size);
    const Ink columns = InkOf(*box, QRectF(0, top - 0.5, 200, 200));
    QVERIFY(columns.any);
    const double lastX = BoxX(PaperYBase - lastStep);
    const double margin = PointsToMm(6) / 10 + pixel; // see the addressee preview's test
    QVERIFY2(columns.mm.right() <= lastX + pixel && columns.mm.right() >= lastX - margin,
             qPrintable(u"right edge %1 mm, not %2"_s.arg(columns.mm.right()).arg(lastX)));
    QVERIFY2(columns.mm.top() >= top - pixel &&
                 columns.mm.top() <= top + PointsToMm(8) / 10 + pixel,
             qPrintable(u"top %1 mm, not %2"_s.arg(columns.mm.top()).arg(top)));
    // The name, 8 points (half of 16) with its right edge at the halved base, is furthest left.
    const double nameEm = PointsToMm(8);
    const double nameX = BoxX(PaperYBase);
    QVERIFY2(columns.mm.left() >= nameX - nameEm - pixel &&
                 columns.mm.left() <= nameX - nameEm * 0.8,
             qPrintable(u"left edge %1 mm"_s.arg(columns.mm.left())));
}

// Neighbouring columns have gaps, as on paper: every column is a separate stretch of ink across.
void SenderPreviewTest::columnsDoNotOverlap_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("columns");
    QTest::newRow("長形３号 five columns") << 1.0f << 1 << 5;
    QTest::newRow("長形４号 five columns") << 0.0f << 1 << 5;
    QTest::newRow("長形３号 four columns") << 1.0f << 2 << 4;
}

void SenderPreviewTest::columnsDoNotOverlap()
{
    QFETCH(float, size);
    QFETCH(int, entry);
    QFETCH(int, columns);
    UseLayout(size, 0, 0, u"@ＭＳ 明朝"_s);
    QVERIFY(LoadEnvelopeBook());
    PreviewSender(*box, entry);
    const QImage image = box->Image();
    const double pixel = MmPerImagePixel(*box);
    const int top = int(BoxY(PaperXBase, size) / pixel);
    int stretches = 0;
    bool inked = false;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = top; y < image.height() && !any; ++y)
            any = qGray(image.pixel(x, y)) < 192;
        if (any && !inked)
            ++stretches;
        inked = any;
    }
    QCOMPARE(stretches, columns);
}

void SenderPreviewTest::postalLine_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("seven digits") << u"１３５２４６８"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("eight characters") << u"１２３‐４５６７"_s;
}

// The paper's row at half scale: "〒", digits 1 to 3, "－", digits 4 to 7, each where its paper
// cell lands (its right end at the halved Y, its top at the halved X) in "ＭＳ 明朝" at 4.5
// points, lying flat: exactly what the box's own Print draws there.
void SenderPreviewTest::postalLine()
{
    QFETCH(QString, code);
    UseLayout(1, 0, 0, u"@IPAexGothic"_s);
    AddressRecord r;
    r.PostalCode = code;
    StoreAddressBook({r});
    // A box nothing has drawn on yet, still in its first scale.
    PictureBox fresh;
    PictureBox *box = &fresh;
    QCOMPARE(box->ScaleMode, 1);
    PreviewSender(*box, 1);
    QCOMPARE(box->FontName, u"ＭＳ 明朝"_s);
    QCOMPARE(box->FontSize, 4.5f);

    PictureBox reference;
    reference.setGeometry(box->geometry());
    reference.SetEmptyPicture();
    reference.ScaleMode = 6;
    reference.FontName = u"ＭＳ 明朝"_s;
    reference.FontSize = 4.5f;
    const QList<std::pair<QString, double>> row = {
        {u"〒"_s, 2},          {code.mid(0, 1), 0},   {code.mid(1, 1), -2},
        {code.mid(2, 1), -4},  {u"－"_s, -7},         {code.mid(3, 1), -10},
        {code.mid(4, 1), -12}, {code.mid(5, 1), -14}, {code.mid(6, 1), -16},
    };
    for (const auto &[text, dy] : row) {
        reference.CurrentX = float(BoxX(PaperYBase + dy) - reference.TextWidth(text));
        reference.CurrentY = float(BoxY(PaperXBase - 5, 1));
        reference.Print(text);
    }
    QCOMPARE(box->Image(), reference.Image());

    // The dash lies along the row.
    const double dashRight = BoxX(PaperYBase - 7);
    const double em = PointsToMm(4.5);
    const Ink dash = InkOf(
        *box, QRectF(dashRight - em, BoxY(PaperXBase - 5, 1), em, em).adjusted(0.1, 0, -0.1, 0));
    QVERIFY(dash.any);
    QVERIFY(dash.mm.width() > 2 * dash.mm.height());
}

void SenderPreviewTest::kakugataHidesBox_data()
{
    QTest::addColumn<float>("size");
    QTest::newRow("角形４号") << 2.0f;
    QTest::newRow("角形２号") << 3.0f;
}

void SenderPreviewTest::kakugataHidesBox()
{
    QFETCH(float, size);
    UseLayout(1);
    QVERIFY(LoadEnvelopeBook());
    PreviewSender(*box, 1);
    const QImage image = box->Image();
    UseLayout(size);
    AddressRecord raw;
    raw.Address1 = u"12"_s;
    StoreAddressBook({raw});
    PreviewSender(*box, 1);
    QVERIFY(box->isHidden());
    QCOMPARE(BookEntry(1)->Address1, u"12"_s); // not normalised: nothing is drawn
    QCOMPARE(box->Image(), image);
    box->show();
}

// A hand-edited 0.5: the box is neither moved nor cleared and the bases are 0, so the name
// column would stand left of the box; what was drawn before stays.
void SenderPreviewTest::outOfTableSizeUsesBareBases()
{
    UseLayout(1);
    QVERIFY(LoadEnvelopeBook());
    PreviewSender(*box, 1);
    const QRect geometry = box->geometry();
    const QRectF below(0, BoxY(PaperXBase, 1) - 0.5, 200, 200);
    const Ink before = InkOf(*box, below);
    UseLayout(0.5f);
    PreviewSender(*box, 1);
    QCOMPARE(box->geometry(), geometry);
    QVERIFY(!box->isHidden());
    QCOMPARE(InkOf(*box, below).mm, before.mm);
    // Address1 at X 11 (the halved steps from 0) and Y 0 now reaches the top of the box.
    QVERIFY(InkOf(*box, QRectF(0, 0, 200, 3)).any);
}

void SenderPreviewTest::fontsAreNotLeaked()
{
    const int before = LiveFontCount();
    QVERIFY(LoadEnvelopeBook());
    for (float size : {0.0f, 1.0f}) {
        UseLayout(size);
        for (std::int32_t n = 1; n <= BookCount(); ++n)
            PreviewSender(*box, n);
    }
    QCOMPARE(LiveFontCount(), before);
    QCOMPARE(box->SelectedFont(), box->OwnFontHandle());
}

QTEST_MAIN(SenderPreviewTest)
#include "tst_senderpreview.moc"

// The sender side in the preview box: the running X of the columns and the postal line.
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

void SenderPreviewTest::runningX_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<double>("lastX"); // X of Address1, the column furthest right
    const QRect chou4(313, 47, 170, 387), chou3(313, 47, 227, 444);
    // 8, 10, 12, 15, 17 with every column present.
    QTest::newRow("長形３号 all present") << 1.0f << 1 << chou3 << 17.0;
    QTest::newRow("長形４号 all present") << 0.0f << 1 << chou4 << 17.0;
    // 8, 10, 12, 15: no Address2, so Address1 steps 3.
    QTest::newRow("no second address line") << 1.0f << 2 << chou3 << 15.0;
    // 8, 11.
    QTest::newRow("name and first address line") << 0.0f << 4 << chou4 << 11.0;
    QTest::newRow("blank columns of spaces") << 1.0f << 5 << chou3 << 11.0;
}

// The columns start at Y 60 and follow one another rightwards from the name at X 8; the
// rightmost ink is Address1's right edge, so it shows the sum of the steps taken.
void SenderPreviewTest::runningX()
{
    QFETCH(float, size);
    QFETCH(int, entry);
    QFETCH(QRect, pixels);
    QFETCH(double, lastX);
    UseLayout(size, 5, 5, u"@IPAexGothic"_s); // the correction is not applied to the preview
    QVERIFY(LoadEnvelopeBook());
    PreviewSender(*box, entry);
    QCOMPARE(box->geometry(), pixels);
    QVERIFY(!box->isHidden());

    const double pixel = MmPerImagePixel(*box);
    const Ink columns = InkOf(*box, QRectF(0, 59, 200, 200));
    QVERIFY(columns.any);
    const double margin = PointsToMm(8) / 10 + pixel; // see the addressee preview's test
    QVERIFY2(columns.mm.right() <= lastX + pixel && columns.mm.right() >= lastX - margin,
             qPrintable(u"right edge %1 mm"_s.arg(columns.mm.right())));
    QVERIFY(columns.mm.top() >= 60 - pixel && columns.mm.top() <= 60 + PointsToMm(10) / 10 + pixel);
    // The name, 10 points at X 8, is the column furthest left.
    const double nameEm = PointsToMm(10);
    QVERIFY2(columns.mm.left() >= 8 - nameEm - pixel && columns.mm.left() <= 8 - nameEm * 0.8,
             qPrintable(u"left edge %1 mm"_s.arg(columns.mm.left())));
}

void SenderPreviewTest::postalLine_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("seven digits") << u"１３５２４６８"_s << u"〒１３５-２４６８"_s;
    QTest::newRow("empty") << QString() << u"〒-"_s;
    QTest::newRow("eight characters") << u"１２３‐４５６７"_s << u"〒１２３-‐４５６"_s;
}

// "〒", digits 1 to 3, a half-width "-", digits 4 to 7, in "ＭＳ 明朝" at 4 points, at X 4 and
// Y 57: exactly what the box's own Print draws there.
void SenderPreviewTest::postalLine()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    UseLayout(1, 0, 0, u"@IPAexGothic"_s);
    AddressRecord r;
    r.PostalCode = code;
    StoreAddressBook({r});
    PreviewSender(*box, 1);
    QCOMPARE(box->FontName, u"ＭＳ 明朝"_s);
    QCOMPARE(box->FontSize, 4.0f);

    PictureBox reference;
    reference.setGeometry(box->geometry());
    reference.SetEmptyPicture();
    reference.ScaleMode = 6;
    reference.CurrentX = 4;
    reference.CurrentY = 57;
    reference.FontName = u"ＭＳ 明朝"_s;
    reference.FontSize = 4;
    reference.Print(line);
    QCOMPARE(box->Image(), reference.Image());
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
    const Ink before = InkOf(*box, QRectF(0, 59, 200, 200));
    UseLayout(0.5f);
    PreviewSender(*box, 1);
    QCOMPARE(box->geometry(), geometry);
    QVERIFY(!box->isHidden());
    QCOMPARE(InkOf(*box, QRectF(0, 59, 200, 200)).mm, before.mm);
    // Address1 at X 9 and Y 0 now reaches the top of the box.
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

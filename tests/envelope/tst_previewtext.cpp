// PreviewText on the box: a column turned to run downwards, in a GDI font made and freed per
// call, and the box's own font in force again afterwards.
#include "envelope/geometry.h"
#include "platform/gdi.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "previewink.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

class PreviewTextTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void column_data();
    void column();
    void boldIsHeavier();
    void unencodableFaceFallsBackToOwnFont();

private:
    PictureBox *box = nullptr;
};

namespace {

int InkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

} // namespace

void PreviewTextTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    box = new PictureBox;
    box->setGeometry(0, 0, 400, 400);
}

void PreviewTextTest::cleanupTestCase()
{
    delete box;
    Screen.SetTwipsPerPixelForTest(0);
}

void PreviewTextTest::init()
{
    box->SetEmptyPicture();
}

void PreviewTextTest::column_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<float>("X");
    QTest::addColumn<float>("Y");
    QTest::newRow("9 pt") << 9 << 40.0f << 10.0f;
    QTest::newRow("16 pt") << 16 << 60.5f << 20.0f;
    QTest::newRow("17 pt") << 17 << 30.8f << 5.0f;
}

// Three ideographs run down from Y with the column's right edge at X; the column is as thick
// as the em asked for (PreviewFontHeight pixels), and the box is in millimetres afterwards.
void PreviewTextTest::column()
{
    QFETCH(int, points);
    QFETCH(float, X);
    QFETCH(float, Y);
    const int before = LiveFontCount();
    const HGDIOBJ own = box->SelectedFont();
    box->ScaleMode = 1;
    PreviewText(*box, std::int16_t(points), u"@ＭＳ 明朝"_s, false, Y, X, u"東京都"_s);
    QCOMPARE(box->ScaleMode, 6);
    QCOMPARE(LiveFontCount(), before);
    QCOMPARE(box->SelectedFont(), own);

    const Ink ink = InkOf(*box);
    const double pixel = MmPerImagePixel(*box);
    const double em = -PreviewFontHeight(std::int16_t(points), 15) * pixel;
    const double margin = em / 10 + pixel;
    QVERIFY(ink.any);
    QVERIFY2(ink.mm.right() <= X + pixel && ink.mm.right() >= X - margin,
             qPrintable(u"right %1"_s.arg(ink.mm.right())));
    QVERIFY2(ink.mm.top() >= Y - pixel && ink.mm.top() <= Y + margin,
             qPrintable(u"top %1"_s.arg(ink.mm.top())));
    QVERIFY2(ink.mm.width() <= em + pixel && ink.mm.width() >= 0.75 * em,
             qPrintable(u"width %1, em %2"_s.arg(ink.mm.width()).arg(em)));
    QVERIFY(ink.mm.height() > 2.5 * em && ink.mm.height() <= 3 * em + pixel);
}

void PreviewTextTest::boldIsHeavier()
{
    PreviewText(*box, 16, u"@ＭＳ 明朝"_s, false, 10, 40, u"山田"_s);
    const int regular = InkPixels(box->Image());
    box->SetEmptyPicture();
    PreviewText(*box, 16, u"@ＭＳ 明朝"_s, true, 10, 40, u"山田"_s);
    const int bold = InkPixels(box->Image());
    QVERIFY2(bold > regular * 11 / 10, qPrintable(u"%1 against %2"_s.arg(bold).arg(regular)));
}

// A face name that code page 932 cannot hold asks for no font: the text comes out in the box's
// own (horizontal) font, and nothing is leaked.
void PreviewTextTest::unencodableFaceFallsBackToOwnFont()
{
    const int before = LiveFontCount();
    PreviewText(*box, 12, u"@Face 😀"_s, false, 10, 40, u"東京都"_s);
    QCOMPARE(LiveFontCount(), before);
    QCOMPARE(box->SelectedFont(), box->OwnFontHandle());
    const Ink ink = InkOf(*box);
    QVERIFY(ink.any);
    QVERIFY(ink.mm.width() > ink.mm.height()); // horizontal
}

QTEST_MAIN(PreviewTextTest)
#include "tst_previewtext.moc"

#include "platform/files/ansi.h"
#include "platform/gdi.h"
#include "platform/picturebox.h"
#include "platform/screen.h"

#include <QApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double PixelsPerMillimetre = 1440.0 / 25.4 / 15.0;

// Ink measured in logical pixels of the box, whatever the device pixel ratio.
QRectF InkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                bounds |= QRect(x, y, 1, 1);
    const qreal ratio = image.devicePixelRatio();
    return QRectF(bounds.x() / ratio, bounds.y() / ratio, bounds.width() / ratio,
                  bounds.height() / ratio);
}

// What the preview does for one column of text.
void PreviewColumn(PictureBox &box, int height, const QString &face, float x, float y,
                   const QString &text)
{
    const QByteArray name = UnicodeToAnsi(face).value_or(QByteArray());
    const HFONT font =
        CreateFontA(height, 0, 2700, 2700, 0, 0, 0, 0, 1, 0, 0, 0, 0, name.constData());
    const HGDIOBJ kept = SelectObject(box.hDC(), font);
    box.ScaleMode = 6;
    box.CurrentX = x;
    box.CurrentY = y;
    box.Print(text);
    DeleteObject(SelectObject(box.hDC(), kept));
}

struct Box
{
    Box()
    {
        Screen.SetTwipsPerPixelForTest(15);
        box.setPalette(QPalette(Qt::black, Qt::white)); // text black on white
        box.Move(0, 0, 3000, 6000);                     // 200 x 400 pixels
    }
    ~Box() { Screen.SetTwipsPerPixelForTest(0); }
    PictureBox box;
};

} // namespace

class TestPictureBox : public QObject
{
    Q_OBJECT
private slots:
    void imageFollowsTheBoxAndTheScreen();
    void previewColumnRunsDownLeftOfItsPosition_data();
    void previewColumnRunsDownLeftOfItsPosition();
    void faceWithoutAtLiesOnItsSide();
    void ownFontDrawsHorizontallyFromTheTopLeft();
    void textWidthInScaleUnits_data();
    void textWidthInScaleUnits();
    void clearing();
    void resizingKeepsWhatFits();
    void noFontMeansTheOwnFont();
};

void TestPictureBox::imageFollowsTheBoxAndTheScreen()
{
    Box b;
    const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    QCOMPARE(b.box.size(), QSize(200, 400));
    const QImage image = b.box.Image();
    QCOMPARE(image.devicePixelRatio(), ratio);
    QCOMPARE(image.size(), QSize(200, 400) * ratio);
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
}

void TestPictureBox::previewColumnRunsDownLeftOfItsPosition_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("face");
    QTest::newRow("9 pt") << -12 << u"@ＭＳ 明朝"_s;
    QTest::newRow("17 pt") << -22 << u"@ＭＳ 明朝"_s;
    QTest::newRow("Gothic") << -16 << u"@ＭＳ ゴシック"_s;
}

void TestPictureBox::previewColumnRunsDownLeftOfItsPosition()
{
    QFETCH(int, height);
    QFETCH(QString, face);
    Box b;
    const int fontsBefore = LiveFontCount();
    PreviewColumn(b.box, height, face, 40, 10, u"山田太郎"_s);
    QCOMPARE(LiveFontCount(), fontsBefore);
    const QRectF ink = InkBounds(b.box.Image());
    const QPointF anchor(40 * PixelsPerMillimetre, 10 * PixelsPerMillimetre);
    const qreal em = -height;
    // Within one em left of the position (give or take the pixel that antialiasing touches):
    // the column's right edge is X.
    QVERIFY2(ink.right() <= anchor.x() + 1 && ink.left() >= anchor.x() - em - 1,
             qPrintable(u"%1..%2 for %3"_s.arg(ink.left()).arg(ink.right()).arg(anchor.x())));
    // 山's ink starts just below the column's top; four ems further down it ends.
    QVERIFY2(ink.top() >= anchor.y() && ink.top() <= anchor.y() + em * 0.2,
             qPrintable(u"%1 for %2"_s.arg(ink.top()).arg(anchor.y())));
    QVERIFY(ink.bottom() > anchor.y() + 3.5 * em && ink.bottom() <= anchor.y() + 4 * em + 1);
    // The column is centred in its cell.
    QVERIFY(qAbs(ink.center().x() - (anchor.x() - em / 2)) < em * 0.15);
    // Print moved to the next line and back to the left edge.
    QCOMPARE(b.box.CurrentX, 0.0f);
    QVERIFY(b.box.CurrentY > 10.0f);
}

void TestPictureBox::faceWithoutAtLiesOnItsSide()
{
    Box b;
    PreviewColumn(b.box, -30, u"ＭＳ 明朝"_s, 40, 10, u"一"_s);
    const QRectF ink = InkBounds(b.box.Image());
    const QPointF anchor(40 * PixelsPerMillimetre, 10 * PixelsPerMillimetre);
    // Turned a quarter turn clockwise: the one stroke stands tall and thin, left of X.
    QVERIFY(ink.height() > 4 * ink.width());
    QVERIFY(ink.right() <= anchor.x() + 1 && ink.left() >= anchor.x() - 31);
    QVERIFY(ink.top() >= anchor.y());
}

void TestPictureBox::ownFontDrawsHorizontallyFromTheTopLeft()
{
    Box b;
    QCOMPARE(b.box.FontName, u"ＭＳ 明朝"_s);
    QCOMPARE(b.box.FontSize, 9.0f);
    b.box.FontSize = 18; // thin Mincho strokes of 9 pt are hardly ink at one pixel per pixel
    b.box.ScaleMode = 3;
    b.box.CurrentX = 20;
    b.box.CurrentY = 30;
    b.box.Print(u"一二"_s);
    const QRectF ink = InkBounds(b.box.Image());
    const qreal em = 18 * 20 / 15.0; // 18 pt at 15 twips per pixel
    QVERIFY(ink.left() >= 20 && ink.left() < 20 + em * 0.2);
    QVERIFY(ink.top() >= 30 && ink.bottom() <= 30 + em);
    QVERIFY(ink.width() > 2 * ink.height());
    QVERIFY(ink.right() <= 20 + 2 * em);
    QCOMPARE(b.box.CurrentX, 0.0f);
    QCOMPARE(b.box.CurrentY, float(30 + em)); // one line of the own font
}

void TestPictureBox::textWidthInScaleUnits_data()
{
    QTest::addColumn<int>("scaleMode");
    QTest::addColumn<float>("width");
    // Two full-width characters of 9 pt are 360 twips, 24 pixels at 15 twips per pixel.
    QTest::newRow("twips") << 1 << 360.0f;
    QTest::newRow("pixels") << 3 << 24.0f;
    QTest::newRow("millimetres") << 6 << float(360 / (1440.0 / 25.4));
}

void TestPictureBox::textWidthInScaleUnits()
{
    QFETCH(int, scaleMode);
    QFETCH(float, width);
    Box b;
    b.box.ScaleMode = scaleMode;
    QVERIFY(qAbs(b.box.TextWidth(u"山田"_s) - width) < width * 1e-4f);
    QCOMPARE(b.box.TextWidth(QString()), 0.0f);
    b.box.FontSize = 18;
    QVERIFY(qAbs(b.box.TextWidth(u"山田"_s) - 2 * width) < width * 2e-4f);
}

void TestPictureBox::clearing()
{
    Box b;
    PreviewColumn(b.box, -12, u"@ＭＳ 明朝"_s, 40, 10, u"山"_s);
    QVERIFY(!InkBounds(b.box.Image()).isEmpty());
    b.box.SetEmptyPicture();
    QVERIFY(InkBounds(b.box.Image()).isEmpty());
    QVERIFY(b.box.CurrentY > 10.0f); // an empty picture leaves the position alone

    PreviewColumn(b.box, -12, u"@ＭＳ 明朝"_s, 40, 10, u"山"_s);
    b.box.Cls();
    QVERIFY(InkBounds(b.box.Image()).isEmpty());
    QCOMPARE(b.box.CurrentX, 0.0f);
    QCOMPARE(b.box.CurrentY, 0.0f);
}

void TestPictureBox::resizingKeepsWhatFits()
{
    Box b;
    b.box.ScaleMode = 3;
    b.box.Print(u"山"_s);                                        // top-left corner
    PreviewColumn(b.box, -12, u"@ＭＳ 明朝"_s, 50, 90, u"山"_s); // far corner
    b.box.Move(0, 0, 1500, 1500);                                // 100 x 100 pixels
    QCOMPARE(b.box.Image().size(), QSize(100, 100) * b.box.Image().devicePixelRatio());
    b.box.Move(0, 0, 3000, 6000);
    const QRectF ink = InkBounds(b.box.Image());
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.right() < 100 && ink.bottom() < 100); // the far column was cut off for good
}

void TestPictureBox::noFontMeansTheOwnFont()
{
    // A face name that is not code page 932 makes no font; the box's own font draws instead.
    Box b;
    const HFONT none = CreateFontA(-30, 0, 2700, 2700, 0, 0, 0, 0, 1, 0, 0, 0, 0, "\x82");
    QCOMPARE(none, HFONT(0));
    const HGDIOBJ kept = SelectObject(b.box.hDC(), none);
    QCOMPARE(kept, HGDIOBJ(0));
    b.box.FontSize = 18;
    b.box.ScaleMode = 3;
    b.box.CurrentX = 10;
    b.box.CurrentY = 10;
    b.box.Print(u"一二"_s);
    QCOMPARE(SelectObject(b.box.hDC(), kept), HGDIOBJ(0));
    const QRectF ink = InkBounds(b.box.Image());
    QVERIFY(ink.width() > 2 * ink.height()); // horizontal, in the own 18 pt
    QVERIFY(ink.width() < 48.5 && ink.width() > 30);
}

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"

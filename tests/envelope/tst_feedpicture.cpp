// The feeding picture: the top of the page where the feed puts it, the flap with it, the side.
#include "envelope/feedpicture.h"
#include "envelope/geometry.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

// The first row, from the top, with the red of the page's top edge in the column at `x`
// (right of the arrow in the middle; its word stands left of it); -1 when there is none.
int RedRow(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
            return y;
    }
    return -1;
}

} // namespace

class FeedPictureTest : public QObject
{
    Q_OBJECT
private slots:
    void topEdgeFollowsTheFeed_data();
    void topEdgeFollowsTheFeed();
    void wordsNameTheFeedAndTheManual();
};

void FeedPictureTest::topEdgeFollowsTheFeed_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<double>("faceMm");
    QTest::addColumn<double>("flapMm");
    QTest::newRow("長形４号") << 0.0f << 205.0 << 18.0;
    QTest::newRow("長形３号") << 1.0f << 235.0 << 25.0;
    QTest::newRow("角形４号") << 2.0f << 267.0 << 33.0;
    QTest::newRow("角形２号") << 3.0f << 332.0 << 38.0;
}

// Opened, the top of the page is the flap's edge; closed, it is the fold, a flap's length
// lower on the same envelope drawn at the same scale.
void FeedPictureTest::topEdgeFollowsTheFeed()
{
    QFETCH(float, size);
    QFETCH(double, faceMm);
    QFETCH(double, flapMm);
    const QImage opened = FeedPicture(size, false, false, 400);
    const QImage closed = FeedPicture(size, true, false, 400);
    QCOMPARE(opened.height(), 400);
    QCOMPARE(closed.size(), opened.size());
    QVERIFY(opened != closed);
    QVERIFY(FeedPicture(size, false, true, 400) != opened); // the side facing the print
    const int x = opened.width() / 2 + opened.width() / 8;
    const int openTop = RedRow(opened, x);
    const int closedTop = RedRow(closed, x);
    QVERIFY2(openTop > 0 && closedTop > openTop,
             qPrintable(u"%1 %2"_s.arg(openTop).arg(closedTop)));
    // The flap at the envelope's scale: the whole envelope drawn so takes at least seven
    // tenths of the picture's height, and no more than all of it.
    const double drawnPerMm = (closedTop - openTop) / flapMm;
    QVERIFY2(drawnPerMm * (faceMm + flapMm) > 280 && drawnPerMm * (faceMm + flapMm) < 400,
             qPrintable(QString::number(drawnPerMm)));
}

void FeedPictureTest::wordsNameTheFeedAndTheManual()
{
    QVERIFY(FeedAdvice(true, false).contains(u"折り目"_s));
    QVERIFY(FeedAdvice(false, false).contains(u"ふたの先"_s));
    QVERIFY(FeedAdvice(false, true).contains(u"差出人"_s));
    QVERIFY(FeedAdvice(true, true).contains(u"プリンターの説明書"_s));
}

QTEST_MAIN(FeedPictureTest)
#include "tst_feedpicture.moc"

#include "platform/type/outlinegrow.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTest>
#include <cmath>

namespace {

constexpr double R = 10;

GlyphOutline Polygon(const QList<QPointF> &points)
{
    GlyphOutline outline;
    for (const QPointF &p : points)
        outline.points.push_back({p.x(), p.y(), true});
    outline.contourEnds.push_back(uint16_t(points.size() - 1));
    return outline;
}

QRectF Bounds(const GlyphOutline &outline, std::size_t first, std::size_t last)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (std::size_t i = first; i <= last; ++i) {
        x0 = std::min(x0, outline.points[i].x);
        y0 = std::min(y0, outline.points[i].y);
        x1 = std::max(x1, outline.points[i].x);
        y1 = std::max(y1, outline.points[i].y);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

bool Near(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
           std::abs(a.right() - b.right()) <= tolerance &&
           std::abs(a.bottom() - b.bottom()) <= tolerance;
}

QString Describe(const QRectF &r)
{
    return QStringLiteral("%1,%2 .. %3,%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom());
}

} // namespace

class TestOutlineGrow : public QObject
{
    Q_OBJECT
private slots:
    void polygonGrowsByTheRadius_data();
    void polygonGrowsByTheRadius();
    void holeShrinksByTheRadius();
    void curveGrowsAlongItsNormals();
    void degenerateContoursStay();
};

void TestOutlineGrow::polygonGrowsByTheRadius_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRectF>("grown");
    // A corner cut square touches the round join's arc where the corner's bisector crosses it
    // and lies outside the arc elsewhere, by up to r (1 / cos(a / 4) - 1) for a turn a.
    QTest::addColumn<double>("tolerance");
    // TrueType's outer contours run clockwise (y up); PostScript's the other way.
    const QList<QPointF> square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    QTest::newRow("square, clockwise")
        << square << 1 << QRectF(QPointF(-R, -R), QPointF(100 + R, 100 + R)) << 1e-6;
    QTest::newRow("square, anticlockwise")
        << QList<QPointF>(square.rbegin(), square.rend()) << -1
        << QRectF(QPointF(-R, -R), QPointF(100 + R, 100 + R)) << 1e-6;
    // A sharp point (20 degrees at the top, as a serif's) reaches r beyond the point as a round
    // pen does, not r / sin(10 degrees) as edges met there would; so do the base's corners.
    const double half = 100 * std::tan(10 * M_PI / 180);
    QTest::newRow("sharp point") << QList<QPointF>{{-half, 0}, {0, 100}, {half, 0}} << 1
                                 << QRectF(QPointF(-half - R, -R), QPointF(half + R, 100 + R))
                                 << 0.1 * R;
    // An L: its inner corner is where the moved edges meet, inside the box.
    QTest::newRow("L shape") << QList<QPointF>{{0, 0},   {0, 100},  {30, 100},
                                               {30, 30}, {100, 30}, {100, 0}}
                             << 1 << QRectF(QPointF(-R, -R), QPointF(100 + R, 100 + R)) << 1e-6;
}

void TestOutlineGrow::polygonGrowsByTheRadius()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(int, orientation);
    QFETCH(QRectF, grown);
    QFETCH(double, tolerance);
    GlyphOutline outline = Polygon(points);
    GrowOutline(outline, R, orientation);
    QCOMPARE(outline.contourEnds.size(), std::size_t(1));
    QCOMPARE(std::size_t(outline.contourEnds.back()), outline.points.size() - 1);
    const QRectF box = Bounds(outline, 0, outline.points.size() - 1);
    QVERIFY2(Near(box, grown, tolerance), qPrintable(Describe(box)));
    // Every point is at least r from the first outline's inside: nothing stayed where it was.
    for (const GlyphPoint &p : outline.points) {
        double nearest = 1e9;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPointF a = points[i], b = points[(i + 1) % points.size()];
            const QPointF ab = b - a, ap = QPointF(p.x, p.y) - a;
            const double t =
                std::clamp(QPointF::dotProduct(ap, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
            const QPointF d = ap - t * ab;
            nearest = std::min(nearest, std::hypot(d.x(), d.y()));
        }
        QVERIFY2(nearest > R - 1e-6, qPrintable(QStringLiteral("%1,%2").arg(p.x).arg(p.y)));
    }
}

void TestOutlineGrow::holeShrinksByTheRadius()
{
    // A box with a square hole, the hole running the other way round as in any TrueType glyph.
    GlyphOutline outline;
    for (const auto &[x, y] : {std::pair{0, 0}, {0, 100}, {100, 100}, {100, 0}})
        outline.points.push_back({double(x), double(y), true});
    outline.contourEnds.push_back(3);
    for (const auto &[x, y] : {std::pair{30, 30}, {70, 30}, {70, 70}, {30, 70}})
        outline.points.push_back({double(x), double(y), true});
    outline.contourEnds.push_back(7);
    GrowOutline(outline, R, 1);
    QCOMPARE(outline.contourEnds.size(), std::size_t(2));
    const std::size_t holeStart = outline.contourEnds[0] + 1;
    QVERIFY(Near(Bounds(outline, 0, holeStart - 1), QRectF(QPointF(-R, -R), QPointF(110, 110))));
    // The hole's corners are inner corners: they keep one point each, moved diagonally in.
    QCOMPARE(outline.points.size() - holeStart, std::size_t(4));
    const QRectF hole = Bounds(outline, holeStart, outline.points.size() - 1);
    QVERIFY2(Near(hole, QRectF(QPointF(30 + R, 30 + R), QPointF(70 - R, 70 - R))),
             qPrintable(Describe(hole)));
}

void TestOutlineGrow::curveGrowsAlongItsNormals()
{
    // A round dot of radius 50 as TrueType draws one: on-curve points at the four extremes,
    // off-curve corners of the square between them; it becomes a dot of radius 50 + r.
    GlyphOutline outline;
    const std::pair<double, double> points[] = {{-50, 0}, {-50, 50}, {0, 50},  {50, 50},
                                                {50, 0},  {50, -50}, {0, -50}, {-50, -50}};
    for (int i = 0; i < 8; ++i)
        outline.points.push_back({points[i].first, points[i].second, i % 2 == 0});
    outline.contourEnds.push_back(7);
    GrowOutline(outline, R, 1);
    QCOMPARE(outline.points.size(), std::size_t(8)); // smooth: nothing cut
    for (std::size_t i = 0; i < 8; ++i) {
        const GlyphPoint &p = outline.points[i];
        QCOMPARE(p.onCurve, i % 2 == 0);
        if (i % 2 == 0) // out along the radius
            QVERIFY(std::abs(std::hypot(p.x, p.y) - (50 + R)) < 1e-6);
        else // the corner of the grown square
            QVERIFY(std::abs(std::abs(p.x) - (50 + R)) < 1e-6 &&
                    std::abs(std::abs(p.y) - (50 + R)) < 1e-6);
    }
}

void TestOutlineGrow::degenerateContoursStay()
{
    // A contour of two points has no inside; a point repeated is not a corner of its own.
    GlyphOutline outline;
    outline.points = {{0, 0, true},   {10, 0, true},    {0, 0, true},  {0, 100, true},
                      {0, 100, true}, {100, 100, true}, {100, 0, true}};
    outline.contourEnds = {1, 6};
    GrowOutline(outline, R, 1);
    QCOMPARE(outline.points[0].x, 0.0);
    QCOMPARE(outline.points[1].x, 10.0);
    QCOMPARE(outline.contourEnds[0], uint16_t(1));
    for (const GlyphPoint &p : outline.points)
        QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
    const QRectF box = Bounds(outline, 2, outline.points.size() - 1);
    QVERIFY2(Near(box, QRectF(QPointF(-R, -R), QPointF(100 + R, 100 + R))),
             qPrintable(Describe(box)));
}

QTEST_MAIN(TestOutlineGrow)
#include "tst_outlinegrow.moc"

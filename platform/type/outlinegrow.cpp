#include "platform/type/outlinegrow.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vector
{
    double x = 0, y = 0;
};

Vector Unit(Vector v, double &length)
{
    length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0 ? Vector{v.x / length, v.y / length} : Vector{};
}

// An outer corner that turns by more than this (its cosine below it: 25 degrees) is cut
// square: met there, the moved edges would reach out more than 2% beyond the round join.
const double SquareCutBelow = std::cos(25 * 3.14159265358979 / 180);

} // namespace

void GrowOutline(GlyphOutline &outline, double r, int orientation)
{
    GlyphOutline grown;
    grown.points.reserve(outline.points.size() + outline.points.size() / 4);
    std::size_t first = 0;
    for (const uint16_t end : outline.contourEnds) {
        const std::size_t last = end, count = last - first + 1;
        for (std::size_t i = first; i <= last && count >= 3; ++i) {
            const GlyphPoint &p = outline.points[i];
            // The nearest points elsewhere before and after it along the contour.
            std::size_t before = i, after = i;
            for (std::size_t step = 0; step < count; ++step) {
                before = before == first ? last : before - 1;
                if (outline.points[before].x != p.x || outline.points[before].y != p.y)
                    break;
            }
            for (std::size_t step = 0; step < count; ++step) {
                after = after == last ? first : after + 1;
                if (outline.points[after].x != p.x || outline.points[after].y != p.y)
                    break;
            }
            double lengthIn = 0, lengthOut = 0;
            const Vector in =
                Unit({p.x - outline.points[before].x, p.y - outline.points[before].y}, lengthIn);
            const Vector out =
                Unit({outline.points[after].x - p.x, outline.points[after].y - p.y}, lengthOut);
            // Outward normals of the edges coming in and going out.
            const Vector normalIn{-in.y * orientation, in.x * orientation};
            const Vector normalOut{-out.y * orientation, out.x * orientation};
            const double dot = in.x * out.x + in.y * out.y;
            const double turn = (in.x * out.y - in.y * out.x) * orientation; // < 0: outer corner
            if (lengthIn == 0 || lengthOut == 0) {
                grown.points.push_back(p);
                continue;
            }
            if (p.onCurve && turn < 0 && dot < SquareCutBelow) {
                // r tan(a / 4) for the turn a, from its cosine by the half-angle formulas.
                const double cosHalf = std::sqrt((1 + dot) / 2), sinHalf = std::sqrt((1 - dot) / 2);
                const double cut = r * (1 - cosHalf) / sinHalf;
                grown.points.push_back(
                    {p.x + r * normalIn.x + cut * in.x, p.y + r * normalIn.y + cut * in.y, true});
                grown.points.push_back({p.x + r * normalOut.x - cut * out.x,
                                        p.y + r * normalOut.y - cut * out.y, true});
                continue;
            }
            const double d = 1 + dot;
            Vector shift{};
            if (d > 1e-6) {
                // Where the moved edges meet, r / cos(half the turn) out along the bisector;
                // nearer at a deep inner corner of short edges, which would otherwise fold over.
                const double l = std::min(lengthIn, lengthOut);
                const double scale = (r * turn <= l * d) ? r / d : l / turn;
                shift = {(normalIn.x + normalOut.x) * scale, (normalIn.y + normalOut.y) * scale};
                // An outer control point of a curve goes no farther than a right angle's corner.
                const double squared = shift.x * shift.x + shift.y * shift.y;
                if (turn < 0 && squared > 2 * r * r) {
                    const double shorten = r * std::sqrt(2 / squared);
                    shift = {shift.x * shorten, shift.y * shorten};
                }
            }
            grown.points.push_back({p.x + shift.x, p.y + shift.y, p.onCurve});
        }
        if (count < 3) {
            for (std::size_t i = first; i <= last; ++i)
                grown.points.push_back(outline.points[i]);
        }
        grown.contourEnds.push_back(uint16_t(grown.points.size() - 1));
        first = last + 1;
    }
    outline = std::move(grown);
}

// Text that always fits: a column is set smaller, that column alone, until it reaches no
// further than the room it has, and cut at the room's end only when even its smallest size
// runs past.
#include "envelope/columnfit.h"

#include "platform/textrender.h"

#include <cmath>

namespace Module1 {

namespace {

constexpr double MmPerPoint = 25.4 / 72.0;
// Sizes are tried in steps of this many points, so that a fitted column has a plain size.
constexpr double PointStep = 0.1;

qsizetype KeptUnits(const QString &text, qsizetype units)
{
    if (units >= text.size())
        return text.size();
    if (units > 0 && text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
        --units;
    return units;
}

} // namespace

QString ColumnPrefix(const QString &text, qsizetype units)
{
    return text.left(KeptUnits(text, units));
}

double ColumnLength(const QString &text, const QString &face, double points, bool bold)
{
    if (text.isEmpty())
        return 0;
    return ShapeRun(text, RunFont{face, points * MmPerPoint, bold}).Advance();
}

double PiecesLength(const std::vector<ColumnPiece> &pieces, const QString &face, double points,
                    const std::vector<qsizetype> &kept)
{
    double length = 0;
    bool first = true;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const qsizetype units = kept.empty() ? pieces[k].text.size() : kept[k];
        if (units == 0)
            continue;
        if (!first)
            length += pieces[k].gapEms * points * MmPerPoint;
        first = false;
        length += ColumnLength(pieces[k].text.left(units), face, points, pieces[k].bold);
    }
    return length;
}

ColumnFit FitColumn(const std::vector<ColumnPiece> &pieces, const QString &face, double points,
                    double roomMm, double floorScale)
{
    ColumnFit fit;
    for (const ColumnPiece &piece : pieces)
        fit.kept.push_back(piece.text.size());
    const double full = PiecesLength(pieces, face, points);
    // The usual case: the column is set exactly as the table has it.
    if (full <= roomMm || full <= 0)
        return fit;

    const double smallest = points * floorScale;
    // Lengths grow with the size; the size the room allows, made a plain one below it, then
    // stepped down while shaping rounds it past the room.
    double size = std::floor(points * roomMm / full / PointStep) * PointStep;
    size = qMax(size, smallest);
    while (size > smallest && PiecesLength(pieces, face, size) > roomMm)
        size = qMax(smallest, size - PointStep);
    fit.scale = size / points;
    if (PiecesLength(pieces, face, size) <= roomMm)
        return fit;

    // At the smallest size: keep what fits from the start, a piece at a time, the last piece
    // that fits only in part cut where the room ends.
    fit.fits = false;
    std::vector<qsizetype> kept(pieces.size(), 0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        kept[k] = pieces[k].text.size();
        if (PiecesLength(pieces, face, size, kept) <= roomMm)
            continue;
        qsizetype low = 0, high = pieces[k].text.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            kept[k] = KeptUnits(pieces[k].text, mid);
            if (PiecesLength(pieces, face, size, kept) <= roomMm)
                low = mid;
            else
                high = mid - 1;
        }
        kept[k] = KeptUnits(pieces[k].text, low);
        break;
    }
    fit.kept = kept;
    return fit;
}

} // namespace Module1

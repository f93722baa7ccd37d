// Text that always fits: a column is set smaller, that column alone, until it reaches no
// further than the room it has, and cut at the room's end only when even its smallest size
// runs past.
#include "envelope/columnfit.h"

#include "envelope/geometry.h"
#include "envelope/units.h"
#include "platform/type/textrender.h"

#include <cmath>

namespace Module1 {

namespace {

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

// How much of a piece needs shaping at all: the whole of a short one; of a long one, a prefix
// that already runs past the room at the smallest size, found from a guess of one em a
// character and doubled until it does.
qsizetype Reach(const ColumnPiece &piece, const QString &face, double smallest, double roomMm,
                double &reachedMm)
{
    constexpr qsizetype Short = 64;
    const QString &text = piece.text;
    if (text.size() <= Short)
        return text.size();
    qsizetype units = qMax(Short, qsizetype(roomMm / (smallest * MmPerPoint)) + 2);
    for (;;) {
        const qsizetype prefix = KeptUnits(text, units);
        if (prefix >= text.size())
            return text.size();
        reachedMm = RunAdvance(text.left(prefix), RunFont{face, smallest * MmPerPoint, piece.bold});
        if (reachedMm > roomMm)
            return prefix;
        units *= 2;
    }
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
    // Measured as it is printed, so that the column's length is the printed one and its text
    // is shaped once for both.
    return RunAdvance(text, RunFont{face, points * MmPerPoint, bold}, ColumnRule(text));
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

ColumnFit FitColumn(const std::vector<ColumnPiece> &asGiven, const QString &face, double points,
                    double roomMm, double floorScale)
{
    const double smallest = points * floorScale;
    ColumnFit fit;
    // Only what could stand in the room at the smallest size is ever shaped: a longer value
    // costs no more than one that just fills its column.
    std::vector<ColumnPiece> pieces = asGiven;
    bool trimmed = false;
    double reachedMm = 0;
    for (ColumnPiece &piece : pieces) {
        const qsizetype reach = Reach(piece, face, smallest, roomMm, reachedMm);
        trimmed = trimmed || reach < piece.text.size();
        piece.text.truncate(reach);
        fit.kept.push_back(piece.text.size());
    }
    double size = smallest;
    double length = 0;
    if (trimmed) {
        // Runs past the room even at the smallest size: straight to the cut.
        length = pieces.size() == 1 ? reachedMm : PiecesLength(pieces, face, size);
    } else {
        const double full = PiecesLength(pieces, face, points);
        // The usual case: the column is set exactly as the table has it.
        if (full <= roomMm || full <= 0)
            return fit;
        // Lengths grow with the size; the size the room allows, made a plain one below it,
        // then stepped down while shaping rounds it past the room.
        size = qMax(smallest, std::floor(points * roomMm / full / PointStep) * PointStep);
        length = PiecesLength(pieces, face, size);
        while (size > smallest && length > roomMm) {
            size = qMax(smallest, size - PointStep);
            length = PiecesLength(pieces, face, size);
        }
    }
    fit.scale = size / points;
    if (length <= roomMm)
        return fit;

    // At the smallest size: keep what fits from the start, a piece at a time, the last piece
    // that fits only in part cut where the room ends.
    fit.fits = false;
    std::vector<qsizetype> kept(pieces.size(), 0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const QString &text = pieces[k].text;
        const auto lengthWith = [&](qsizetype units) {
            kept[k] = KeptUnits(text, units);
            return PiecesLength(pieces, face, size, kept);
        };
        double high = k + 1 == pieces.size() ? length : lengthWith(text.size());
        kept[k] = text.size();
        if (high <= roomMm)
            continue;
        // Between a count that fits and one that does not, guessed from the lengths: with
        // ideographs of one em each, the first guess is the answer.
        qsizetype fitting = 0, over = text.size();
        double low = lengthWith(0);
        while (over - fitting > 1) {
            const double share = (roomMm - low) / qMax(high - low, 1e-9);
            const qsizetype guess =
                qBound(fitting + 1, fitting + qsizetype(double(over - fitting) * share), over - 1);
            const double at = lengthWith(guess);
            if (at <= roomMm) {
                fitting = guess;
                low = at;
            } else {
                over = guess;
                high = at;
            }
        }
        kept[k] = KeptUnits(text, fitting);
        break;
    }
    fit.kept = kept;
    return fit;
}

} // namespace Module1

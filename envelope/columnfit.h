#pragma once

#include <QString>
#include <vector>

namespace Module1 {

// The room a column has: from its start to the envelope's far edge, less this margin, so that
// no character is printed where a printer cannot reach or the envelope's edge may cut it.
constexpr double FarEdgeMarginMm = 8;
// A column is never set smaller than this share of its size in the layout's table.
constexpr double SmallestScale = 0.6;
// No column of any envelope holds this many code units even at its smallest size; the rest of a
// longer value (a stray quote can make one of megabytes) is never normalised, shaped or drawn.
constexpr qsizetype MaxColumnUnits = 512;

// One piece of a column: a text in its own weight, `gapEms` of its size after the piece before.
struct ColumnPiece
{
    QString text;
    bool bold = false;
    double gapEms = 0;
};

// How a column of pieces is set: at `scale` of its table size, with the first `kept` code units
// of each piece (whole when it fits), and whether all of it fits in the room.
struct ColumnFit
{
    double scale = 1;
    std::vector<qsizetype> kept;
    bool fits = true;
};

// Millimetres along the column of `text` in the face at `points`.
double ColumnLength(const QString &text, const QString &face, double points, bool bold);

// A column that fits at its own size keeps it exactly; one that runs past `roomMm` is set
// smaller, down to SmallestScale; one that still runs past is cut where the room ends.
// A `floorScale` of 1 cuts at the size given: columns that shrink together share one size.
ColumnFit FitColumn(const std::vector<ColumnPiece> &pieces, const QString &face, double points,
                    double roomMm, double floorScale = SmallestScale);

// The length of the pieces set at `points`, the first `kept` code units of each (all of them
// when kept is empty).
double PiecesLength(const std::vector<ColumnPiece> &pieces, const QString &face, double points,
                    const std::vector<qsizetype> &kept = {});

// The first code units of a value a column could ever show: a surrogate pair is never cut.
QString ColumnPrefix(const QString &text, qsizetype units = MaxColumnUnits);

} // namespace Module1

/*
 * Converts paper sizes and scale units to millimetres, and refuses a sheet too small or too large
 * before its page is made.
 */
#include "platform/print/page.h"

#include "platform/files/errors.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MmPerTwip = 25.4 / 1440.0;

} // namespace

double MillimetresPerUnit(int scaleMode)
{
    switch (scaleMode) {
    case 2:
        return 25.4 / 72.0;
    case 5:
        return 25.4;
    case 6:
        return 1.0;
    case 7:
        return 10.0;
    default:
        return MmPerTwip;
    }
}

PrintPage PrintPageFor(int heightTwips, int widthTwips, int orientation)
{
    // A sheet needs at least one point each way, and PDF allows no more than 200 inches.
    if (heightTwips < 20 || widthTwips < 20 || heightTwips > 20 * 14400 || widthTwips > 20 * 14400)
        throw RuntimeError(
            u"用紙の大きさ（%1 × %2 twip）では印刷できません。"_s.arg(widthTwips).arg(heightTwips));
    // Height comes first in the parameters, but QSizeF takes the width first.
    const QSizeF upright(widthTwips * MmPerTwip, heightTwips * MmPerTwip);
    // Paper of 11906 × 16838 twips is about 210 × 297 mm; turned, it becomes 297 × 210.
    if (orientation == 2)
        return PrintPage{upright.transposed(), true};
    return PrintPage{upright, false};
}

#include "platform/print/page.h"

#include "platform/files/errors.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MmPerTwip = 25.4 / 1440.0;
// The layouts' own reckoning of twips from millimetres.
constexpr double LayoutTwipsPerMm = 56.7;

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

double PaperMillimetres(int twips)
{
    // Paper is given in millimetres and kept in whole twips: by the layouts' 56.7 twips to the
    // millimetre (the envelopes: 300 mm is 17010 twips, 300.04 mm by the inch), or by the inch
    // (A4's 11906 × 16838). A length that is the nearest twips to a tenth of a millimetre by
    // either reckoning is that tenth, so the page is exactly the paper's size; any other length
    // stays as its twips say.
    const double mm = twips * MmPerTwip;
    for (const double perMm : {1.0 / MmPerTwip, LayoutTwipsPerMm}) {
        const double given = twips / perMm;
        const double tenths = std::round(given * 10.0) / 10.0;
        if (std::abs(given - tenths) * perMm <= 0.5)
            return tenths;
    }
    return mm;
}

PrintPage PrintPageFor(int heightTwips, int widthTwips, int orientation)
{
    // A sheet needs at least one point each way, and PDF allows no more than 200 inches.
    if (heightTwips < 20 || widthTwips < 20 || heightTwips > 20 * 14400 || widthTwips > 20 * 14400)
        throw RuntimeError(
            u"用紙の大きさ（%1 × %2 twip）では印刷できません。"_s.arg(widthTwips).arg(heightTwips));
    const QSizeF upright(PaperMillimetres(widthTwips), PaperMillimetres(heightTwips));
    if (orientation == 2)
        return PrintPage{upright.transposed(), true};
    return PrintPage{upright, false};
}

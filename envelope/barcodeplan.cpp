#include "envelope/barcodeplan.h"

#include "text/customerbarcode.h"

namespace Module1 {

double LongBarMm(double a)
{
    return 3.6 * a / 10;
}

double BarPitchMm(double a)
{
    return 1.2 * a / 10;
}

double BarWidthMm(double a)
{
    return 0.6 * a / 10;
}

double BarcodeLengthMm(double a)
{
    return (CustomerBarCount - 1) * BarPitchMm(a) + BarWidthMm(a);
}

std::optional<double> BarcodeSizeWithin(double roomMm, double largest)
{
    for (double a = largest; a >= 8; a -= 0.5) {
        if (BarcodeLengthMm(a) <= roomMm)
            return a;
    }
    return std::nullopt;
}

std::optional<double> BarcodeSizeFor(double widthMm)
{
    return BarcodeSizeWithin(widthMm - 2 * (BarcodeEdgeMm + BarcodeClearMm));
}

} // namespace Module1

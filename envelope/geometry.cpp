// The four envelope sizes, and the whole-number conversions the layouts are designed with.
#include "envelope/geometry.h"

#include "platform/print/page.h"

#include <array>
#include <cmath>

namespace Module1 {

namespace {

// Page extents are the envelope's millimetres made whole twips; the preview box is about half
// of the face without its flap.
constexpr std::array<EnvelopeGeometry, 4> Sizes = {{
    {0, 12644, 5103, 4700, 700, 2550, 5810},  // 長形４号 223 × 90 mm
    {1, 14742, 6804, 4700, 700, 3400, 6660},  // 長形３号 260 × 120 mm
    {2, 17010, 11170, 4700, 700, 5585, 7570}, // 角形４号 300 × 197 mm
    {3, 20979, 13608, 4700, 700, 6800, 9400}, // 角形２号 370 × 240 mm
}};

constexpr const char16_t *Names[] = {u"長形４号", u"長形３号", u"角形４号", u"角形２号"};

constexpr double TwipsPerMillimetre = 56.7;

// Twips as the printer turns them into millimetres, so the check and the job agree.
EnvelopePage Page(int index, int heightTwips, int widthTwips)
{
    const double mm = MillimetresPerUnit(1);
    return EnvelopePage{
        QString::fromUtf16(Names[index]),
        QSizeF(qMin(heightTwips, widthTwips) * mm, qMax(heightTwips, widthTwips) * mm)};
}
constexpr int TwipsPerPoint = 20;

} // namespace

double RoundHalfEven(double value)
{
    // The rounding the layouts were designed with: 0.5 → 0, 1.5 → 2, 2.5 → 2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5)
        return lower + 1;
    if (fraction < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

QString EnvelopeSizeName(float envelopeSize)
{
    const EnvelopeGeometry *size = EnvelopeBySize(envelopeSize);
    return size ? QString::fromUtf16(Names[size->index]) : QString();
}

std::optional<EnvelopePage> AddresseePage(float envelopeSize)
{
    const EnvelopeGeometry *size = EnvelopeBySize(envelopeSize);
    if (!size)
        return std::nullopt;
    return Page(size->index, size->pageHeight, size->pageWidth);
}

std::optional<EnvelopePage> SenderPage(float envelopeSize)
{
    const EnvelopeGeometry *size = EnvelopeBySize(envelopeSize);
    if (!size || size->index > 1)
        return std::nullopt;
    return Page(size->index, size->pageHeight, SenderPageWidth);
}

const EnvelopeGeometry *EnvelopeBySize(float envelopeSize)
{
    for (const EnvelopeGeometry &size : Sizes) {
        if (envelopeSize == float(size.index))
            return &size;
    }
    return nullptr;
}

int EnvelopeTwips(double millimetres)
{
    return int(RoundHalfEven(millimetres * TwipsPerMillimetre));
}

int PreviewFontHeight(std::int16_t points, float twipsPerPixel)
{
    // Twips to screen pixels. The product is worked out wide: as a 16-bit value it would wrap
    // for sizes above 1638 points and ask for a huge font of the wrong sign.
    const int twips = int(points) * TwipsPerPoint;
    int pixel = int(RoundHalfEven(twipsPerPixel));
    if (pixel < 1)
        pixel = 1; // a screen finer than two pixels per twip must not divide by zero
    return -(twips / pixel);
}

} // namespace Module1

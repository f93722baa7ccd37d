#pragma once

// The customer barcode of the addressee side as it goes on paper: its bars as cells of a grid
// placed in millimetres of the layout (down from the flap edge, across from the page's right
// edge), and
// its text set in a row below them, so that the paper and the preview draw the same.

#include "platform/type/textrender.h"
#include "text/customerbarcode.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Module1 {

// One bar as cells of a grid whose unit is the bar's width, from the corner of the bars' box
// nearest the flap edge and the page's right edge: its top end `down` units down, `length`
// units long down the envelope, its right edge `across` units from the box's right end, one
// unit wide. Bars stand upright on the envelope as it is read. Every measure of the manual is a
// whole number of bar widths: a long bar six, a pitch two.
struct BarcodeBar
{
    std::uint8_t down = 0;
    std::uint8_t length = 0;
    std::uint8_t across = 0;
};

// The bar `k` places from the left (the start code's first is 0) that is a bar of `kind`: the
// semi-long bars leave out a third of the long bar's six units at one end, the timing bar at
// both.
constexpr BarcodeBar BarcodeBarAt(CustomerBar kind, int k)
{
    constexpr std::uint8_t down[] = {0, 0, 2, 2}; // Long, Upper, Lower, Timing
    constexpr std::uint8_t length[] = {6, 4, 4, 2};
    const auto at = std::size_t(kind);
    return {down[at], length[at], std::uint8_t(2 * (CustomerBarCount - 1 - k))};
}

struct BarcodePlan
{
    QString text;      // what the bars hold, as CustomerBarcode::text
    double a = 10;     // the size as the manual counts it: 10 is a long bar of 3.6 mm
    double unit = 0.6; // the bar's width, mm: the grid of the bars
    std::array<BarcodeBar, CustomerBarCount> bars{}; // from the left as the envelope is read
    // The bars' box: mm down from the flap edge to the top and the bottom of the long bars,
    // and mm from the page's right edge to its right and left ends.
    float top = 0, bottom = 0, right = 0, left = 0;
    // The text row below the bars, its ASCII read from left to right as the envelope is read:
    // its cell's top and its left end as mm from the flap edge and the page's right edge.
    float textDown = 0;
    float textLeft = 0;
    double textPoints = 6;
    ShapedRun textRow;
};

// The millimetres between the barcode and any other print, and its least distance from the
// envelope's edges; the manual asks for 2 and 10 (and 15 at the bottom where it can be had).
constexpr float BarcodeClearMm = 2.0f;
constexpr float BarcodeEdgeMm = 10.0f;
constexpr float BarcodeBottomMm = 15.0f;
// The text row stands a little further than the clear zone below the bars.
constexpr float BarcodeTextGapMm = 2.5f;
// The postmark's 70 × 35 mm in a card's upper left, which the barcode keeps out of: it stays
// below 70 mm whichever way the postmark's field stands.
constexpr float BarcodePostmarkMm = 70.0f;

// The bars of `a` (8 to 11.5): a long bar 3.6 × a / 10 mm, the others a third and two thirds
// of it, 0.6 × a / 10 mm wide at a pitch of 1.2 × a / 10 mm.
double LongBarMm(double a);
double BarPitchMm(double a);
double BarWidthMm(double a);
// From the start code's left edge to the stop code's right edge.
double BarcodeLengthMm(double a);

// The largest size from `largest` down to 8, in half steps, whose bars are `roomMm` long or
// shorter; nothing when not even 8 fits.
std::optional<double> BarcodeSizeWithin(double roomMm, double largest = 10);

// The size a barcode takes on an envelope `widthMm` across: 10 where it fits with the clear
// zones inside the edges' 10 mm, else the largest half-step down to 8 that does; nothing when
// not even 8 fits.
std::optional<double> BarcodeSizeFor(double widthMm);

} // namespace Module1

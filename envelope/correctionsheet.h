#pragma once

#include <QString>

struct PrintSettings;

namespace Module1 {

// The page that tells a printer's position correction: two scales, along the top edge and the
// right edge of the sheet as it is fed, a mark every half millimetre from -5 to +5, each mark
// labelled with the correction that moves the print onto the paper's edge, a sign of where the
// size's own marks belong, and how to read it. It is printed without the stored correction, so
// that what it shows is the whole correction, typed in as it is read.

// The scales' range and step, in mm; a mark labelled v stands v mm inside the edge.
constexpr float SheetScaleFirstMm = -5.0f;
constexpr float SheetScaleStepMm = 0.5f;
constexpr int SheetScaleMarks = 21;
// Where the scales lie: the marks along the top edge are this far apart across the sheet,
// from near its right edge to short of the first postal frame; those along the right edge are
// this far apart down it, centred on its middle. Each mark is a line this long, its label's
// text begins this far inside the edge.
constexpr float TopScaleFromRightMm = 6.0f;
constexpr float TopScalePitchMm = 2.0f;
constexpr float RightScalePitchMm = 6.0f;
// On the card the right scale stands closer, clear of the postal frames above it.
constexpr float CardRightScalePitchMm = 5.0f;
constexpr float ScaleMarkLengthMm = 1.6f;
constexpr float ScaleLabelInsideMm = 6.0f;
constexpr float ScaleLineMm = 0.1f;

// The mark k (0 for the first) is labelled with this text: "+2.0", "-1.5", "0.0".
QString ScaleLabel(int k);
float ScaleMarkMm(int k);

// Whether `envelopeSize` has a sheet; the paper it prints on is the addressee side's.
bool HasCorrectionSheet(float envelopeSize);
// Sets up Printer's page for the size and feed of `settings` and draws the sheet, ending
// nothing. False, with nothing drawn, for a size that has no sheet.
bool LayOutCorrectionSheet(const PrintSettings &settings);
// The sheet for the current settings as one document.
void PrintCorrectionSheet();

} // namespace Module1

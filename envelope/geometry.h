#pragma once

// envelope: envelope sizes, text placement and the layouts of both sides, on paper and in the
// preview. It may use text, data and platform.

#include "platform/type/textrender.h"

#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class PictureBox;

namespace Module1 {

// One row of the envelope size table.
struct EnvelopeGeometry
{
    int index;      // 0 長形４号, 1 長形３号, 2 角形４号, 3 角形２号, 4 はがき
    int pageHeight; // printed page, long side, whole twips
    int pageWidth;  // printed page, short side, whole twips
    int boxLeft, boxTop; // preview box, twips of the window
    int boxWidth, boxHeight;
    int faceHeight; // the face alone, flap closed: long side, whole twips
    float flapMm;   // the flap: the opened long side less the face's
};

// The row whose index equals the size exactly, or null (1.5 and 5 match nothing).
const EnvelopeGeometry *EnvelopeBySize(float envelopeSize);

// The envelope size's name ("長形３号"); empty for a size that has no layout.
QString EnvelopeSizeName(float envelopeSize);

// The postcard, the one size that is no envelope: no flap, and no sender side of its own.
constexpr float PostcardSize = 4;
bool IsPostcard(float envelopeSize);

// The frames Japan Post prints on every card for the postal code: 12.0 mm from the top, 8.0 mm
// tall and 5.7 mm wide, their near edges this far from the card's right edge, first digit's
// first. A digit is set with its em centred in its frame.
constexpr float PostcardFrameTop = 12.0f;
constexpr float PostcardFrameHeight = 8.0f;
constexpr float PostcardFrameWidth = 5.7f;
constexpr std::array<float, 7> PostcardFrames = {50.0f, 43.0f, 36.0f, 28.4f, 21.6f, 14.8f, 8.0f};
// The card's centre line, 50 mm from either edge: the name and its title stand on it.
constexpr float PostcardCentre = 50.0f;
// The card's width, across its short side.
constexpr float PostcardWidth = 100.0f;

// The sender's frames printed on 年賀はがき and 通常はがき, measured from the published layouts
// of public postcard programs: seven frames 4.0 mm wide and 7.0 mm tall, their left edges this
// far from the card's left edge, with a millimetre more between the third and the fourth where
// the hyphen stands; 122.0 mm from the card's top on a 年賀はがき, 15.5 mm lower on a 通常はがき.
// A 私製はがき has none of its own: its sender's code stands where a 通常はがき's frames are.
constexpr float SenderFrameWidth = 4.0f;
constexpr float SenderFrameHeight = 7.0f;
constexpr std::array<float, 7> SenderFramesFromLeft = {6, 10, 14, 19, 23, 27, 31};
constexpr float NengaSenderFrameTop = 122.0f;
constexpr float OrdinarySenderFrameTop = 137.5f;

// The sender page is always 120 mm across; only its length follows the envelope.
constexpr int SenderPageWidth = 6804;

// The sheet one side prints on as the envelope is fed, and how far every position of that
// side's layout moves up for it. Fed with the flap opened (ふたを開いて), the sheet is the whole
// opened envelope and the layouts' positions count from the flap's edge. Fed with the flap
// closed (ふたを閉じて), the sheet is the face alone, which starts at the fold: every position
// moves up by the flap, so the text lands on the same place of the envelope either way. The
// one routine behind the print, the batch, the command line, the paper check and the preview.
struct EnvelopeSheet
{
    int heightTwips; // long side
    int widthTwips;  // short side
    float upMm;      // taken off every position down the envelope
};
// The addressee side's sheet; nothing when the size matches no envelope.
std::optional<EnvelopeSheet> AddresseeSheet(float envelopeSize, bool flapClosed);
// The sender side's sheet: the 長形 sizes only, 120 mm across.
std::optional<EnvelopeSheet> SenderSheet(float envelopeSize, bool flapClosed);

// The page a print goes on: the envelope's name (長形３号) and the sheet as it is fed, short ×
// long side in millimetres, as the printer is sent it, and the same side's sheet fed the other
// way (the face when the flap is opened, the opened envelope when it is closed). What a
// printer is checked against before it is asked to print.
struct EnvelopePage
{
    QString envelopeName;
    QSizeF uprightMm;
    QSizeF otherFeedMm;
    bool flapClosed = false;
    float envelopeSize = 0;
    bool senderSide = false;
};
// The addressee side's page for `envelopeSize`; nothing when the size matches no envelope
// (the print then keeps the printer's own page).
std::optional<EnvelopePage> AddresseePage(float envelopeSize, bool flapClosed = false);
// The sender side's page: the 長形 sizes only, 120 mm across.
std::optional<EnvelopePage> SenderPage(float envelopeSize, bool flapClosed = false);

// Nearest whole number, halves to the even neighbour (0.5 → 0, 1.5 → 2, 2.5 → 2): the rounding
// every layout value that is made whole goes through.
double RoundHalfEven(double value);

// A name of this many code units or more no longer fits below its title on a 長形 envelope;
// print and preview both move the title and the name up for it.
constexpr int LongNameLength = 14;

// Millimetres of the envelope to whole page twips at 56.7 twips per mm, halves to even.
int EnvelopeTwips(double millimetres);

// The stretches of a column's text set side by side in one cell (縦中横), as the shaper takes
// them: the pairs of digits SideBySideDigits finds. Every column is placed and measured with
// them.
std::vector<TextSpan> SideBySideSpans(const QString &text);
// How a column's text is shaped, wherever it is placed or measured: every dash the column may
// hold stands along it, and its side-by-side stretches.
DashRule ColumnRule(const QString &text);

void SetPrintPosition(float X, float Y);
void PrintText(const QString &text, std::int16_t points, const QString &fontName, bool bold,
               float X, float Y);
// The same at a size a fitted column was set smaller to, in points and tenths of them.
void PrintFittedText(const QString &text, double points, const QString &fontName, bool bold,
                     float X, float Y);
void SetPreviewPosition(PictureBox &box, float X, float Y);
void PreviewText(PictureBox &box, std::int16_t points, const QString &fontName, bool bold, float Y,
                 float X, const QString &text);
void PreviewFittedText(PictureBox &box, double points, const QString &fontName, bool bold, float Y,
                       float X, const QString &text);
// A row of horizontal text in the box, its top-left corner at X, Y.
void PreviewRowText(PictureBox &box, double points, const QString &fontName, float X, float Y,
                    const QString &text);

// The CreateFontA height PreviewText asks for: -(points * 20) divided, dropping the fraction, by
// the twips per pixel made whole (halves to even) and at least 1.
int PreviewFontHeight(std::int16_t points, float twipsPerPixel);
int PreviewFittedFontHeight(double points, float twipsPerPixel);

} // namespace Module1

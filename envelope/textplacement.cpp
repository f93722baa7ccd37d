// The four routines through which every envelope text is placed: on the printed page in its
// millimetres, and in the preview box as a column turned to run downwards.
#include "envelope/geometry.h"
#include "platform/files/ansi.h"
#include "platform/gdi.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"
#include "platform/type/textrender.h"
#include "text/digits.h"
#include "text/normalise.h"

#include <optional>

namespace Module1 {

namespace {

// Escapement and orientation of a column that runs down the box, in tenths of a degree.
constexpr int DownwardEscapement = 2700;

// The dashes of a column: the one chosen, and every one the normalisation makes into it. A text
// placed without the normalisation (a caller's own) may hold any of them, and each must stand as
// a stroke down the column all the same.
QString ColumnDashes()
{
    // Asked for every column placed and every size a fitting tries: made again only when the
    // chosen dash changes.
    static QString chosen, dashes;
    const QString now = ChosenDash();
    if (dashes.isEmpty() || now != chosen) {
        chosen = now;
        dashes = now + DashLikeCharacters();
    }
    return dashes;
}

} // namespace

DashRule ColumnRule(const QString &text)
{
    return DashRule{ColumnDashes(), DashRule::AlongColumn, SideBySideSpans(text)};
}

std::vector<TextSpan> SideBySideSpans(const QString &text)
{
    std::vector<TextSpan> spans;
    for (const TextRange &pair : SideBySideDigits(text))
        spans.push_back({int(pair.start), int(pair.length)});
    return spans;
}

void SetPrintPosition(float X, float Y)
{
    Printer.ScaleMode = 6;
    Printer.CurrentX = X;
    Printer.CurrentY = Y;
}

void PrintText(const QString &text, std::int16_t points, const QString &fontName, bool bold,
               float X, float Y)
{
    PrintFittedText(text, double(points), fontName, bold, X, Y);
}

void PrintFittedText(const QString &text, double points, const QString &fontName, bool bold,
                     float X, float Y)
{
    // The position first: a font change leaves it in force, so the text starts at X, Y
    // whatever font was set before.
    SetPrintPosition(X, Y);
    Printer.FontName = fontName;
    Printer.FontSize = float(points);
    Printer.FontBold = bold;
    Printer.Print(text, ColumnRule(text));
}

void SetPreviewPosition(PictureBox &box, float X, float Y)
{
    box.ScaleMode = 6;
    box.CurrentX = X;
    box.CurrentY = Y;
}

void PreviewText(PictureBox &box, std::int16_t points, const QString &fontName, bool bold, float Y,
                 float X, const QString &text)
{
    PreviewFittedText(box, double(points), fontName, bold, Y, X, text);
}

namespace {

// The text in the box with its top-left corner at X, Y, in a font made for it at `escapement`.
void PreviewTurnedText(PictureBox &box, double points, const QString &fontName, bool bold,
                       int escapement, float X, float Y, const QString &text)
{
    const HDC dc = box.hDC();
    const float twipsPerPixel = Screen.TwipsPerPixelX();

    // A face the Japanese code page cannot hold cannot be asked for by name; the text is then
    // drawn in the box's own font, as when no font could be made.
    const std::optional<QByteArray> face = UnicodeToAnsi(fontName);
    const HFONT font = face ? CreateFontA(PreviewFittedFontHeight(points, twipsPerPixel), 0,
                                          escapement, escapement, bold ? FW_BOLD : FW_DONTCARE, 0,
                                          0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face->constData())
                            : HFONT(0);

    const HGDIOBJ kept = font ? SelectObject(dc, font) : HGDIOBJ(0);
    SetPreviewPosition(box, X, Y);
    if (escapement == DownwardEscapement)
        box.Print(text, ColumnRule(text));
    else
        box.Print(text);
    if (font) {
        // Only a font that is no longer selected can be freed; the handle the restoring
        // selection gives back is the one made above.
        const HGDIOBJ made = kept ? SelectObject(dc, kept) : font;
        DeleteObject(made);
    }
}

} // namespace

void PreviewFittedText(PictureBox &box, double points, const QString &fontName, bool bold, float Y,
                       float X, const QString &text)
{
    PreviewTurnedText(box, points, fontName, bold, DownwardEscapement, X, Y, text);
}

void PreviewRowText(PictureBox &box, double points, const QString &fontName, float X, float Y,
                    const QString &text)
{
    PreviewTurnedText(box, points, fontName, false, 0, X, Y, text);
}

} // namespace Module1

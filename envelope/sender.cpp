// The sender on the back of the 長形 envelopes, on paper and in the preview: a postal row
// above five columns that follow one another leftwards, an absent column taking no room.
#include "envelope/sender.h"

#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/type/textrender.h"
#include "text/normalise.h"

#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

// Whether a column takes its place. Blanks at either end do not count: QString::trimmed
// drops every Unicode space, so the ideographic space U+3000 that normalisation makes of an
// ordinary space counts as blank as well, and so do tabs and line breaks.
bool Present(const QString &field)
{
    return !field.trimmed().isEmpty();
}

// One sender column: the text, its size and the step taken across the columns before it.
struct SenderColumn
{
    QString text;
    std::int16_t points;
    float step;
};

// The columns in drawing order, the absent ones left out. Name and Address1 are always set;
// Address1 steps wide when no Address2 stands between it and the company.
std::vector<SenderColumn> SenderColumns(const AddressRecord &entry, std::int16_t namePoints,
                                        std::int16_t otherPoints, float narrow, float wide)
{
    std::vector<SenderColumn> columns;
    columns.push_back({entry.Name, namePoints, 0});
    if (Present(entry.Department))
        columns.push_back({entry.Department, otherPoints, narrow});
    if (Present(entry.Company))
        columns.push_back({entry.Company, otherPoints, narrow});
    const bool hasAddress2 = Present(entry.Address2);
    if (hasAddress2)
        columns.push_back({entry.Address2, otherPoints, wide});
    columns.push_back({entry.Address1, otherPoints, hasAddress2 ? narrow : wide});
    return columns;
}

// One character of the postal row, `dy` millimetres across the page from the Y base.
struct PostalRun
{
    QString text;
    float dy;
};

// "〒", three digits, "－", four digits; a digit beyond the end of the code is an empty run.
std::array<PostalRun, 9> PostalRow(const QString &code)
{
    const auto digit = [&code](int k) { return code.mid(k - 1, 1); };
    return {{
        {u"〒"_s, 2},
        {digit(1), 0},
        {digit(2), -2},
        {digit(3), -4},
        {u"－"_s, -7},
        {digit(4), -10},
        {digit(5), -12},
        {digit(6), -14},
        {digit(7), -16},
    }};
}

// The preview is the paper at half scale. The paper's sender layout, as PrintSender and
// PrintSenderPostalCode set it: the bases, the sizes and the steps across the columns.
constexpr float PaperXBase = 147; // mm down the page from the opened flap's edge
constexpr float PaperYBase = 100; // mm across the page from its right edge
constexpr float PaperPostalX = -5;
constexpr float PaperPostalPoints = 9;
constexpr std::int16_t PaperNamePoints = 16;
constexpr std::int16_t PaperOtherPoints = 12;
constexpr float PaperNarrowStep = 5;
constexpr float PaperWideStep = 7;
constexpr float PaperWidthMm = 120; // the sender page, SenderPageWidth

} // namespace

void PrintSender(std::int32_t n)
{
    if (n == 0)
        return;
    if (GetSettings().EnvelopeSize > 1)
        return;
    // A number that names no entry begins no document.
    if (!BookEntry(n))
        return;
    LayOutSender(*BookEntry(n), GetSettings());
    Printer.EndDoc();
}

bool LayOutSender(const AddressRecord &entry, const PrintSettings &settings)
{
    const float envelopeSize = settings.EnvelopeSize;
    if (envelopeSize > 1)
        return false;
    const QString &F = settings.VerticalFont;
    Printer.ScaleMode = 6;
    float X = settings.ShiftDown;
    float Y = settings.ShiftLeft;
    if (const std::optional<EnvelopeSheet> sheet = SenderSheet(envelopeSize, settings.FlapClosed)) {
        // Every position counts from the top of the sheet as it is fed.
        X += PaperXBase - sheet->upMm;
        Y += PaperYBase;
        Printer.PaperSize = 256;
        Printer.Height = sheet->heightTwips;
        Printer.Width = sheet->widthTwips;
        Printer.Orientation = 2;
    }

    PrintSenderPostalCode(entry.PostalCode, X, Y);

    float runningY = Y;
    for (const SenderColumn &column : SenderColumns(entry, 16, 12, 5, 7)) {
        runningY -= column.step;
        PrintText(column.text, column.points, F, false, X, runningY);
    }
    return true;
}

void PrintSenderPostalCode(std::int32_t n, float X, float Y)
{
    if (const AddressRecord *entry = BookEntry(n))
        PrintSenderPostalCode(entry->PostalCode, X, Y);
}

void PrintSenderPostalCode(const QString &code, float X, float Y)
{
    const std::array<PostalRun, 9> row = PostalRow(code);

    // Not bold, whatever the last document left on the printer: the row is small and close-set,
    // and its weight should not depend on what was printed before.
    Printer.FontName = u"@ＭＳ 明朝"_s;
    Printer.FontSize = PaperPostalPoints;
    Printer.FontBold = false;
    // The row reads from left to right, so its dash lies along it, whatever the "@" face does
    // with "－" in a column.
    const DashRule dash{u"－"_s, DashRule::AcrossColumn};
    for (const PostalRun &run : row) {
        SetPrintPosition(X + PaperPostalX, Y + run.dy);
        Printer.Print(run.text, dash);
    }
}

void PreviewSender(PictureBox &box, std::int32_t n)
{
    // A number that names no entry leaves the box as it was.
    if (!BookEntry(n))
        return;

    box.hide();
    BeginPreviewDrawing();
    const float envelopeSize = GetSettings().EnvelopeSize;
    if (envelopeSize > 1)
        return;
    NormaliseRecord(n);
    const QString F = GetSettings().VerticalFont;

    // The bases: where the paper's bases land in the box, its left edge being the page's left
    // edge and its top the fold. Across, the paper's Y runs leftwards from the page's right edge
    // while the box's X runs rightwards from its left edge.
    float X = 0;
    float Y = 0;
    if (envelopeSize == 0 || envelopeSize == 1) {
        const EnvelopeGeometry *size = EnvelopeBySize(envelopeSize);
        box.Move(float(size->boxLeft), float(size->boxTop), float(size->boxWidth),
                 float(size->boxHeight));
        box.Cls();
        box.show();
        // The box shows the face, the sheet fed with the flap closed, which begins at the
        // fold: the paper's X counts from the opened flap's edge, a flap's length above it.
        X = (PaperWidthMm - PaperYBase) / 2;
        Y = (PaperXBase - SenderSheet(envelopeSize, true)->upMm) / 2;
    }

    // The postal row as the paper has it, each character in its place and at half its size, in
    // the box's own horizontal face: the row lies flat, its "－" along it. A paper cell's right
    // edge is the text's right end here.
    const AddressRecord entry = *BookEntry(n);
    box.FontName = u"ＭＳ 明朝"_s;
    box.FontSize = PaperPostalPoints / 2;
    for (const PostalRun &run : PostalRow(entry.PostalCode)) {
        SetPreviewPosition(box, X - run.dy / 2, Y + PaperPostalX / 2);
        box.CurrentX -= box.TextWidth(run.text); // millimetres, now that the scale is set
        box.Print(run.text);
    }

    float runningX = X;
    for (const SenderColumn &column :
         SenderColumns(entry, PaperNamePoints / 2, PaperOtherPoints / 2, PaperNarrowStep / 2,
                       PaperWideStep / 2)) {
        runningX += column.step;
        PreviewText(box, column.points, F, false, Y, runningX, column.text);
    }
    box.show();
}

} // namespace Module1

// The sender on the back of the 長形 envelopes, on paper and in the preview: a postal row
// above five columns that follow one another leftwards, an absent column taking no room.
#include "envelope/sender.h"

#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "platform/picturebox.h"
#include "platform/printer.h"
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
    if (envelopeSize == 0 || envelopeSize == 1) {
        X += 147;
        Y += 100;
        Printer.PaperSize = 256;
        Printer.Height = EnvelopeBySize(envelopeSize)->pageHeight;
        Printer.Width = SenderPageWidth;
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
    struct Run
    {
        QString text;
        float dy;
    };
    const auto digit = [&code](int k) { return code.mid(k - 1, 1); };
    const std::array<Run, 9> row = {{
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

    // Not bold, whatever the last document left on the printer: the row is small and close-set,
    // and its weight should not depend on what was printed before.
    Printer.FontName = u"@ＭＳ 明朝"_s;
    Printer.FontSize = 9;
    Printer.FontBold = false;
    for (const Run &run : row) {
        SetPrintPosition(X - 5, Y + run.dy);
        Printer.Print(run.text);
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

    float X = 0;
    float Y = 0;
    if (envelopeSize == 0 || envelopeSize == 1) {
        const EnvelopeGeometry *size = EnvelopeBySize(envelopeSize);
        box.Move(float(size->boxLeft), float(size->boxTop), float(size->boxWidth),
                 float(size->boxHeight));
        box.Cls();
        box.show();
        X = 8;
        Y = 60;
    }

    const AddressRecord entry = *BookEntry(n);
    SetPreviewPosition(box, X - 4, Y - 3);
    box.FontName = u"ＭＳ 明朝"_s;
    box.FontSize = 4;
    box.Print(u"〒"_s + entry.PostalCode.mid(0, 3) + u"-"_s + entry.PostalCode.mid(3, 4));

    float runningX = X;
    for (const SenderColumn &column : SenderColumns(entry, 10, 8, 2, 3)) {
        runningX += column.step;
        PreviewText(box, column.points, F, false, Y, runningX, column.text);
    }
    box.show();
}

} // namespace Module1

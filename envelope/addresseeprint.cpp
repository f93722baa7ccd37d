// The addressee side on paper: six vertical columns and the seven postal-code boxes, one page
// of the envelope's own size.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "platform/print/printer.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

// One column: size in points, then its place a (down the envelope) and b (from its right edge).
struct Column
{
    std::int16_t points;
    float a;
    float b;
};

struct FrontLayout
{
    Column address1, address2, company, department, title, name;
    float titleGap;     // added to the title's measured length
    bool longNameShift; // the narrow 長形 envelopes move a long name up
    std::int16_t postalPoints;
    float postalA;
    std::array<float, 7> postalB; // first character furthest left
};

// Columns: Address1, Address2, Company, Department, Title, Name as {points, a, b}; then the
// gap after the title, the long-name shift, and the postal boxes.
// clang-format off
constexpr std::array<FrontLayout, 4> Layouts = {{
    {{16, 45, 6}, {16, 70, 13}, {20, 50, 25}, {16, 50, 34}, {12, 50, 42}, {24, 50, 40},
     2, true, 12, 28.5f, {47.5f, 40.5f, 33.5f, 26, 19, 12.5f, 5.5f}},   // 長形４号
    {{18, 57, 18}, {18, 92, 25}, {22, 62, 38}, {18, 62, 49}, {12, 62, 59}, {26, 62, 56},
     3, true, 12, 37.5f, {48, 41, 34, 26.5f, 20, 13.5f, 6.5f}},         // 長形３号
    {{22, 60, 15}, {22, 122, 28}, {24, 60, 60}, {24, 60, 75}, {16, 60, 93}, {32, 60, 90},
     3, false, 16, 42, {70, 60, 50, 40, 30, 20, 10}},                   // 角形４号
    {{22, 90, 30}, {22, 151, 45}, {24, 90, 90}, {24, 90, 105}, {16, 90, 123}, {32, 90, 120},
     3, false, 18, 65, {94, 82, 70, 57, 45, 33, 21}},                   // 角形２号
}};
// clang-format on

constexpr float LongNameShift = -10;

} // namespace

void PrintFront(std::int32_t n)
{
    if (n == 0)
        return;
    // A number that names no entry begins no document: there is nothing to print.
    if (!BookEntry(n))
        return;
    LayOutFront(*BookEntry(n), GetSettings());
    Printer.EndDoc();
}

bool LayOutFront(const AddressRecord &entry, const PrintSettings &settings)
{
    const QString &F = settings.VerticalFont;
    Printer.ScaleMode = 6;
    const EnvelopeGeometry *size = EnvelopeBySize(settings.EnvelopeSize);
    const std::optional<EnvelopeSheet> sheet =
        AddresseeSheet(settings.EnvelopeSize, settings.FlapClosed);
    if (!size || !sheet)
        return false;
    // Every position counts from the top of the sheet as it is fed.
    const float shiftDown = settings.ShiftDown - sheet->upMm;
    const float shiftLeft = settings.ShiftLeft;
    Printer.Orientation = 2;
    Printer.PaperSize = 256;
    Printer.Height = sheet->heightTwips;
    Printer.Width = sheet->widthTwips;

    const FrontLayout &l = Layouts[std::size_t(size->index)];
    const float N = l.longNameShift && entry.Name.size() >= LongNameLength ? LongNameShift : 0.0f;

    const auto print = [&](const QString &text, const Column &c, bool bold, float along) {
        PrintText(text, c.points, F, bold, shiftDown + c.a + along, shiftLeft + c.b);
    };
    print(entry.Address1, l.address1, false, 0);
    print(entry.Address2, l.address2, false, 0);
    print(entry.Company, l.company, true, 0);
    print(entry.Department, l.department, false, 0);
    print(entry.Title, l.title, false, N);

    // The name stands below the title in the same column, the title's length plus a gap,
    // measured at the size the title was printed in.
    Printer.FontSize = float(l.title.points);
    const float W = float(RoundHalfEven(Printer.TextWidth(entry.Title) + l.titleGap));
    print(entry.Name, l.name, true, W + N);

    const float a = shiftDown + l.postalA;
    const auto &b = l.postalB;
    PrintPostalCode(entry.PostalCode, l.postalPoints, u"@ＭＳ 明朝"_s, a, shiftLeft + b[0],
                    shiftLeft + b[1], shiftLeft + b[2], shiftLeft + b[3], shiftLeft + b[4],
                    shiftLeft + b[5], shiftLeft + b[6]);
    return true;
}

void PrintPostalCode(const QString &postalCode, std::int16_t points, const QString &fontName,
                     float X, float Y1, float Y2, float Y3, float Y4, float Y5, float Y6, float Y7)
{
    // FontBold stays as the name left it: the boxes are printed bold.
    Printer.FontName = fontName;
    Printer.FontSize = float(points);
    const std::array<float, 7> Y = {Y1, Y2, Y3, Y4, Y5, Y6, Y7};
    for (std::size_t k = 0; k < Y.size(); ++k) {
        SetPrintPosition(X, Y[k]);
        // One box per character; a short code leaves the last boxes blank and an eighth
        // character has no box.
        Printer.Print(postalCode.mid(qsizetype(k), 1));
    }
}

} // namespace Module1

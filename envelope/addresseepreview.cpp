// The addressee side in the preview box: a half-scale picture of the envelope's face without
// its flap. A column of one text at its table size stands where the preview's own table puts
// it; a column with more (an honorific, joint names) or set smaller to fit is drawn as the
// paper's plan has it, halved, since the table has no place for what it adds.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/abroadlayout.h"
#include "envelope/addressee.h"
#include "envelope/entrytext.h"
#include "envelope/geometry.h"
#include "envelope/postcardframes.h"
#include "envelope/previewdrawing.h"
#include "envelope/units.h"
#include "platform/dialogs.h"
#include "platform/picturebox.h"
#include "text/postalcode.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

// Size in points, then X (millimetres from the box's left) and Y (from its top).
constexpr float PreviewMmPerPoint = float(MmPerPoint);

struct Place
{
    std::int16_t points;
    float X;
    float Y;
};

struct PreviewLayout
{
    Place address1, address2, company, department, title, name, postal;
    float base;         // where the title column begins
    bool longNameShift; // the narrow 長形 envelopes move a long name up
    bool halfOfPaper;   // every column starts where the paper's does, halved (the postcard)
};

// Address1, Address2, Company, Department, Title, Name, PostalCode as {points, X, Y}; the
// title's Y is its base, before the long-name shift. Then the base, whether a long name moves,
// and whether the columns start where the paper's do, halved.
// clang-format off
constexpr std::array<PreviewLayout, 5> Layouts = {{
    {{9, 41, 14}, {9, 38, 28}, {11, 30, 17}, {10, 26, 17}, {7, 22, 17}, {12, 23, 17},
     {9, 18, 8}, 17, true, false},                                          // 長形４号
    {{9, 52, 15}, {9, 47, 32}, {11, 40, 20}, {10, 35.5f, 20}, {7, 30.8f, 20}, {12, 32, 20},
     {9, 33, 8}, 20, true, false},                                          // 長形３号
    {{11, 85, 20}, {11, 80, 50}, {12, 65, 20}, {12, 59, 20}, {9, 51.5f, 20}, {16, 53, 20},
     {14, 55, 8}, 20, false, false},                                        // 角形４号
    {{12, 105, 20}, {12, 100, 54}, {14, 75, 20}, {14, 67, 20}, {10, 57, 20}, {17, 58, 20},
     {14, 75, 8}, 20, false, false},                                        // 角形２号
    // はがき: the paper's table at half scale, its X the column's right edge from the box's left.
    {{7, 46, 12.5f}, {7, 42.75f, 16}, {6, 39.25f, 15}, {6, 36.5f, 15},
     {5, PostcardCentre / 2 + 2.5f * PreviewMmPerPoint, 14},
     {13, PostcardCentre / 2 + 6.5f * PreviewMmPerPoint, 14},
     {6, 0, 0}, 14, false, true},                                           // はがき
}};
// clang-format on

// The postcard's postal code in the preview: each digit in its frame at half scale, as on paper.
void PreviewPostcardCode(PictureBox &box, const QString &postalCode, std::int16_t points,
                         float boxWidthMm)
{
    box.FontName = u"ＭＳ 明朝"_s;
    box.FontSize = float(points);
    const float em = float(points) * PreviewMmPerPoint;
    for (std::size_t k = 0; k < PostcardFrames.size(); ++k) {
        const float centreFromRight = (PostcardFrames[k] + PostcardFrameWidth / 2) / 2;
        SetPreviewPosition(box, boxWidthMm - centreFromRight - em / 2,
                           (PostcardFrameTop + PostcardFrameHeight / 2) / 2 - em / 2);
        box.Print(postalCode.mid(qsizetype(k), 1));
    }
}

// A card's sender as the paper has it, at half scale: its columns, its code's digits in the
// box's own horizontal face, and the frames of a blank card when they print.
void PreviewCardSender(PictureBox &box, const FrontPlan &plan, const QString &face,
                       float boxWidthMm)
{
    if (plan.sender) {
        for (const CardSenderText &t : plan.sender->columns)
            PreviewFittedText(box, t.points / 2, face, false, t.down / 2,
                              boxWidthMm - t.fromRight / 2, t.text);
        box.FontName = u"ＭＳ 明朝"_s;
        box.FontSize = float(plan.sender->digitPoints) / 2;
        const float em = float(plan.sender->digitPoints) * PreviewMmPerPoint;
        for (const CardSenderText &t : plan.sender->digits) {
            SetPreviewPosition(box, boxWidthMm - (t.fromRight + em) / 2, t.down / 2);
            box.Print(t.text);
        }
    }
    if (plan.blankCardFrames) {
        box.ScaleMode = 6;
        DrawBlankCardFrames(
            [&](float down1, float fromRight1, float down2, float fromRight2, float widthMm) {
                box.Line(boxWidthMm - fromRight1 / 2, down1 / 2, boxWidthMm - fromRight2 / 2,
                         down2 / 2, widthMm / 2, PostalFrameColour);
            });
    }
}

// The customer barcode at half scale from the face's top, each bar a line of half its width
// down its middle: a line cut square is the bar's rectangle.
void PreviewBarcode(PictureBox &box, const FrontPlan &plan, float boxWidthMm)
{
    if (!plan.barcode)
        return;
    box.ScaleMode = 6;
    const BarcodePlan &barcode = *plan.barcode;
    const auto unit = float(barcode.unit);
    for (const BarcodeBar &bar : barcode.bars) {
        const float fromRight = barcode.right + (float(bar.across) + 0.5f) * unit;
        const float down = barcode.top + float(bar.down) * unit - plan.flapMm;
        const float across = boxWidthMm - fromRight / 2;
        box.Line(across, down / 2, across, (down + float(bar.length) * unit) / 2, unit / 2,
                 qRgb(0, 0, 0));
    }
}

constexpr float LongNameShift = -5;

const FrontText &TitleOf(const FrontPlan &plan)
{
    for (const FrontText &t : plan.texts) {
        if (t.column == FrontColumn::Title)
            return t;
    }
    return plan.texts.front();
}
// Space between the end of the title and the start of the name, before rounding.
constexpr double TitleGap = 1.5;

// Counts the drawings begun on the preview box, so that a preview interrupted by a newer one
// (an addressee or sender preview started from an event handled during the yield) leaves the
// box to the newer one instead of drawing over it.
unsigned previewsBegun = 0;

} // namespace

unsigned BeginPreviewDrawing()
{
    return ++previewsBegun;
}

void PreviewFront(std::int32_t n, PictureBox &box, QStringList *unfit, QString *noBarcode)
{
    // A number that names no entry (an empty book, say) leaves the box as it was.
    if (!BookEntry(n))
        return;

    box.hide();
    const QString face = GetSettings().VerticalFont;

    const EnvelopeGeometry *size = EnvelopeBySize(GetSettings().EnvelopeSize);
    if (size) {
        box.Move(float(size->boxLeft), float(size->boxTop), float(size->boxWidth),
                 float(size->boxHeight));
        box.SetEmptyPicture();
        box.show();
        const unsigned thisPreview = BeginPreviewDrawing();
        DoEvents();
        // A newer drawing has the box now, shown or hidden as it left it.
        if (thisPreview != previewsBegun)
            return;

        // The book may have been replaced during the yield: look the entry up only now.
        const AddressRecord *found = BookEntry(n);
        if (found) {
            // A copy, normalised with the settings in force: the book keeps what it read.
            const FrontEntry front = FrontEntryOf(*found, GetSettings(), CurrentHonorific());
            const AddressRecord &entry = front.entry;
            const PreviewLayout &table = Layouts[std::size_t(size->index)];
            const FrontPlan plan = PlanFrontWithCurrentSender(entry, front.settings, found);
            if (unfit)
                *unfit = plan.unfit;
            if (noBarcode)
                *noBarcode = plan.noBarcode;
            const float boxWidthMm = float(size->boxWidth) * MmPerInch / TwipsPerInch;
            if (front.settings.across) {
                // Rows at half scale where the paper has them, the boxes empty.
                PreviewAcrossLines(box, plan.across, boxWidthMm, plan.flapMm);
                PreviewCardSender(box, plan, face, boxWidthMm);
                box.show();
                return;
            }

            // The columns the table cannot place: an honorific or a joint name beside or after
            // the column's text, or the column set smaller to fit.
            std::array<bool, 6> asOnPaper{};
            for (const FrontText &t : plan.texts)
                if (t.scale < 1 || t.inColumn != 0 || t.across != 0)
                    asOnPaper[std::size_t(t.column)] = true;

            // The other columns start where this table has them, the title and the name as
            // measured here, at this table's sizes.
            float titleStart = table.base;
            float nameStart = 0;
            bool nameMeasured = false;
            const float titleShift =
                table.longNameShift && entry.Name.size() >= LongNameLength ? LongNameShift : 0.0f;
            const auto startOf = [&](const FrontText &t, const Place &place) -> float {
                if (table.halfOfPaper)
                    return (t.begin - plan.flapMm) / 2;
                if (t.column == FrontColumn::Title)
                    return titleStart = table.base + titleShift;
                if (t.column != FrontColumn::Name)
                    return place.Y;
                if (!nameMeasured) {
                    nameMeasured = true;
                    // Measured in the box's current face, which the last preview left at
                    // "ＭＳ 明朝", at the size the title was drawn in.
                    const FrontText &title = TitleOf(plan);
                    box.FontSize = float(table.title.points * title.scale);
                    const double titleWidth = box.TextWidth(title.text);
                    nameStart = float(RoundHalfEven(titleWidth + TitleGap)) + titleStart;
                }
                return nameStart;
            };
            for (const FrontText &t : plan.texts) {
                if (asOnPaper[std::size_t(t.column)]) {
                    // The box's top is the fold, its right edge the page's.
                    PreviewFittedText(box, t.points / 2, face, t.bold,
                                      (t.tableDown + t.columnStart + t.inColumn - plan.flapMm) / 2,
                                      boxWidthMm - (t.tableRight + t.across) / 2, t.text);
                    continue;
                }
                const Place &place = ColumnOf(table, t.column);
                PreviewFittedText(box, double(place.points), face, t.bold, startOf(t, place),
                                  place.X, t.text);
            }
            PreviewBarcode(box, plan, boxWidthMm);
            if (IsPostcard(GetSettings().EnvelopeSize)) {
                PreviewPostcardCode(box, BoxedPostalCode(entry.PostalCode), table.postal.points,
                                    boxWidthMm);
                PreviewCardSender(box, plan, face, boxWidthMm);
            } else {
                SetPreviewPosition(box, table.postal.X, table.postal.Y);
                box.FontName = u"ＭＳ 明朝"_s;
                box.FontSize = float(table.postal.points);
                box.Print(BoxedPostalCode(entry.PostalCode));
            }
        }
    }
    box.show();
}

} // namespace Module1

// The addressee side on paper: the plan's columns and postal-code boxes drawn on the printer's
// page, one page of the envelope's own size.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/abroadlayout.h"
#include "envelope/addressee.h"
#include "envelope/barcodelayout.h"
#include "envelope/entrytext.h"
#include "envelope/geometry.h"
#include "envelope/postcardframes.h"
#include "envelope/postcardsender.h"
#include "platform/print/pdf/sourceface.h"
#include "platform/print/printer.h"
#include "text/digits.h"
#include "text/normalise.h"

#include <array>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

// Appends the bytes of `value` to `key`.
template <typename T> void AppendKey(QByteArray &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
}

void AppendKey(QByteArray &key, const QString &text)
{
    AppendKey(key, text.size());
    key.append(reinterpret_cast<const char *>(text.constData()),
               qsizetype(text.size() * sizeof(QChar)));
}

void AppendKey(QByteArray &key, const std::vector<CardSenderText> &texts)
{
    AppendKey(key, texts.size());
    for (const CardSenderText &t : texts) {
        AppendKey(key, t.text);
        AppendKey(key, t.points);
        AppendKey(key, t.down);
        AppendKey(key, t.fromRight);
    }
}

// Everything a card's sender and frames are drawn from, so that a batch of cards holds them
// once: the plan's texts and places, the faces, the shifts and the column's dash.
QByteArray CardSenderKey(const FrontPlan &plan, const QString &face, float shiftDown,
                         float shiftLeft)
{
    QByteArray key;
    key.reserve(1024);
    AppendKey(key, plan.blankCardFrames);
    AppendKey(key, plan.sender.has_value());
    if (plan.sender) {
        AppendKey(key, plan.sender->columns);
        AppendKey(key, plan.sender->digits);
        AppendKey(key, plan.sender->digitPoints);
    }
    AppendKey(key, face);
    AppendKey(key, PostalFace());
    AppendKey(key, ChosenDash());
    AppendKey(key, shiftDown);
    AppendKey(key, shiftLeft);
    return key;
}

// A card's sender from the plan, after the addressee's code, which takes its weight from the
// name; then the frames of a blank card, lines and not text: nothing of them reaches the page's
// text. Every card of a batch has the same, which the document holds once.
void PrintCardSender(const FrontPlan &plan, const QString &face, float shiftDown, float shiftLeft)
{
    if (!plan.sender && !plan.blankCardFrames)
        return;
    Printer.PrintRepeated(CardSenderKey(plan, face, shiftDown, shiftLeft), [&] {
        if (plan.sender) {
            for (const CardSenderText &t : plan.sender->columns)
                PrintFittedText(t.text, t.points, face, false, shiftDown + t.down,
                                shiftLeft + t.fromRight);
            for (const CardSenderText &t : plan.sender->digits)
                PrintText(t.text, plan.sender->digitPoints, PostalFace(), false, shiftDown + t.down,
                          shiftLeft + t.fromRight);
        }
        if (plan.blankCardFrames)
            DrawBlankCardFrames(
                [&](float down1, float fromRight1, float down2, float fromRight2, float widthMm) {
                    Printer.Line(shiftDown + down1, shiftLeft + fromRight1, shiftDown + down2,
                                 shiftLeft + fromRight2, widthMm, PostalFrameColour);
                });
    });
}

// The customer barcode: its bars filled in black, then its text in the row below them, which
// goes from the plan to the page: a plan is printed once.
void PrintBarcode(FrontPlan &plan, float shiftDown, float shiftLeft)
{
    if (!plan.barcode)
        return;
    // The bars go to paper as cells of their grid.
    BarcodePlan &barcode = *plan.barcode;
    std::vector<QRect> cells;
    cells.reserve(barcode.bars.size());
    for (const BarcodeBar &bar : barcode.bars)
        cells.emplace_back(bar.down, bar.across, bar.length, 1);
    Printer.FillGrid(shiftDown + barcode.top, shiftLeft + barcode.right, barcode.unit,
                     std::move(cells));
    // The row reads from left to right as the envelope is read.
    SetPrintPosition(shiftDown + barcode.textDown, shiftLeft + barcode.textLeft);
    Printer.PrintAcross(std::move(barcode.textRow));
}

} // namespace

FrontPlan PlanFrontWithCurrentSender(const AddressRecord &entry, const LayoutSettings &settings,
                                     const AddressRecord *asRead)
{
    const PostcardSender &current = CurrentPostcardSender();
    FrontPlan plan;
    if (!IsPostcard(settings.envelopeSize) || !current.IsChosen()) {
        plan = PlanFront(entry, settings, current);
    } else {
        // Every card of a batch sets the same sender with the same settings: once is enough.
        thread_local struct
        {
            AddressRecord asRead;
            QString dash;
            DigitsMode digits = DigitsMode::Kanji;
            std::optional<AddressRecord> set;
        } last;
        const QString dash = ChosenDash();
        const DigitsMode digits = CurrentDigits();
        if (!last.set || last.dash != dash || last.digits != digits ||
            !SameEntry(last.asRead, current.Entry)) {
            last.set.reset();
            AddressRecord set = EntryToSet(current.Entry);
            last.asRead = current.Entry;
            last.dash = dash;
            last.digits = digits;
            last.set = std::move(set);
        }
        PostcardSender sender = current;
        sender.Entry = *last.set;
        plan = PlanFront(entry, settings, sender);
    }
    if (asRead)
        AddCustomerBarcode(plan, *asRead, settings, current.Kind);
    return plan;
}

void PrintFront(std::int32_t n, QStringList *unfit, QString *noBarcode)
{
    if (n == 0)
        return;
    // A number that names no entry begins no document: there is nothing to print.
    if (!BookEntry(n))
        return;
    LayOutFront(*BookEntry(n), GetSettings(), CurrentHonorific(), unfit, noBarcode);
    Printer.EndDoc();
}

void PrepareFirstPrint()
{
    Pdf::PrepareSourceFace(GetSettings().VerticalFont);
    Pdf::PrepareSourceFace(PostalFace());
}

bool LayOutFront(const AddressRecord &asRead, const PrintSettings &settings,
                 HonorificMode honorific, QStringList *unfit, QString *noBarcode)
{
    const QString &face = settings.VerticalFont;
    Printer.ScaleMode = 6;
    if (!EnvelopeBySize(settings.EnvelopeSize) ||
        !AddresseeSheet(settings.EnvelopeSize, settings.FlapClosed))
        return false;
    const FrontEntry front = FrontEntryOf(asRead, settings, honorific);
    FrontPlan plan = PlanFrontWithCurrentSender(front.entry, front.settings, &asRead);
    // Every position counts from the top of the sheet as it is fed.
    const float shiftDown = settings.ShiftDown - plan.sheet->upMm;
    const float shiftLeft = settings.ShiftLeft;
    Printer.Orientation = 2;
    Printer.PaperSize = 256;
    Printer.Height = plan.sheet->heightTwips;
    Printer.Width = plan.sheet->widthTwips;

    for (const FrontText &t : plan.texts)
        PrintFittedText(t.text, t.points, face, t.bold,
                        shiftDown + t.tableDown + t.columnStart + t.inColumn,
                        shiftLeft + t.tableRight + t.across);
    PrintAcrossLines(plan.across, shiftDown, shiftLeft);
    if (unfit)
        *unfit = plan.unfit;

    const FrontPostalCode &code = plan.postalCode;
    const auto &b = code.fromRight;
    PrintPostalCode(code.code, code.points, PostalFace(), shiftDown + code.down, shiftLeft + b[0],
                    shiftLeft + b[1], shiftLeft + b[2], shiftLeft + b[3], shiftLeft + b[4],
                    shiftLeft + b[5], shiftLeft + b[6]);
    PrintCardSender(plan, face, shiftDown, shiftLeft);
    PrintBarcode(plan, shiftDown, shiftLeft);
    if (noBarcode)
        *noBarcode = plan.noBarcode;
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

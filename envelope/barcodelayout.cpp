#include "envelope/barcodelayout.h"

#include "data/addressbook.h"
#include "envelope/acrossline.h"
#include "envelope/geometry.h"
#include "envelope/postcardframes.h"
#include "text/customerbarcode.h"
#include "text/postalcheck.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

constexpr double MmPerTwip = 25.4 / 1440.0;
constexpr double MmPerPoint = 25.4 / 72.0;
// The place of the code in the post office's list, when the list is at hand: the address's
// number starts after it.
QString AfterTown(const AddressRecord &entry, const QString &address)
{
    // The list is asked only when the answer can change the number: a look-up costs more than
    // the rest of the barcode.
    if (!TownMayHoldANumber(address))
        return address;
    const PostalCheckSource &check = ThePostalCheck();
    if (!check.index)
        return address;
    const QString digits = CleanPostalCode(entry.PostalCode);
    bool ok = false;
    const quint32 code = digits.toUInt(&ok);
    if (!ok || digits.size() != 7)
        return address;
    return AfterTownName(address, check.index->PlaceOfCode(code));
}

} // namespace

void AddCustomerBarcode(FrontPlan &plan, const AddressRecord &asRead,
                        const LayoutSettings &settings, PostcardKind kind)
{
    const EnvelopeGeometry *size = EnvelopeBySize(settings.envelopeSize);
    if (!settings.customerBarcode || !size)
        return;
    const bool card = IsPostcard(settings.envelopeSize);
    const double widthMm = size->pageWidth * MmPerTwip;
    const std::optional<double> widest = BarcodeSizeFor(widthMm);
    if (!widest)
        return;

    // The two lines joined by a blank, made in one piece.
    QString address;
    if (asRead.Address2.isEmpty()) {
        address = asRead.Address1;
    } else {
        address.reserve(asRead.Address1.size() + 1 + asRead.Address2.size());
        address.append(asRead.Address1).append(u' ').append(asRead.Address2);
    }
    const CustomerBarcodeResult code =
        EncodeCustomerBarcode(asRead.PostalCode, AfterTown(asRead, address));
    if (!code.barcode) {
        plan.noBarcode = CustomerBarcodeProblemText(code.problem);
        return;
    }

    BarcodePlan barcode;
    const double em = barcode.textPoints * MmPerPoint;
    const auto block = [em](double a) { return LongBarMm(a) + BarcodeTextGapMm + em; };

    // The address's lowest character, and its edge furthest from the page's right edge.
    float addressEnd = plan.postalCode.down;
    double addressLeft = 0;
    for (const FrontText &t : plan.texts) {
        addressEnd = std::max(addressEnd, t.end);
        addressLeft = std::max(addressLeft, t.tableRight + t.across + t.points * MmPerPoint);
    }
    // An address in rows: each row's cell is its em high.
    for (const AcrossLine &row : plan.across) {
        addressEnd = std::max(addressEnd, float(row.down + row.points * MmPerPoint));
        addressLeft = std::max(addressLeft, double(row.leftFromRight));
    }
    const double faceBottom = size->flapMm + size->faceHeight * MmPerTwip;
    // The lowest the barcode and its text may reach: the bottom edge's 10 mm, and on a card the
    // sender and the sender's frames, which stand below the address in its lower left.
    double floor = faceBottom - BarcodeEdgeMm;
    if (card) {
        if (kind != PostcardKind::Plain || plan.blankCardFrames)
            floor = std::min(floor, double(SenderFrameRow(kind).top) - BarcodeClearMm);
        if (plan.sender) {
            for (const std::vector<CardSenderText> *texts :
                 {&plan.sender->columns, &plan.sender->digits}) {
                for (const CardSenderText &t : *texts) {
                    if (!t.text.isEmpty())
                        floor = std::min(floor, double(t.down) - BarcodeClearMm);
                }
            }
        }
    }

    // Below the address, alone, centred across the page: as low as the manual asks, raised no
    // higher than the address leaves room for; on a card, below the postmark's field too.
    double a = *widest;
    double top = std::min(faceBottom - BarcodeBottomMm, floor) - block(a);
    top = std::max(top, double(addressEnd) + BarcodeClearMm);
    if (card)
        top = std::max(top, double(BarcodePostmarkMm) + BarcodeClearMm);
    double leftFromRight = (widthMm + BarcodeLengthMm(a)) / 2;
    if (top + block(a) > floor) {
        if (card) {
            plan.noBarcode = u"宛名の下に余白がない"_s;
            return;
        }
        // Beside the address, left of it, as low as the manual asks, in the middle of the
        // room between the address and the left edge, at the largest size the room takes.
        const double roomRight = addressLeft + BarcodeClearMm;
        const double roomLeft = widthMm - BarcodeEdgeMm - BarcodeClearMm;
        const std::optional<double> beside = BarcodeSizeWithin(roomLeft - roomRight, a);
        if (!beside) {
            plan.noBarcode = u"宛名の下にも左にも余白がない"_s;
            return;
        }
        a = *beside;
        top = faceBottom - BarcodeBottomMm - block(a);
        leftFromRight = (roomLeft + roomRight + BarcodeLengthMm(a)) / 2;
    }

    // The start code at the left as it is read.
    barcode.text = code.barcode->text;
    barcode.a = a;
    barcode.unit = BarWidthMm(a);
    const double longBar = LongBarMm(a);
    const double length = BarcodeLengthMm(a);
    barcode.top = float(top);
    barcode.bottom = float(top + longBar);
    barcode.left = float(leftFromRight);
    barcode.right = float(leftFromRight - length);
    for (int k = 0; k < CustomerBarCount; ++k)
        barcode.bars[std::size_t(k)] = BarcodeBarAt(code.barcode->bars[std::size_t(k)], k);

    // The text row, centred under the bars, in the Latin face that goes with the postal code's:
    // its characters are ASCII, each set as it is alone, so that no row is shaped anew.
    barcode.textDown = float(top + longBar + BarcodeTextGapMm);
    static const QString face = AcrossFace(PostalFace());
    barcode.textRow = ShapeEachAlone(barcode.text, RunFont{face, em, false});
    barcode.textLeft = float(leftFromRight - length / 2 + barcode.textRow.Advance() / 2);
    plan.barcode = std::move(barcode);
}

} // namespace Module1

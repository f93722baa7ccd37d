#include "envelope/barcodelayout.h"

#include "data/addressbook.h"
#include "envelope/acrossline.h"
#include "envelope/geometry.h"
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
                        const LayoutSettings &settings)
{
    const EnvelopeGeometry *size = EnvelopeBySize(settings.envelopeSize);
    if (!settings.customerBarcode || !size || IsPostcard(settings.envelopeSize))
        return;
    const double widthMm = size->pageWidth * MmPerTwip;
    const std::optional<double> a = BarcodeSizeFor(widthMm);
    if (!a)
        return;

    QString address = asRead.Address1;
    if (!asRead.Address2.isEmpty())
        address += u' ' + asRead.Address2;
    const CustomerBarcodeResult code =
        EncodeCustomerBarcode(asRead.PostalCode, AfterTown(asRead, address));
    if (!code.barcode) {
        plan.noBarcode = CustomerBarcodeProblemText(code.problem);
        return;
    }

    BarcodePlan barcode;
    barcode.text = code.barcode->text;
    barcode.a = *a;
    barcode.unit = BarWidthMm(*a);
    const double longBar = LongBarMm(*a);
    const double em = barcode.textPoints * MmPerPoint;
    const double block = longBar + BarcodeTextGapMm + em;

    // Below the address, alone: as low as the manual asks, raised no higher than the address
    // leaves room for, never nearer the bottom edge than its 10 mm.
    float addressEnd = plan.postalCode.down;
    for (const FrontText &t : plan.texts)
        addressEnd = std::max(addressEnd, t.end);
    const double faceBottom = size->flapMm + size->faceHeight * MmPerTwip;
    double top = faceBottom - BarcodeBottomMm - block;
    if (top < addressEnd + BarcodeClearMm)
        top = addressEnd + BarcodeClearMm;
    if (top + block > faceBottom - BarcodeEdgeMm) {
        plan.noBarcode = u"宛名の下に余白がない"_s;
        return;
    }

    // Centred across the envelope; the start code at the left as it is read.
    const double length = BarcodeLengthMm(*a);
    const double leftFromRight = (widthMm + length) / 2;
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
    barcode.textLeft = float(widthMm / 2 + barcode.textRow.Advance() / 2);
    plan.barcode = std::move(barcode);
}

} // namespace Module1

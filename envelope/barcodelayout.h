#pragma once

// The customer barcode added to the addressee side's plan: where it goes below the address.

#include "envelope/addresseelayout.h"

struct AddressRecord;

namespace Module1 {

// Adds the customer barcode of `asRead` (the entry as the book holds it, not yet set) to `plan`
// when `settings` ask for one: below the address, alone, as low as the manual asks; on an
// envelope whose address leaves no room below, left of the address when the room there takes
// it; on a card (of `kind`, whose sender's frames it keeps clear of) below the address and above
// the sender. An entry whose address gives no barcode, or that leaves it no room, gets none, and
// plan.noBarcode says why.
void AddCustomerBarcode(FrontPlan &plan, const AddressRecord &asRead,
                        const LayoutSettings &settings, PostcardKind kind);

} // namespace Module1

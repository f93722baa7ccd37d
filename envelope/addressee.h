#pragma once

#include "envelope/addresseelayout.h"
#include "envelope/honorific.h"
#include "envelope/sender.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class PictureBox;
struct AddressRecord;
struct PrintSettings;

namespace Module1 {

// Prints the addressee side of entry n as one page. n of 0 does nothing; a number that names
// no entry prints nothing. RuntimeError from the printer reaches the caller. `unfit` gets the
// fields that did not fit; `noBarcode` why the entry has no customer barcode, as LayOutFront.
void PrintFront(std::int32_t n, QStringList *unfit = nullptr, QString *noBarcode = nullptr);
// Makes now what the first addressee print of a session would otherwise make on the way: the
// PDF's source faces of the vertical font and the postal code's face. For the idle moment
// after the window has started; a print does the same whenever it finds them not made.
void PrepareFirstPrint();
// The drawing of PrintFront: sets up Printer's page for the envelope size of `settings` and
// draws the plan of the entry, as the book holds it, onto the page being
// printed, ending nothing. Every print of the addressee side, one envelope or a batch, goes
// through it. False, with nothing drawn, for a size that has no layout. `unfit` gets the fields
// that did not fit; `noBarcode` why the entry has no customer barcode when one was asked for
// (empty when it has one or none was asked for).
bool LayOutFront(const AddressRecord &entry, const PrintSettings &settings, HonorificMode honorific,
                 QStringList *unfit = nullptr, QString *noBarcode = nullptr);
void PrintPostalCode(const QString &postalCode, std::int16_t points, const QString &fontName,
                     float X, float Y1, float Y2, float Y3, float Y4, float Y5, float Y6, float Y7);

// The plan of the addressee side that the paper and the preview draw: PlanFront of `entry`
// (already set) with the current postcard sender, set (EntryToSet) on a card, and the customer
// barcode of `asRead` (the entry as the book holds it) when the settings ask for one.
FrontPlan PlanFrontWithCurrentSender(const AddressRecord &entry, const LayoutSettings &settings,
                                     const AddressRecord *asRead = nullptr);

// Normalises a copy of entry n and draws the addressee side into the box at half scale.
// `unfit` gets the fields that did not fit; `noBarcode` why the entry has no customer barcode,
// as LayOutFront.
void PreviewFront(std::int32_t n, PictureBox &box, QStringList *unfit = nullptr,
                  QString *noBarcode = nullptr);

} // namespace Module1

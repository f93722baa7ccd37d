#pragma once

#include "envelope/postcardframes.h"
#include "envelope/postcardsender.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class PictureBox;
struct AddressRecord;
struct PrintSettings;

namespace Module1 {

// The sender on the back of 長形 envelopes; the 角形 sizes have no sender side.
void PrintSender(std::int32_t n, QStringList *unfit = nullptr);
// The layout of PrintSender, shared by every print of the sender side: sets up Printer's page
// and draws the entry onto the page being printed, ending nothing. False, with nothing drawn,
// for the 角形 sizes.
// The entry is set from a copy (EntryToSet); `unfit` gets the fields that did not fit.
bool LayOutSender(const AddressRecord &entry, const PrintSettings &settings,
                  QStringList *unfit = nullptr);
void PrintSenderPostalCode(std::int32_t n, float X, float Y);
void PrintSenderPostalCode(const QString &postalCode, float X, float Y);
void PreviewSender(PictureBox &box, std::int32_t n, QStringList *unfit = nullptr);

// One text of a card's sender as it goes on paper: its cell's corner in mm down from the card's
// top and across from its right edge (the column's right edge), and its size.
struct CardSenderText
{
    QString text;
    double points;
    float down;
    float fromRight;
};

// The sender on the address side of a card, in its lower left: its columns, in the layout's
// vertical face, left of the addressee and above the sender's frames of the card's kind, laid
// out as the 長形 envelopes' sender side lays them out; the seven digits of its postal code,
// upright in the postal code's face, each centred in its frame; and the fields that did not fit.
struct CardSenderPlan
{
    std::vector<CardSenderText> columns;
    std::vector<CardSenderText> digits; // one a frame; a short code leaves empty texts
    std::int16_t digitPoints = 0;
    float edgeFromRight = 0; // the columns' edge nearest the addressee, from the card's right edge
    QStringList unfit;
};

// The layout of `sender` (already set, EntryToSet) on a card of `kind`.
CardSenderPlan PlanCardSender(const AddressRecord &sender, PostcardKind kind, const QString &face);

} // namespace Module1

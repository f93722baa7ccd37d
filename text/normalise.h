#pragma once

// text: normalisation of field text for vertical writing. Qt Core and ICU; it may use data.

#include <QString>
#include <cstdint>

namespace Module1 {

// Rewrites field text for vertical setting. Mode 1 is the postal code; any other mode is text.
QString NormaliseText(const QString &text, std::int32_t mode);

// The characters the normalisation makes into the dash, and the dash it makes of them: the
// first character of HyphenChar (kept whole outside the BMP), "ー" when there is none.
QString DashLikeCharacters();
QString ChosenDash();

// Normalises entry n of AddressBook in place. Does nothing when n names no entry.
void NormaliseRecord(std::int32_t n);

} // namespace Module1

#pragma once

#include <QString>
#include <cstdint>

class PictureBox;

namespace Module1 {

// Prints the addressee side of entry n as one page. n of 0 does nothing; a number that names
// no entry prints nothing. RuntimeError from the printer reaches the caller.
void PrintFront(std::int32_t n);
void PrintPostalCode(const QString &postalCode, std::int16_t points, const QString &fontName,
                     float X, float Y1, float Y2, float Y3, float Y4, float Y5, float Y6, float Y7);

// Normalises entry n and draws the addressee side into the box at half scale.
void PreviewFront(std::int32_t n, PictureBox &box);

// Every drawing that takes over the preview box counts itself here, so that an addressee
// preview waiting in its yield leaves the box to whichever drawing began after it.
unsigned BeginPreviewDrawing();

} // namespace Module1

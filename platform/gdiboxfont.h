#pragma once

#include "platform/gdi.h"

#include <QtGlobal>

// What the picture box and the GDI layer share: each box owns a stock handle that stands for
// its own font, and a LOGFONT's height is turned into the em the renderer takes.

HGDIOBJ RegisterBoxFont(HDC box);
void UnregisterBoxFont(HGDIOBJ handle);

// The em in pixels: a negative height is the character height itself, a positive one the cell
// height (ascent plus descent) of the face. 0 when the height asks for no particular size.
qreal LogFontEmPixels(const LOGFONT &logFont);

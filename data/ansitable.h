#pragma once

#include "platform/ansi.h"

#include <QByteArrayView>

// The same decoding as AnsiToUnicode (strict code page 932, the first bad byte reported), done
// with a table. The table is filled once from AnsiToUnicode itself, one character at a time, so
// the platform's converter stays the only authority on the code page; the loop over a large
// file then runs several times faster than the converter's general path.
AnsiDecoded AnsiToUnicodeByTable(QByteArrayView bytes);

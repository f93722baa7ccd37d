#pragma once

#include "platform/files/ansi.h"

#include <QByteArrayView>

// The same decoding as AnsiToUnicode (strict code page 932, the first bad byte reported), done
// with a table. The table is filled once from AnsiToUnicode itself, one character at a time, so
// the platform's converter stays the only authority on the code page; the loop over a large
// file then runs several times faster than the converter's general path.
AnsiDecoded AnsiToUnicodeByTable(QByteArrayView bytes);

// The same decoding into a buffer of the caller's, which must have room for bytes.size() code
// units (no character of the code page is more than one). Returns the number of code units
// written; bad is set to the offset of the first bad byte, or -1, and on failure the units
// before that byte have been written.
qsizetype AnsiToUnicodeByTableInto(QByteArrayView bytes, char16_t *out, qsizetype &bad);

// Offset of the first byte that begins no character of the code page, or -1: the same verdict
// as decoding, for bytes whose text is not wanted.
qsizetype FirstBadAnsiByte(QByteArrayView bytes);

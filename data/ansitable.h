#pragma once

#include "platform/files/ansi.h"

#include <QByteArrayView>
#include <array>

// The same decoding as AnsiToUnicode (strict code page 932, the first bad byte reported), done
// with a table. The table is filled at build time from AnsiToUnicode itself, one character at a
// time, so the platform's converter stays the only authority on the code page (the tests hold
// the two to each other for every sequence of one and two bytes); the loop over a large file
// then runs several times faster than the converter's general path.
AnsiDecoded AnsiToUnicodeByTable(QByteArrayView bytes);

// The same decoding into a buffer of the caller's, which must have room for bytes.size() code
// units (no character of the code page is more than one). Returns the number of code units
// written; bad is set to the offset of the first bad byte, or -1, and on failure the units
// before that byte have been written.
qsizetype AnsiToUnicodeByTableInto(QByteArrayView bytes, char16_t *out, qsizetype &bad);

// Offset of the first byte that begins no character of the code page, or -1: the same verdict
// as decoding, for bytes whose text is not wanted.
qsizetype FirstBadAnsiByte(QByteArrayView bytes);

// The table itself, for a reader that decodes many short values in one go and would otherwise
// pay a call and the table's look-up for each of them.
struct AnsiTable
{
    // U+FFFF is a noncharacter that no code page 932 byte sequence decodes to.
    static constexpr char16_t Invalid = 0xFFFF;
    std::array<char16_t, 256> single;
    std::array<bool, 256> lead;
    std::array<char16_t, 65536> pair; // lead byte * 256 + trail byte
};
const AnsiTable &TheAnsiTable();

// Walks the bytes as characters: with Write, writes them at out (room for bytes.size() units);
// returns the number of UTF-16 units, and sets bad to the offset of the first byte that begins
// no character (or -1).
template <bool Write>
inline qsizetype AnsiWalk(const AnsiTable &table, QByteArrayView bytes, char16_t *out,
                          qsizetype &bad)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype units = 0;
    qsizetype i = 0;
    bad = -1;
    while (i < n) {
        const unsigned b = p[i];
        char16_t c = table.single[b];
        qsizetype length = 1;
        if (c == AnsiTable::Invalid) {
            c = table.lead[b] && i + 1 < n ? table.pair[std::size_t(b * 256 + p[i + 1])]
                                           : AnsiTable::Invalid;
            length = 2;
            if (c == AnsiTable::Invalid) {
                bad = i;
                break;
            }
        }
        if constexpr (Write)
            out[units] = c;
        ++units;
        i += length;
    }
    return units;
}

#include "data/ansitable.h"

#include <array>
#include <memory>

namespace {

// U+FFFF is a noncharacter that no code page 932 byte sequence decodes to.
constexpr char16_t Invalid = 0xFFFF;

struct Table
{
    std::array<char16_t, 256> single;
    std::array<bool, 256> lead;
    std::array<char16_t, 65536> pair; // lead byte * 256 + trail byte
};

// What the converter makes of exactly these bytes, when they are one whole character.
char16_t DecodeOne(const char *bytes, qsizetype size)
{
    return AnsiCharacter(QByteArrayView(bytes, size)).value_or(Invalid);
}

std::unique_ptr<Table> BuildTable()
{
    auto table = std::make_unique<Table>();
    table->pair.fill(Invalid);
    for (int b = 0; b < 256; ++b) {
        const char one = char(b);
        table->single[std::size_t(b)] = DecodeOne(&one, 1);
        table->lead[std::size_t(b)] = false;
        if (table->single[std::size_t(b)] != Invalid)
            continue;
        // A byte that is no character alone may begin a double-byte one.
        for (int t = 0; t < 256; ++t) {
            const char two[2] = {char(b), char(t)};
            const char16_t c = DecodeOne(two, 2);
            table->pair[std::size_t(b * 256 + t)] = c;
            if (c != Invalid)
                table->lead[std::size_t(b)] = true;
        }
    }
    return table;
}

const Table &TheTable()
{
    static const std::unique_ptr<Table> table = BuildTable();
    return *table;
}

} // namespace

namespace {

// Walks the bytes as characters: with out null, only measures; returns the number of UTF-16
// units, and sets bad to the offset of the first byte that begins no character (or -1).
template <bool Write>
qsizetype Walk(const Table &table, QByteArrayView bytes, char16_t *out, qsizetype &bad)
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
        if (c == Invalid) {
            c = table.lead[b] && i + 1 < n ? table.pair[std::size_t(b * 256 + p[i + 1])] : Invalid;
            length = 2;
            if (c == Invalid) {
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

} // namespace

AnsiDecoded AnsiToUnicodeByTable(QByteArrayView bytes)
{
    const Table &table = TheTable();
    AnsiDecoded result;
    // Measure first, so the text gets a buffer of its exact size: for a book of kanji the
    // decoded text is about half as many units as the file has bytes.
    qsizetype bad = -1;
    const qsizetype units = Walk<false>(table, bytes, nullptr, bad);
    result.badByteOffset = bad;
    result.text.resize(units);
    Walk<true>(table, bytes.first(bad < 0 ? bytes.size() : bad),
               reinterpret_cast<char16_t *>(result.text.data()), bad);
    return result;
}

qsizetype AnsiToUnicodeByTableInto(QByteArrayView bytes, char16_t *out, qsizetype &bad)
{
    return Walk<true>(TheTable(), bytes, out, bad);
}

qsizetype FirstBadAnsiByte(QByteArrayView bytes)
{
    qsizetype bad = -1;
    Walk<false>(TheTable(), bytes, nullptr, bad);
    return bad;
}

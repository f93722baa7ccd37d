#include "data/ansitable.h"

#include <array>
#include <memory>

namespace {

constexpr char16_t Invalid = AnsiTable::Invalid;

// What the converter makes of exactly these bytes, when they are one whole character.
char16_t DecodeOne(const char *bytes, qsizetype size)
{
    return AnsiCharacter(QByteArrayView(bytes, size)).value_or(Invalid);
}

std::unique_ptr<AnsiTable> BuildTable()
{
    auto table = std::make_unique<AnsiTable>();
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

} // namespace

const AnsiTable &TheAnsiTable()
{
    static const std::unique_ptr<AnsiTable> table = BuildTable();
    return *table;
}

AnsiDecoded AnsiToUnicodeByTable(QByteArrayView bytes)
{
    const AnsiTable &table = TheAnsiTable();
    AnsiDecoded result;
    // Measure first, so the text gets a buffer of its exact size: for a book of kanji the
    // decoded text is about half as many units as the file has bytes.
    qsizetype bad = -1;
    const qsizetype units = AnsiWalk<false>(table, bytes, nullptr, bad);
    result.badByteOffset = bad;
    result.text.resize(units);
    AnsiWalk<true>(table, bytes.first(bad < 0 ? bytes.size() : bad),
                   reinterpret_cast<char16_t *>(result.text.data()), bad);
    return result;
}

qsizetype AnsiToUnicodeByTableInto(QByteArrayView bytes, char16_t *out, qsizetype &bad)
{
    return AnsiWalk<true>(TheAnsiTable(), bytes, out, bad);
}

qsizetype FirstBadAnsiByte(QByteArrayView bytes)
{
    qsizetype bad = -1;
    AnsiWalk<false>(TheAnsiTable(), bytes, nullptr, bad);
    return bad;
}

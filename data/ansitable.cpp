#include "data/ansitable.h"

namespace {

// Filled at build time from the converter itself (ansitablegen.cpp), so the program starts
// with it in place.
constexpr AnsiTable Table =
#include "ansitabledata.inc"
    ;

} // namespace

const AnsiTable &TheAnsiTable()
{
    return Table;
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

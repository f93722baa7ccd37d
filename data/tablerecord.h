#pragma once

#include "data/addressbook.h"
#include "data/tableplan.h"
#include "data/textarena.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

// The entries of a table book, made of a row's cells by the plan of its header.

// Where the entries of a whole book keep what they make of their cells: joined texts as slices
// of a few large blocks, and the table fields in blocks of many entries, each entry's pointer
// sharing its block. A book of 100,000 entries then costs a few hundred allocations instead of
// a million small ones.
class TableStore
{
public:
    TextArena text;
    // The fields of one more entry, made where they are kept, and then the pointer that holds
    // them.
    TableFields &next();
    std::shared_ptr<const TableFields> last() const;

private:
    // Blocks start small, so that one entry made alone (the column dialog's) holds no large
    // block, and grow to this many entries.
    static constexpr std::size_t LargestBlockEntries = 1024;
    std::shared_ptr<std::vector<TableFields>> block_;
    std::size_t nextBlockEntries_ = 4;
};

// A cell's text without the spaces around, as QStringView::trimmed gives it.
inline QStringView TrimmedCell(QStringView cell)
{
    // No character past the ideographic space is a space: kana and kanji, nearly every
    // character of a name or an address, need not be looked up.
    if (cell.isEmpty() || (cell.front().unicode() > u'\u3000' && cell.back().unicode() > u'\u3000'))
        return cell;
    const auto space = [](QChar c) { return c.unicode() <= u'\u3000' && c.isSpace(); };
    return space(cell.front()) || space(cell.back()) ? cell.trimmed() : cell;
}

// Where a cell of a row stands in the row's text.
struct CellSpan
{
    qsizetype at = 0;
    qsizetype units = 0;
};

// The entry a row of cells makes with these roles. jointOverflow is set when the row gives more
// than five joint names (the first five are kept). store: where a book's entries keep their
// texts and fields (none: the entry its own).
AddressRecord TableRecordOf(const QStringList &cells, const std::vector<ColumnRole> &roles,
                            bool &jointOverflow);

// The same for a row whose cells lie one after another in text, as the reader keeps them.
AddressRecord TableRecordOf(const char16_t *text, const CellSpan *cells, std::size_t count,
                            const std::vector<ColumnRole> &roles, bool &jointOverflow,
                            TableStore *store);

// The text of List1 for entry n of a table book: the number, the name, and 「（印刷しない）」
// for an entry the book marks.
QString TableRecordLabel(std::int32_t n, const AddressRecord &record);

// What a postal code cell leaves in doubt.
enum class PostalDoubt : std::uint8_t {
    None,
    Exponent,  // a number in exponent form (9.80E+06): its digits are lost, none are kept
    SixDigits, // six digits: the leading 0 lost, or a digit missing
};

// The postal code of a cell as spreadsheets and people leave it, written at out (room for
// cell.size() units): 〒, spaces, ="…" and ' taken off, no = or " kept. Returns the units
// written.
qsizetype CleanPostalCode(QStringView cell, char16_t *out, PostalDoubt &doubt);

// What the making of one entry found to tell the user.
struct TableRecordNotes
{
    bool jointOverflow = false; // more than five joint names: the first five are kept
    bool noAddress = false;
    bool noName = false;
    PostalDoubt postal = PostalDoubt::None;
};

// The entry of a row whose count cells stand in text (units in all), made by plan in record;
// with label, also its text of List1 for entry number.
void TableRecordInto(const TablePlan &plan, const char16_t *text, const CellSpan *cells,
                     std::size_t count, qsizetype units, TableStore &store, std::int32_t number,
                     QString *label, AddressRecord &record, TableRecordNotes &notes);

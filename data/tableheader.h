#pragma once

#include "data/addressbook.h"
#include "data/tablecolumns.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Address books with a header row, as other programs and spreadsheets write them: a *table
// book*. Its first row names the columns; each further row is one entry, read by the usual CSV
// rules (quoted cells may hold commas, doubled quotes and line ends). A file is a table book
// when its first row holds at least two names of the column table (data/tablecolumns.h); every
// other file is a seven-value book, read by AddressCsvStream.
// Encodings are decided as for the seven-value book (CsvPrescan).

// The header row of a table book.
struct TableHeader
{
    QStringList cells;             // as the file writes them
    std::vector<ColumnRole> roles; // one per cell: by its name, or as the user chose
    qsizetype lines = 1;           // how many lines of the file the row takes
    int rowsAbove = 0;             // rows of the file above it (titles), which are not read
};

// Whether the roles give what an envelope needs: a name (氏名, or 姓 and 名) and an address.
bool HasNameColumn(const std::vector<ColumnRole> &roles);
bool HasAddressColumn(const std::vector<ColumnRole> &roles);
// What a book read by `header` holds for the settings that follow it; a book without a header
// row (none) holds nothing.
BookColumns ColumnsOfBook(const std::optional<TableHeader> &header);

// The roles of a header's cells as the user chose them, one choice per cell: a cell whose
// choice is the one its name falls under keeps the finer role of its name (都道府県 stays the
// first part of the address, 連名2(姓) the family name of the second joint name).
std::vector<ColumnRole> RolesOfChoice(const QStringList &cells,
                                      const std::vector<ColumnField> &choice);

// Rows of a file the header is looked for in: titles and dates may stand above it.
constexpr int HeaderSearchRows = 10;

// The first rows of a file, found while the first pass runs: each one's bytes up to the line
// end that is outside quotes (blank lines passed over, a byte-order mark left out).
class FirstRowScan
{
public:
    void feed(QByteArrayView bytes);
    // The first row, once it is complete or the file ended; empty when the row is too long to be
    // a header or the file holds none.
    QByteArray row() const { return rows().value(0); }
    // Up to HeaderSearchRows rows, up to the first that is too long to be a header.
    QList<QByteArray> rows() const;
    // The file begins with the UTF-8 byte-order mark.
    bool mark() const { return mark_; }

private:
    void take(char c);

    QList<QByteArray> rows_;
    QByteArray row_;
    qsizetype markBytes_ = 0;
    bool mark_ = false;
    bool quoted_ = false;
    bool done_ = false;
    bool tooLong_ = false;
};

// The file's header, when one of its first rows makes it a table book (rows above it hold no
// more than two cells: a title, a date); the roles by the names alone. A first row that has no
// digit and is no row of seven values is a header too, one whose columns are to be chosen; so
// is a row of seven that all read as titles (filled, short, with rows below that hold digits).
std::optional<TableHeader> TableHeaderOf(const QList<QByteArray> &rows, bool utf8);
// The same for rows read whole as text by a reader of another format (data/tablerows.h), whose
// first row is always a header: that row when none other is found.
std::optional<TableHeader> TableHeaderOfRows(const std::vector<QStringList> &rows);
// The same for the first row alone.
std::optional<TableHeader> TableHeaderOf(QByteArrayView firstRow, bool utf8);

// The choice of columns for a header, when one is known (remembered, or given on the command
// line); nullopt to read the columns by their names.
using ColumnsFor = std::function<std::optional<std::vector<ColumnRole>>(const TableHeader &)>;

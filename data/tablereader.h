#pragma once

#include "data/csvreader.h"
#include "data/tableheader.h"
#include "data/tableplan.h"
#include "data/tablerecord.h"
#include "data/tablerows.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TableProblemKind {
    // The file is refused: nothing of it is loaded.
    HeaderOnly,        // the header row and no entry
    DuplicateColumn,   // two cells of the header of the same name (text: the name)
    NeedsColumns,      // no name column or no address column: the columns must be chosen
    NotABook,          // a kind of file no book is kept in (text: what it looks like)
    BrokenSpreadsheet, // a spreadsheet cut off or damaged
    NoSheet,           // a spreadsheet with no sheet to read
    SpreadsheetTooLarge,
    UnclosedCard, // a vCard not closed by END:VCARD (line: where it begins)
    // The file is loaded, and the user is told once.
    ShortRow,          // rows with fewer cells than the header (count: how many rows)
    LongRow,           // rows with cells beyond the header; those cells are not read
    LongCell,          // rows with a cell longer than MaxCellUnits: kept to its start
    TooManyJointNames, // entries with more than five joint names: the first five are kept
    RowsAboveHeader,   // rows above the header (titles, dates), not read (count: how many)
    NoAddress,         // entries with no address (entries: which)
    NoName,            // entries with no name
    PostalExponent,    // postal codes in exponent form, whose digits are lost: left empty
    PostalSixDigits,   // postal codes of six digits
    UnusedColumns,     // columns that hold text and give nothing (text: their names)
};

struct TableProblem
{
    explicit TableProblem(TableProblemKind k, qsizetype l = 0, std::int64_t c = 0)
        : kind(k), line(l), count(c)
    {}

    TableProblemKind kind;
    qsizetype line = 0;     // the first line concerned, from 1
    std::int64_t count = 0; // how many rows the problem concerns
    QString text;           // DuplicateColumn: the name; NeedsColumns: what is missing
    int firstColumn = 0;    // DuplicateColumn: the two columns, from 1
    int secondColumn = 0;
    // The entries concerned, from 1, for the problems of entries: the first MaxToldEntries.
    std::vector<std::int32_t> entries;
    static constexpr std::size_t MaxToldEntries = 20;
};

bool IsRefusal(TableProblemKind kind);

struct TableRead
{
    BookRead entries; // records and labels; a refusal for bad bytes, NULs or too many entries
    std::vector<TableProblem> problems;
    // The first entries' cells as the file holds them, for the column dialog to show.
    std::vector<QStringList> sample;
};

// The most code units of a cell that are kept: no column of any envelope holds this many even
// at its smallest size, nor do five joint names in one cell. The rest of a longer cell is not
// kept (and the user is told), so that one huge cell costs no more than an ordinary one.
constexpr qsizetype MaxCellUnits = 4096;

// Number of entries the column dialog shows.
constexpr int SampleRows = 3;

// The reader of a table book, fed the whole file (header row included) piece by piece.
class TableReader
{
public:
    // roles: those of header, perhaps as the user chose them. When they lack a name or an
    // address column, only the sample is read and the file is refused with NeedsColumns.
    TableReader(const TableHeader &header, const CsvPrescan &prescan,
                std::size_t maxEntries = MaxAddressBookEntries);
    // The splitter holds on to the reader: it stays where it was made.
    TableReader(const TableReader &) = delete;
    TableReader &operator=(const TableReader &) = delete;
    bool feed(QByteArrayView bytes);
    // Or the book's rows one after another, header row included, as a reader of another format
    // finds them (the rows above the header too): count cells standing in text; line: where the
    // row stands, from 1; even: the row's empty cells at its end are left out, and it is not
    // short.
    bool feedRow(const char16_t *text, const CellSpan *cells, std::size_t count, qsizetype line,
                 bool even);
    // Room for about this many entries, made at once: a reader of another format knows its
    // rows before it feeds them.
    void expect(std::size_t rows);
    TableRead finish();

private:
    friend class CsvSplitter<TableReader>;
    bool stopped() const { return stopped_ || read_.entries.refused; }
    void encoding(bool mark) { utf8_ = utf8_ || mark; }
    void blankLine(qsizetype) {}
    void value(QByteArrayView bytes, qsizetype line, CsvValueEnd end);
    static constexpr bool TakesLines = true;
    const char *line(const char *p, const char *end, qsizetype line);

    // The lines of the book's body are read at once, split and decoded in one walk (line());
    // the cells of any other row are kept as bytes until it ends, and decoded together then.
    void endRow();
    bool decodeRow();
    // The entry of the row whose cells stand in text (where spans say); beyond: it has text in
    // cells past the header.
    void takeRow(std::size_t count, bool beyond, const char16_t *text, const CellSpan *spans);
    void refuse(CsvProblemKind kind, qsizetype line, std::int64_t record = 0);
    void tell(TableProblemKind kind, qsizetype line, std::int32_t entry = 0);

    struct RawCell
    {
        qsizetype kept; // where its bytes begin in rowBytes_
        qsizetype size;
        qsizetype line; // where the value begins
        // A cell cut to its start (only its first bytes kept): the first fault of all its bytes.
        std::optional<CsvProblem> fault;
    };
    // The cells of a row are kept only up to the header's count, and each only to its start.
    std::size_t keptCells() const;
    // The units of a cell of units that are kept (cut, when it is longer than MaxCellUnits).
    qsizetype keptUnits(const char16_t *text, qsizetype units);

    TableHeader header_;
    TablePlan plan_;
    TableRead read_;
    TableStore store_;
    // Columns some field takes: their cells are decoded; the others are checked and stand as
    // empty (all are decoded for the header and the sample).
    std::vector<std::uint8_t> wanted_;
    std::vector<RawCell> rawCells_;
    std::string rowBytes_;
    // The row's text, its cells one after another, and where each cell stands in it (the
    // first of spans_, as many as the row has cells). The buffers keep their room from row to
    // row.
    std::vector<char16_t> rowText_;
    std::vector<CellSpan> spans_;
    qsizetype rowUnits_ = 0;
    bool rowHasText_ = false;
    // Of the row being read: text in a cell past the header; the first fault of those cells;
    // a cell cut to its start.
    bool beyondText_ = false;
    std::optional<CsvProblem> beyondFault_;
    bool rowCut_ = false;
    // The room rowText_ starts with. A line longer than the room is read value by value, which
    // makes the room large enough for it.
    static constexpr std::size_t LineRoom = 4096;
    std::size_t maxEntries_;
    bool utf8_;
    bool sampleOnly_;
    bool headerPassed_ = false;
    bool evenRow_ = false;
    int rowsAbove_ = 0; // rows above the header still to pass over
    // Columns no field takes that held text in some entry.
    std::vector<std::uint8_t> unusedText_;
    std::uint64_t unusedWord_ = 0; // the same for the first 64 columns, as the walk finds them
    bool stopped_ = false;
    qsizetype rowLine_ = 0;
    CsvSplitter<TableReader> split_{*this};
};

// A book read whole as rows by a reader of another format: its header found among the rows (or
// chosen by columns), its entries made by the table reader. header: set to the header read by.
TableRead ReadTableRows(const TableRows &rows, const ColumnsFor &columns, std::size_t maxEntries,
                        std::optional<TableHeader> &header);

// The same for a vCard file, its cards made into entries as they are read, each in the room of
// the one before: the book ReadTableRows makes of VCardRows(bytes).
TableRead ReadVCardBook(QByteArrayView bytes, const ColumnsFor &columns, std::size_t maxEntries,
                        std::optional<TableHeader> &header);

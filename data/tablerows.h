#pragma once

#include "data/tablerecord.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A book read whole as rows of text, by a reader of a format other than comma-separated text
// (tab- or semicolon-separated text, UTF-16 text, vCard, spreadsheets), for the table reader to
// make entries of as it does of a CSV file's rows.

// Why the file could not be made into rows.
enum class RowsProblemKind {
    NotABook,        // the file is of a kind no book is kept in (text: what it looks like)
    BrokenContainer, // a spreadsheet whose container is cut off or damaged
    NoSheet,         // a spreadsheet with no sheet to read
    UnclosedCard,    // a vCard that BEGIN:VCARD opens and no END:VCARD closes (line)
    NotCodePage932,  // text whose bytes are neither UTF-8 nor code page 932 (line)
    TooLarge,        // a spreadsheet larger inside than the limit of a book
};

struct RowsProblem
{
    RowsProblemKind kind;
    qsizetype line = 0;
    QString text;
};

// The rows, their cells' text one after another in one buffer: a book of many thousand
// entries costs a few allocations, not one for each cell.
class TableRows
{
public:
    std::optional<RowsProblem> problem; // set: the file is refused
    // Rows are as wide as the widest (a spreadsheet leaves out the empty cells at a row's end):
    // a row with fewer cells is not told as short.
    bool even = false;

    std::size_t size() const { return rows_.size(); }
    qsizetype line(std::size_t row) const { return rows_[row].line; } // from 1
    std::size_t count(std::size_t row) const { return rows_[row].count; }
    const CellSpan *spans(std::size_t row) const { return spans_.data() + rows_[row].first; }
    const char16_t *text() const { return text_.data(); }
    QStringList cells(std::size_t row) const;
    qsizetype cellsInAll() const { return qsizetype(spans_.size()); }

    // A row is written cell after cell; a row of no text is no row, and with trimEnd the cells
    // without text at its end are left out.
    void beginRow(qsizetype line);
    void addCell(QStringView text);
    // The row's next cell is at column (from 0): the cells before it are empty. A column
    // before the next is the next.
    void addCellAt(std::size_t column, QStringView text);
    void endRow(bool trimEnd = false);
    void addRow(const QStringList &cells, qsizetype line);
    // A row of count cells whose text is at text, as spans give it.
    void addRow(qsizetype line, const char16_t *text, const CellSpan *cells, std::size_t count);
    void clear();
    // Room for about this many units of text and cells, made at once.
    void reserve(qsizetype units, qsizetype cells);

private:
    struct Row
    {
        std::size_t first;
        std::uint32_t count;
        qsizetype line;
    };
    std::vector<char16_t> text_;
    std::vector<CellSpan> spans_;
    std::vector<Row> rows_;
};

// Without the ASCII spaces around, as QByteArrayView::trimmed leaves it; looked at where it
// stands, without a call (the readers trim short values by the thousand).
inline QByteArrayView AsciiTrimmed(QByteArrayView text)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Text split into rows at line ends outside quotes and into cells at separator, by the same
// rules as a CSV file: a cell that begins with a double quote runs to the next lone one, and ""
// in it is one double quote. Blank lines hold no row.
TableRows DelimitedRows(QStringView text, QChar separator);

// A vCard file (versions 2.1, 3.0 and 4.0): one row per card, under a header row of names the
// column table holds. Folded lines are unfolded, quoted-printable values decoded, and a value
// in CHARSET=SHIFT_JIS read as code page 932 (others as UTF-8).
TableRows VCardRows(QByteArrayView bytes);
// The same rows handed to take one at a time (the header row first), each in the room of the
// one before: take(line, text, cells, count, bytesRead). Returns what VCardRows sets as the
// problem.
using RowTaker = std::function<void(qsizetype line, const char16_t *text, const CellSpan *cells,
                                    std::size_t count, qsizetype bytesRead)>;
std::optional<RowsProblem> EachVCardRow(QByteArrayView bytes, const RowTaker &take);
// Whether the file begins (after a byte-order mark and blank lines) as a vCard does.
bool LooksLikeVCard(QByteArrayView head);

// The first sheet of an Office Open XML (.xlsx) or OpenDocument (.ods) spreadsheet, one row per
// row of the sheet (the rows no cell of which holds text left out).
TableRows SpreadsheetRows(QByteArrayView bytes, qint64 maxBytes);

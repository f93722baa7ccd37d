#pragma once

#include "data/csvmessages.h"
#include "data/csvreader.h"
#include "data/tablereader.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// The address book file as the open command reads it, with no window involved: opened only
// when it is a regular file, then read in pieces. The first pass (CsvPrescan) decides the
// encoding and how many records to make room for. A spreadsheet, UTF-16 text or vCard, which
// its first bytes tell, is kept whole from that pass and read as rows from memory; any other
// file is read a second time, a comma-separated one for its records and never held whole. A
// file larger than the limit is refused before it is read, or as soon as it grows past it
// while it is read.

// Where the bytes come from: the file, or for tests and fuzzing a buffer handed out in pieces.
class BookSource
{
public:
    virtual ~BookSource() = default;
    // Up to size bytes at buffer: how many were read, 0 at the end, -1 on failure (errno set).
    virtual qint64 read(char *buffer, qint64 size) = 0;
    // Back to the first byte; false on failure (errno set).
    virtual bool rewind() = 0;
    // How many bytes the source likely holds, to make room for at once; -1 when not known.
    virtual qint64 sizeHint() const { return -1; }
};

struct AddressFileRead
{
    enum class Outcome { Read, TooLarge, Failed };
    Outcome outcome = Outcome::Read;
    int error = 0;      // Failed: the errno
    CsvPrescan prescan; // Read: what the first pass found (of a vCard, at most its head)
    BookRead entries;   // Read: the book, or why its content is refused
    // Read, for a book with a header row: its header (with the roles it was read by), what
    // is wrong with its rows, and its first entries' cells.
    std::optional<TableHeader> table;
    std::vector<TableProblem> tableProblems;
    std::vector<QStringList> sample;
};

// Large enough that reading costs few calls, small enough not to matter beside the book.
constexpr qint64 ReadChunkBytes = qint64(1) << 20;

AddressFileRead ReadAddressSource(BookSource &source, qint64 maxBytes = MaxAddressFileBytes,
                                  std::size_t maxEntries = MaxAddressBookEntries,
                                  qint64 chunkBytes = ReadChunkBytes,
                                  const ColumnsFor &columns = {});

// The book at path, read as the open command reads it.
struct AddressBookRead
{
    bool loaded = false; // entries hold a book to show
    BookRead entries;
    // Loaded: what the user is to be told about problems that were tolerated (empty when
    // there were none). Not loaded: why the file was refused.
    QString message;
    // Loaded: the columns that hold text and give nothing, as the last line of message names
    // them (empty when there are none), for a window that tells them apart from the problems.
    QString unusedColumns;
    // A book with a header row: its header, and its first entries' cells as the file holds
    // them. needsColumns: not loaded because the columns of the name or the address are not
    // known, or two columns have one name; they are to be chosen (the column dialog,
    // --columns) and the file read again.
    std::optional<TableHeader> table;
    std::vector<QStringList> sample;
    bool needsColumns = false;
};

// The roles of header with every cell whose name repeats an earlier one's read for nothing: what
// a book with two columns of one name is shown by while its columns are chosen.
std::vector<ColumnRole> RolesWithoutRepeatedNames(const TableHeader &header);

// columns: how to read the columns of a header row when not by their names alone.
AddressBookRead ReadAddressBookFile(const QString &path, const ColumnsFor &columns = {});

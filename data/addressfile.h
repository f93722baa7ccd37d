#pragma once

#include "data/csvmessages.h"
#include "data/csvreader.h"

#include <QString>
#include <QtGlobal>

// The address book file as the open command reads it, with no window involved: opened only
// when it is a regular file, then read twice in pieces, never held whole. The first pass
// (CsvPrescan) decides the encoding and how many records to make room for, the second reads
// the records. A file larger than the limit is refused before it is read, or as soon as it
// grows past it while it is read.

// Where the bytes come from: the file, or for tests and fuzzing a buffer handed out in pieces.
class BookSource
{
public:
    virtual ~BookSource() = default;
    // Up to size bytes at buffer: how many were read, 0 at the end, -1 on failure (errno set).
    virtual qint64 read(char *buffer, qint64 size) = 0;
    // Back to the first byte; false on failure (errno set).
    virtual bool rewind() = 0;
};

struct AddressFileRead
{
    enum class Outcome { Read, TooLarge, Failed };
    Outcome outcome = Outcome::Read;
    int error = 0;      // Failed: the errno
    CsvPrescan prescan; // Read: what the first pass found
    CsvRead csv;        // Read: the book, or why its content is refused
};

// Large enough that reading costs few calls, small enough not to matter beside the book.
constexpr qint64 ReadChunkBytes = qint64(1) << 20;

AddressFileRead ReadAddressSource(BookSource &source, qint64 maxBytes = MaxAddressFileBytes,
                                  std::size_t maxEntries = MaxAddressBookEntries,
                                  qint64 chunkBytes = ReadChunkBytes);

// The book at path, read as the open command reads it.
struct AddressBookRead
{
    bool loaded = false; // csv holds a book to show
    CsvRead csv;
    // Loaded: what the user is to be told about problems that were tolerated (empty when
    // there were none). Not loaded: why the file was refused.
    QString message;
};

AddressBookRead ReadAddressBookFile(const QString &path);

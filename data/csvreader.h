#pragma once

#include "data/addressbook.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

// The address book file read from its bytes, with no file, dialog or list involved.
//
// The text is code page 932, or UTF-8 when it begins with the UTF-8 byte-order mark (what
// spreadsheets write as "CSV UTF-8"); both are decoded strictly. Values are split as
// CsvValueReader describes, and every seven consecutive values are one record, without regard
// to lines.

enum class CsvProblemKind {
    // The file is refused: nothing of it is loaded.
    NotCodePage932, // a byte sequence that is not code page 932 (also a lead byte cut off)
    NotUtf8,        // after the byte-order mark, a sequence that is not UTF-8
    NulByte,        // a NUL byte, which no address holds (a UTF-16 file, a binary file)
    NoEntry,        // no value at all: an empty file, or only blank lines
    // The file is loaded, and the user is told.
    UnclosedQuote, // a quote never closed: its value runs to the end of the file
    ShortRecord,   // the file ends inside a record; the missing values are left empty
};

struct CsvProblem
{
    CsvProblemKind kind;
    qsizetype line = 0;      // the first line concerned, from 1
    std::int64_t record = 0; // ShortRecord: the record that was completed
    int valuesInRecord = 0;  // ShortRecord: how many of its seven values the file held
};

struct CsvRead
{
    std::vector<AddressRecord> records;
    std::vector<CsvProblem> problems; // in the order of the file
    bool refused = false;             // true: records is empty and problems names the reason
};

CsvRead ReadAddressCsv(QByteArrayView bytes);
// The same, letting go of the bytes as soon as they are decoded (bytes is left empty).
CsvRead ReadAddressCsvReleasing(QByteArray &&bytes);

// Whether a problem stops the file from being loaded.
bool IsRefusal(CsvProblemKind kind);

// The line, from 1, on which the byte at offset stands (CR LF, LF and a lone CR end a line).
qsizetype LineOfOffset(QByteArrayView bytes, qsizetype offset);

// Offset of the first byte that does not begin a well-formed UTF-8 sequence (overlong forms,
// surrogates and values past U+10FFFF are not well-formed), or -1.
qsizetype FirstBadUtf8(QByteArrayView bytes);

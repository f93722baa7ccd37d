#pragma once

#include "data/addressbook.h"
#include "data/textarena.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

// The address book file read from its bytes, with no file, dialog or list involved.
//
// The text is code page 932, or UTF-8 when it begins with the UTF-8 byte-order mark (what
// spreadsheets write as "CSV UTF-8"); both are decoded strictly. Values are split as
// CsvValueReader describes, and every seven consecutive values are one record, without regard
// to lines.
//
// The values are split on the raw bytes, and each value's bytes are decoded on their own: in
// both encodings a comma, a double quote, CR and LF are never part of a longer character, so
// this reads exactly what decoding the whole file first would. A large file can therefore be
// read in pieces, and is never held whole, neither as bytes nor as decoded text.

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
    // Row r of the record list: Module1::RecordLabel(r + 1, records[r].Name). Each record's
    // Name shares its label's text (it is the label's tail), so a name is stored once.
    QStringList labels;
    std::vector<CsvProblem> problems; // in the order of the file
    bool refused = false;             // true: records is empty and problems names the reason
};

// The reader fed a file's bytes piece by piece, in any pieces (down to one byte at a time).
// The texts of the records and labels are slices of a few large shared blocks (TextArena).
class AddressCsvStream
{
public:
    // likelyRecords: how many records to make room for at once (LikelyRecordCount).
    explicit AddressCsvStream(std::size_t likelyRecords = 0);
    // The next bytes of the file. False once the file is refused: what follows can change
    // nothing, and need not be read.
    bool feed(QByteArrayView bytes);
    // The result, once the last bytes have been fed.
    CsvRead finish();

private:
    enum class State {
        LineStart,  // at the start of a line: a line end here is a blank line
        ValueStart, // after a comma: whatever comes begins a value, even a line end
        Plain,      // in a value without quotes, or after a value's closing quote
        Quoted,     // inside quotes
        QuoteSeen,  // just after a quote inside quotes: a second one, or the closing one
    };

    void feedBody(QByteArrayView bytes);
    void lineEnd(char c);
    void beginValue(bool quoted);
    void endValue();
    void refuse(CsvProblemKind kind, qsizetype line);

    CsvRead read_;
    TextArena text_;
    QByteArray head_; // the first bytes, until it is known whether they are a byte-order mark
    bool encodingKnown_ = false;
    bool utf8_ = false;
    State state_ = State::LineStart;
    bool afterCr_ = false; // the last byte was a CR, so an LF now ends no further line
    qsizetype line_ = 1;
    qsizetype valueLine_ = 0;
    qsizetype recordLine_ = 0;
    qsizetype unclosedQuoteLine_ = 0;
    int column_ = 0;
    std::string value_; // the bytes of the value being read, without its quotes
};

// The whole file at once, fed to the reader in pieces of chunkBytes (0: in one piece).
CsvRead ReadAddressCsv(QByteArrayView bytes, qsizetype chunkBytes = 0);

// A cheap guess at the number of records (one a line, as in a well-formed file), counted over
// the file's bytes (the pieces of a file may be counted one after another and summed). Making
// room for that many at once keeps the array from doubling, and briefly holding two copies.
std::size_t LineEndCount(QByteArrayView bytes);
std::size_t LikelyRecordCount(QByteArrayView bytes);

// Whether a problem stops the file from being loaded.
bool IsRefusal(CsvProblemKind kind);

// The line, from 1, on which the byte at offset stands (CR LF, LF and a lone CR end a line).
qsizetype LineOfOffset(QByteArrayView bytes, qsizetype offset);

// Offset of the first byte that does not begin a well-formed UTF-8 sequence (overlong forms,
// surrogates and values past U+10FFFF are not well-formed), or -1.
qsizetype FirstBadUtf8(QByteArrayView bytes);

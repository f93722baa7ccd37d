#pragma once

// What must hold for any input to the two readers of user files. Shared by the fuzz targets
// and by the test that replays their corpora; each check returns an empty text when the
// input passes, otherwise what went wrong.

#include "data/addressfile.h"
#include "data/bookformat.h"
#include "data/csvreader.h"
#include "data/settingsfile.h"
#include "data/tablecolumns.h"
#include "data/tableheader.h"
#include "platform/files/ansi.h"
#include "platform/files/errors.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace ReaderChecks {

inline QStringList RecordValues(const AddressRecord &r)
{
    return {r.PostalCode, r.Address1, r.Address2, r.Company, r.Department, r.Title, r.Name};
}

// The records written back as a well-formed file: every value quoted, inner quotes doubled,
// one record a line.
inline QString WriteBack(const std::vector<AddressRecord> &records)
{
    QString text;
    for (const AddressRecord &r : records) {
        QStringList quoted;
        for (QString v : RecordValues(r))
            quoted << u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

inline bool SameRead(const BookRead &a, const BookRead &b)
{
    if (a.refused != b.refused || a.utf8 != b.utf8 || a.records.size() != b.records.size() ||
        a.labels != b.labels || a.problems.size() != b.problems.size())
        return false;
    for (std::size_t i = 0; i < a.problems.size(); ++i) {
        const CsvProblem &p = a.problems[i];
        const CsvProblem &q = b.problems[i];
        if (p.kind != q.kind || p.line != q.line || p.record != q.record ||
            p.valuesInRecord != q.valuesInRecord)
            return false;
    }
    for (std::size_t i = 0; i < a.records.size(); ++i)
        if (RecordValues(a.records[i]) != RecordValues(b.records[i]))
            return false;
    return true;
}

inline QString CheckCsv(QByteArrayView bytes)
{
    const BookRead read = ReadAddressCsv(bytes);
    // Read in small pieces (a size that varies with the input, so that pieces end everywhere),
    // the file reads the same.
    const qsizetype chunk = 1 + bytes.size() % 5;
    if (!SameRead(read, ReadAddressCsv(bytes, chunk)))
        return QStringLiteral("reading in pieces of %1 bytes gave another result").arg(chunk);
    if (read.labels.size() != qsizetype(read.records.size()))
        return QStringLiteral("%1 labels for %2 records")
            .arg(read.labels.size())
            .arg(read.records.size());
    for (std::size_t i = 0; i < read.records.size(); ++i)
        if (read.labels[qsizetype(i)] !=
            Module1::RecordLabel(std::int32_t(i + 1), read.records[i].Name))
            return QStringLiteral("label %1 is not the record's number and name").arg(i + 1);
    const qsizetype lastLine = LineOfOffset(bytes, bytes.size());
    for (const CsvProblem &p : read.problems) {
        if (p.line < 1 || p.line > lastLine)
            return QStringLiteral("problem line %1 outside 1..%2").arg(p.line).arg(lastLine);
        if (IsRefusal(p.kind) != read.refused)
            return QStringLiteral("problem kind disagrees with the refusal");
    }
    if (read.refused)
        return read.records.empty() && read.problems.size() == 1
                   ? QString()
                   : QStringLiteral("a refused file yielded records or several reasons");
    if (read.records.empty())
        return QStringLiteral("a loaded file yielded no record");
    if (read.problems.size() > 2)
        return QStringLiteral("more problems than kinds of tolerated problem");

    // What was read, written back well-formed, reads back the same with nothing to report.
    const QString text = WriteBack(read.records);
    QByteArray again;
    if (read.utf8) {
        again = (bytes.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
                text.toUtf8();
    } else {
        const std::optional<QByteArray> encoded = UnicodeToAnsi(text);
        if (!encoded || AnsiToUnicode(*encoded).text != text)
            return QString(); // a character the code page only holds one way; nothing to compare
        CsvPrescan prescan;
        prescan.feed(*encoded);
        if (prescan.utf8())
            return QString(); // code page 932 that is also UTF-8 beyond ASCII reads as UTF-8
        again = *encoded;
    }
    const BookRead reread = ReadAddressCsv(again);
    if (reread.refused || !reread.problems.empty())
        return QStringLiteral("the written-back records were not read cleanly");
    if (reread.records.size() != read.records.size())
        return QStringLiteral("record count changed on reading back: %1 then %2")
            .arg(read.records.size())
            .arg(reread.records.size());
    for (std::size_t i = 0; i < read.records.size(); ++i)
        if (RecordValues(read.records[i]) != RecordValues(reread.records[i]))
            return QStringLiteral("record %1 changed on reading back").arg(i + 1);
    return QString();
}

// A file's bytes handed out as the file layer reads them, in pieces of sizes that vary with a
// seed; failAt: a read that would pass that offset fails, as a disk error would.
class PiecesSource : public BookSource
{
public:
    // whole: every read takes as much as is asked for, so the file comes in one piece.
    PiecesSource(QByteArrayView bytes, std::uint32_t seed, qint64 failAt = -1, bool whole = false)
        : bytes_(bytes), seed_(seed), state_(seed), failAt_(failAt), whole_(whole)
    {}
    qint64 read(char *buffer, qint64 size) override
    {
        state_ = state_ * 1664525u + 1013904223u;
        const qint64 want = whole_ ? size : std::min<qint64>(size, 1 + (state_ >> 16) % 9);
        const qint64 got = std::min<qint64>(want, bytes_.size() - at_);
        if (failAt_ >= 0 && at_ + got > failAt_) {
            errno = EIO;
            return -1;
        }
        if (got > 0) // an empty file may have no bytes to point at
            std::memcpy(buffer, bytes_.data() + at_, std::size_t(got));
        at_ += got;
        return got;
    }
    bool rewind() override
    {
        at_ = 0;
        state_ = seed_ ^ 0x9E3779B9u; // the second pass cuts the file elsewhere
        return true;
    }

private:
    QByteArrayView bytes_;
    std::uint32_t seed_;
    std::uint32_t state_;
    qint64 failAt_;
    bool whole_;
    qint64 at_ = 0;
};

// The file layer of the open command on the same bytes: read in pieces of random sizes it
// gives what one piece gives; the size limit, the entry limit and a failing read are kept to;
// the first pass counts what it says it counts.
inline QString CheckCsvFile(QByteArrayView bytes)
{
    std::uint32_t seed = 2166136261u;
    for (const char c : bytes)
        seed = (seed ^ std::uint8_t(c)) * 16777619u;
    const qint64 size = bytes.size();
    const qint64 chunk = 1 + qint64(seed % 7);
    // The file layer in one piece: a book with a header row goes to the table reader, a file of
    // another kind than comma-separated text to the reader of its kind, any other file reads
    // exactly as the seven-value reader reads it.
    PiecesSource once(bytes, seed, -1, true);
    const AddressFileRead first =
        ReadAddressSource(once, size, MaxAddressBookEntries, std::max<qint64>(size, 1));
    FirstRowScan firstRow;
    firstRow.feed(bytes);
    const bool comma =
        FormatOf(bytes.first(std::min(bytes.size(), BookFormatHeadBytes)), firstRow.row()).kind ==
        BookKind::Csv;
    const BookRead whole = first.table || !comma ? first.entries : ReadAddressCsv(bytes);
    if (!first.table && comma && !SameRead(first.entries, whole))
        return QStringLiteral("the file layer read a seven-value book otherwise than the reader");

    PiecesSource source(bytes, seed);
    AddressFileRead read = ReadAddressSource(source, size, MaxAddressBookEntries, chunk);
    if (read.outcome != AddressFileRead::Outcome::Read)
        return QStringLiteral("a file of exactly the size limit was not read");
    if (!SameRead(read.entries, whole))
        return QStringLiteral("the file layer's pieces gave another result than one piece");

    // The first pass reads the whole file, but for a vCard only its head: a card's values are
    // checked as they are decoded.
    const bool cards = size >= BookFormatHeadBytes &&
                       FormatOf(bytes.first(BookFormatHeadBytes), {}).kind == BookKind::VCard;
    const std::uint64_t separators = std::uint64_t(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return c == ',' || c == '\r' || c == '\n'; }));
    if (!cards && read.prescan.separators() != separators)
        return QStringLiteral("the first pass counted %1 separators, not %2")
            .arg(read.prescan.separators())
            .arg(separators);
    // Only seven values to an entry make the bound; a table's rows may be narrower.
    if (!read.table && comma && read.prescan.recordBound() < whole.records.size())
        return QStringLiteral("the record bound is below the records read");
    const bool beyondAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) >= 0x80; });
    if (!cards && read.prescan.utf8() != (beyondAscii && FirstBadUtf8(bytes) < 0))
        return QStringLiteral("the first pass misjudged the encoding");

    if (size > 0) {
        PiecesSource larger(bytes, seed);
        if (ReadAddressSource(larger, size - 1, MaxAddressBookEntries, chunk).outcome !=
            AddressFileRead::Outcome::TooLarge)
            return QStringLiteral("a file one byte over the size limit was read");
        const qint64 failAt = qint64(seed % std::uint32_t(size));
        PiecesSource failing(bytes, seed, failAt);
        const AddressFileRead failed =
            ReadAddressSource(failing, size, MaxAddressBookEntries, chunk);
        if (failed.outcome != AddressFileRead::Outcome::Failed || failed.error != EIO)
            return QStringLiteral("a read that failed at byte %1 was not reported").arg(failAt);
    }
    if (!whole.refused) {
        const std::size_t n = whole.records.size();
        PiecesSource atLimit(bytes, seed);
        if (!SameRead(ReadAddressSource(atLimit, size, n, chunk).entries, whole))
            return QStringLiteral("a book of exactly the entry limit read differently");
        PiecesSource overLimit(bytes, seed);
        const BookRead over = ReadAddressSource(overLimit, size, n - 1, chunk).entries;
        if (!over.refused || over.problems.size() != 1 ||
            over.problems[0].kind != CsvProblemKind::TooManyEntries ||
            over.problems[0].record != std::int64_t(n - 1))
            return QStringLiteral("a book of one entry over the limit was not refused for it");
    }
    return QString();
}

inline bool SameNumber(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

inline QString CheckSettings(QByteArrayView bytes)
{
    const QString printer = QStringLiteral("P");
    const PrintSettings s = ParseSettingsFile(bytes, printer);
    if (s.PrinterName.isEmpty() || s.VerticalFont.isEmpty() || s.HyphenChar.isEmpty())
        return QStringLiteral("a text setting was left empty");
    QByteArray line;
    try {
        line = FormatSettingsLine(s);
    } catch (const RuntimeError &) {
        return QString(); // a character the code page only decodes one way
    }
    if (!line.endsWith("\r\n") || line.count('\n') != s.PrinterName.count(u'\n') +
                                                          s.VerticalFont.count(u'\n') +
                                                          s.HyphenChar.count(u'\n') + 1)
        return QStringLiteral("the written line does not end once in CR LF");
    const PrintSettings back = ParseSettingsFile(line, printer);
    if (!SameNumber(back.EnvelopeSize, s.EnvelopeSize) ||
        !SameNumber(back.ShiftDown, s.ShiftDown) || !SameNumber(back.ShiftLeft, s.ShiftLeft))
        return QStringLiteral("a number changed on reading back: ") + QString::fromLatin1(line);
    if (back.PrinterName != s.PrinterName || back.VerticalFont != s.VerticalFont ||
        back.HyphenChar != s.HyphenChar)
        return QStringLiteral("a text changed on reading back");
    if (FormatSettingsLine(back) != line)
        return QStringLiteral("writing the same settings twice gave different lines");
    return QString();
}

// The table reader with the columns chosen by the input itself: its first byte says how many
// bytes after it are choices (up to 32), each choosing one of the choices the user is offered
// for the column of its place; the rest is the file. Read whole and in pieces of any size, the
// book is the same.
inline QString CheckTableChoices(QByteArrayView input)
{
    if (input.isEmpty())
        return QString();
    const qsizetype count = std::min<qsizetype>(std::uint8_t(input[0]) % 33, input.size() - 1);
    const QByteArrayView picks = input.sliced(1, count);
    const QByteArrayView bytes = input.sliced(1 + count);
    const std::vector<ColumnChoice> &offered = ColumnChoices();
    const ColumnsFor columns = [&](const TableHeader &header) {
        std::vector<ColumnField> choice;
        for (qsizetype i = 0; i < header.cells.size(); ++i)
            choice.push_back(
                i < picks.size()
                    ? offered[std::size_t(std::uint8_t(picks[i])) % offered.size()].field
                    : ColumnField::Unused);
        return std::optional(RolesOfChoice(header.cells, choice));
    };
    std::uint32_t seed = 2166136261u;
    for (const char c : input)
        seed = (seed ^ std::uint8_t(c)) * 16777619u;
    const qint64 size = bytes.size();
    PiecesSource once(bytes, seed, -1, true);
    const AddressFileRead whole =
        ReadAddressSource(once, size, MaxAddressBookEntries, std::max<qint64>(size, 1), columns);
    PiecesSource pieces(bytes, seed);
    const AddressFileRead inPieces =
        ReadAddressSource(pieces, size, MaxAddressBookEntries, 1 + qint64(seed % 7), columns);
    if (whole.outcome != inPieces.outcome || !SameRead(whole.entries, inPieces.entries))
        return QStringLiteral("the chosen columns read otherwise in pieces than whole");
    return QString();
}

} // namespace ReaderChecks

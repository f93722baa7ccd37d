#include "data/csvreader.h"

#include "data/ansitable.h"
#include "data/csvvalues.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int ValuesPerRecord = 7;

QString &Field(AddressRecord &record, int column)
{
    switch (column) {
    case 0:
        return record.PostalCode;
    case 1:
        return record.Address1;
    case 2:
        return record.Address2;
    case 3:
        return record.Company;
    case 4:
        return record.Department;
    case 5:
        return record.Title;
    default:
        return record.Name;
    }
}

CsvRead Refuse(CsvProblemKind kind, qsizetype line)
{
    CsvRead read;
    read.refused = true;
    read.problems.push_back(CsvProblem{kind, line});
    return read;
}

qsizetype FirstNul(QByteArrayView bytes)
{
    // An empty file has no data pointer, and memchr may not be handed a null one.
    if (bytes.isEmpty())
        return -1;
    const void *hit = std::memchr(bytes.data(), 0, size_t(bytes.size()));
    return hit ? static_cast<const char *>(hit) - bytes.data() : -1;
}

// Well-formed entries have one record a line; reserving that many keeps the array from
// doubling (and briefly holding two copies) while a large book is read.
std::size_t LikelyRecordCount(QByteArrayView bytes)
{
    return std::size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
}

} // namespace

bool IsRefusal(CsvProblemKind kind)
{
    return kind != CsvProblemKind::UnclosedQuote && kind != CsvProblemKind::ShortRecord;
}

qsizetype LineOfOffset(QByteArrayView bytes, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    qsizetype line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n')))
            ++line;
    }
    return line;
}

qsizetype FirstBadUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        char32_t least;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, cp = c & 0x07, least = 0x10000;
        } else {
            return i;
        }
        if (n - i < length)
            return i;
        for (int k = 1; k < length; ++k) {
            const unsigned t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

namespace {

// With owner set, the file's bytes are let go of once they are decoded, so a large book is
// never held three times over (bytes, text and records).
CsvRead Read(QByteArrayView bytes, QByteArray *owner)
{
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    const bool utf8 = bytes.startsWith(QByteArrayView(Bom, 3));
    const QByteArrayView body = utf8 ? bytes.sliced(3) : bytes;
    const qsizetype bodyStart = utf8 ? 3 : 0;

    // Both encodings are checked over the whole file before any value is taken, so a file
    // that is refused yields nothing at all.
    QString text;
    qsizetype bad = -1;
    if (utf8) {
        bad = FirstBadUtf8(body);
        if (bad < 0)
            text = QString::fromUtf8(body);
    } else {
        AnsiDecoded decoded = AnsiToUnicodeByTable(body);
        bad = decoded.badByteOffset;
        text = std::move(decoded.text);
    }
    const qsizetype nul = FirstNul(body);
    if (nul >= 0 && (bad < 0 || nul < bad))
        return Refuse(CsvProblemKind::NulByte, LineOfOffset(bytes, bodyStart + nul));
    if (bad >= 0)
        return Refuse(utf8 ? CsvProblemKind::NotUtf8 : CsvProblemKind::NotCodePage932,
                      LineOfOffset(bytes, bodyStart + bad));

    const std::size_t likelyRecords = LikelyRecordCount(body);
    if (owner)
        *owner = QByteArray(); // bytes and body point at nothing from here on

    CsvRead read;
    read.records.reserve(likelyRecords);
    CsvValueReader reader(text);
    CsvValueReader::Value value;
    int column = 0;
    qsizetype recordLine = 0;
    while (reader.next(value)) {
        if (column == 0) {
            read.records.emplace_back();
            recordLine = value.line;
        }
        Field(read.records.back(), column) = std::move(value.text);
        column = (column + 1) % ValuesPerRecord;
    }
    text = QString();

    if (read.records.empty())
        return Refuse(CsvProblemKind::NoEntry, 1);
    if (read.records.capacity() > read.records.size() + read.records.size() / 4)
        read.records.shrink_to_fit(); // many blank lines made the guess too large
    if (reader.unclosedQuoteLine() > 0)
        read.problems.push_back(
            CsvProblem{CsvProblemKind::UnclosedQuote, reader.unclosedQuoteLine()});
    if (column != 0)
        read.problems.push_back(CsvProblem{CsvProblemKind::ShortRecord, recordLine,
                                           std::int64_t(read.records.size()), column});
    return read;
}

} // namespace

CsvRead ReadAddressCsv(QByteArrayView bytes)
{
    return Read(bytes, nullptr);
}

CsvRead ReadAddressCsvReleasing(QByteArray &&bytes)
{
    const QByteArrayView view(bytes);
    return Read(view, &bytes);
}

#include "data/csvreader.h"

#include "data/ansitable.h"

#include <algorithm>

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

namespace {

// Walks UTF-8 as characters, writing UTF-16 at out when Write is set. Returns the number of
// code units, and sets bad to the offset of the first byte that begins no well-formed
// character (or -1); on failure, what came before it has been written.
template <bool Write> qsizetype WalkUtf8(QByteArrayView bytes, char16_t *out, qsizetype &bad)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype units = 0;
    qsizetype i = 0;
    bad = -1;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            if constexpr (Write)
                out[units] = char16_t(c);
            ++units;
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
            bad = i;
            return units;
        }
        if (n - i < length) {
            bad = i;
            return units;
        }
        for (int k = 1; k < length; ++k) {
            const unsigned t = p[i + k];
            if ((t & 0xC0) != 0x80) {
                bad = i;
                return units;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad = i;
            return units;
        }
        if (cp >= 0x10000) {
            if constexpr (Write) {
                out[units] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out[units + 1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            units += 2;
        } else {
            if constexpr (Write)
                out[units] = char16_t(cp);
            ++units;
        }
        i += length;
    }
    return units;
}

} // namespace

qsizetype FirstBadUtf8(QByteArrayView bytes)
{
    qsizetype bad = -1;
    WalkUtf8<false>(bytes, nullptr, bad);
    return bad;
}

std::size_t LineEndCount(QByteArrayView bytes)
{
    return std::size_t(std::count(bytes.begin(), bytes.end(), '\n'));
}

std::size_t LikelyRecordCount(QByteArrayView bytes)
{
    return LineEndCount(bytes) + 1;
}

AddressCsvStream::AddressCsvStream(std::size_t likelyRecords)
{
    read_.records.reserve(likelyRecords);
    read_.labels.reserve(qsizetype(likelyRecords));
}

bool AddressCsvStream::feed(QByteArrayView bytes)
{
    if (read_.refused)
        return false;
    if (!encodingKnown_) {
        // The mark may come split over several pieces; until three bytes are in (or they
        // stop matching it) the first bytes wait here.
        static constexpr QByteArrayView Bom("\xEF\xBB\xBF", 3);
        const qsizetype more = std::min<qsizetype>(Bom.size() - head_.size(), bytes.size());
        head_.append(bytes.first(more));
        bytes = bytes.sliced(more);
        if (head_.size() < Bom.size() && Bom.startsWith(head_))
            return true;
        encodingKnown_ = true;
        utf8_ = QByteArrayView(head_) == Bom;
        if (!utf8_)
            feedBody(head_);
        head_ = QByteArray();
    }
    feedBody(bytes);
    return !read_.refused;
}

void AddressCsvStream::lineEnd(char c)
{
    // CR LF is one line end, whether or not the two come in the same piece.
    if (c == '\n' && afterCr_) {
        afterCr_ = false;
        return;
    }
    ++line_;
    afterCr_ = c == '\r';
}

void AddressCsvStream::beginValue(bool quoted)
{
    valueLine_ = line_;
    if (column_ == 0)
        recordLine_ = line_;
    state_ = quoted ? State::Quoted : State::Plain;
}

void AddressCsvStream::feedBody(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end && !read_.refused) {
        switch (state_) {
        case State::LineStart:
            if (*p == '\r' || *p == '\n') {
                lineEnd(*p++);
                break;
            }
            [[fallthrough]];
        case State::ValueStart:
            beginValue(*p == '"');
            if (state_ == State::Quoted) {
                afterCr_ = false;
                ++p;
            }
            break;
        case State::Plain: {
            const char *stop = p;
            while (stop < end && *stop != ',' && *stop != '\r' && *stop != '\n')
                ++stop;
            if (stop != p) {
                value_.append(p, std::size_t(stop - p));
                afterCr_ = false;
            }
            p = stop;
            if (p == end)
                break;
            const char separator = *p++;
            endValue();
            if (separator == ',') {
                afterCr_ = false;
                state_ = State::ValueStart;
            } else {
                lineEnd(separator);
                state_ = State::LineStart;
            }
            break;
        }
        case State::Quoted: {
            // Line ends inside quotes are part of the value, but still lines of the file.
            const char *stop = p;
            for (; stop < end && *stop != '"'; ++stop) {
                if (*stop == '\r' || *stop == '\n')
                    lineEnd(*stop);
                else
                    afterCr_ = false;
            }
            value_.append(p, std::size_t(stop - p));
            p = stop;
            if (p == end)
                break;
            ++p;
            afterCr_ = false;
            state_ = State::QuoteSeen;
            break;
        }
        case State::QuoteSeen:
            if (*p == '"') {
                // A doubled quote stands for one.
                value_ += '"';
                ++p;
                state_ = State::Quoted;
            } else {
                // The closing quote: what follows up to the separator is kept.
                state_ = State::Plain;
            }
            break;
        }
    }
}

void AddressCsvStream::refuse(CsvProblemKind kind, qsizetype line)
{
    read_ = CsvRead();
    read_.refused = true;
    read_.problems.push_back(CsvProblem{kind, line});
}

void AddressCsvStream::endValue()
{
    const QByteArrayView raw(value_.data(), qsizetype(value_.size()));
    const bool isName = column_ == ValuesPerRecord - 1;
    // No character of either encoding is more UTF-16 units than it has bytes.
    char16_t *out = text_.reserve((isName ? Module1::RecordNumberUnits : 0) + raw.size());
    qsizetype numberUnits = 0;
    if (isName) {
        // The label goes before the name, so the name can be the label's tail.
        const std::size_t n = read_.records.size();
        numberUnits =
            Module1::WriteRecordNumber(std::int32_t(std::min<std::size_t>(n, INT32_MAX)), out);
    }
    qsizetype bad = -1;
    const qsizetype units = utf8_ ? WalkUtf8<true>(raw, out + numberUnits, bad)
                                  : AnsiToUnicodeByTableInto(raw, out + numberUnits, bad);
    const std::size_t nulAt = value_.find('\0');
    const qsizetype nul = nulAt == std::string::npos ? -1 : qsizetype(nulAt);
    // Within the value, its lines are counted as in the file: its quotes are no line ends.
    if (nul >= 0 && (bad < 0 || nul < bad))
        return refuse(CsvProblemKind::NulByte, valueLine_ + LineOfOffset(raw, nul) - 1);
    if (bad >= 0)
        return refuse(utf8_ ? CsvProblemKind::NotUtf8 : CsvProblemKind::NotCodePage932,
                      valueLine_ + LineOfOffset(raw, bad) - 1);
    value_.clear();

    if (column_ == 0)
        read_.records.emplace_back();
    AddressRecord &record = read_.records.back();
    if (isName) {
        QString label = text_.take(numberUnits + units);
        record.Name = TextArena::Tail(label, numberUnits);
        read_.labels.push_back(std::move(label));
    } else {
        Field(record, column_) = text_.take(units);
    }
    column_ = (column_ + 1) % ValuesPerRecord;
}

CsvRead AddressCsvStream::finish()
{
    if (!encodingKnown_) {
        // Fewer than three bytes, all of them the beginning of the mark: code page 932 text.
        encodingKnown_ = true;
        feedBody(head_);
        head_ = QByteArray();
    }
    if (!read_.refused) {
        switch (state_) {
        case State::LineStart:
            break;
        case State::ValueStart:
            // A comma at the very end: one more, empty, value.
            beginValue(false);
            endValue();
            break;
        case State::Quoted:
            unclosedQuoteLine_ = valueLine_;
            endValue();
            break;
        case State::Plain:
        case State::QuoteSeen:
            endValue();
            break;
        }
    }
    if (read_.refused)
        return std::move(read_);
    if (read_.records.empty()) {
        refuse(CsvProblemKind::NoEntry, 1);
        return std::move(read_);
    }

    const int valuesInRecord = column_;
    if (valuesInRecord != 0) {
        // The last record's missing values stay empty; its row shows the number alone.
        char16_t *out = text_.reserve(Module1::RecordNumberUnits);
        const std::size_t n = read_.records.size();
        read_.labels.push_back(text_.take(
            Module1::WriteRecordNumber(std::int32_t(std::min<std::size_t>(n, INT32_MAX)), out)));
    }
    // Many blank lines made the guess too large.
    if (read_.records.capacity() > read_.records.size() + read_.records.size() / 4)
        read_.records.shrink_to_fit();
    if (read_.labels.capacity() > read_.labels.size() + read_.labels.size() / 4)
        read_.labels.squeeze();
    if (unclosedQuoteLine_ > 0)
        read_.problems.push_back(CsvProblem{CsvProblemKind::UnclosedQuote, unclosedQuoteLine_});
    if (valuesInRecord != 0)
        read_.problems.push_back(CsvProblem{CsvProblemKind::ShortRecord, recordLine_,
                                            std::int64_t(read_.records.size()), valuesInRecord});
    return std::move(read_);
}

CsvRead ReadAddressCsv(QByteArrayView bytes, qsizetype chunkBytes)
{
    AddressCsvStream stream(LikelyRecordCount(bytes));
    if (chunkBytes <= 0)
        chunkBytes = std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype at = 0; at < bytes.size(); at += chunkBytes)
        if (!stream.feed(bytes.sliced(at, std::min(chunkBytes, bytes.size() - at))))
            break;
    return stream.finish();
}

#include "data/csvreader.h"

#include "data/ansitable.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

std::uint64_t SeparatorCount(QByteArrayView bytes)
{
    const auto isSeparator = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    std::uint64_t count = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time; each lane counts up to 255 matches before the lanes are summed.
    // This pass runs over the whole file before it is read, so it must cost little beside it.
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, cr)),
                             _mm_cmpeq_epi8(v, lf));
            lanes = _mm_sub_epi8(lanes, hit); // a hit is -1
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += std::uint64_t(_mm_cvtsi128_si64(sums)) +
                 std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; p < end; ++p)
        count += isSeparator(*p);
    return count;
}

void CsvPrescan::feed(QByteArrayView bytes)
{
    separators_ += SeparatorCount(bytes);
    utf8_.feed(bytes);
}

AddressCsvStream::AddressCsvStream(const CsvPrescan &prescan, std::size_t maxEntries)
    : maxEntries_(maxEntries), utf8_(prescan.utf8())
{
    const std::size_t likely = std::min(prescan.recordBound(), maxEntries + 1);
    read_.records.reserve(likely);
    read_.labels.reserve(qsizetype(likely));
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
        const bool mark = QByteArrayView(head_) == Bom;
        utf8_ = utf8_ || mark;
        if (!mark)
            feedText(head_);
        head_ = QByteArray();
    }
    feedText(bytes);
    return !read_.refused;
}

void AddressCsvStream::feedText(QByteArrayView bytes)
{
    // 0x1A bytes are held back until something else follows them: at the end of the file
    // they are the end-of-file mark of old editors, and are not read.
    qsizetype text = bytes.size();
    while (text > 0 && bytes[text - 1] == '\x1A')
        --text;
    if (text == 0) {
        heldEof_ += bytes.size();
        return;
    }
    // Held bytes followed by more text are ordinary characters.
    static const QByteArray Eofs(4096, '\x1A');
    while (heldEof_ > 0 && !read_.refused) {
        const qsizetype n = std::min(heldEof_, Eofs.size());
        feedBody(QByteArrayView(Eofs).first(n));
        heldEof_ -= n;
    }
    feedBody(bytes.first(text));
    heldEof_ = bytes.size() - text;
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
                // A blank line holds no value where a record would begin, so extra line ends
                // add no entry; inside a record (one value a line) it is an empty value.
                const bool blank = !(*p == '\n' && afterCr_);
                if (blank && column_ != 0) {
                    beginValue(false);
                    endValue();
                    state_ = State::LineStart;
                    if (read_.refused)
                        break;
                }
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

void AddressCsvStream::refuse(CsvProblemKind kind, qsizetype line, std::int64_t record)
{
    read_ = CsvRead();
    read_.refused = true;
    read_.problems.push_back(CsvProblem{kind, line, record});
}

void AddressCsvStream::endValue()
{
    if (column_ == 0 && read_.records.size() >= maxEntries_)
        return refuse(CsvProblemKind::TooManyEntries, recordLine_, std::int64_t(maxEntries_));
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
    const qsizetype units = utf8_ ? Utf8ToUtf16Into(raw, out + numberUnits, bad)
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
        // Fewer than three bytes, all of them the beginning of the mark: not a mark.
        encodingKnown_ = true;
        feedText(head_);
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
    read_.utf8 = utf8_;
    if (read_.refused)
        return std::move(read_);
    if (read_.records.empty()) {
        refuse(CsvProblemKind::NoEntry, 1);
        read_.utf8 = utf8_;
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
    // The room made at once was more than the records read (quoted commas, blank lines).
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

CsvRead ReadAddressCsv(QByteArrayView bytes, qsizetype chunkBytes, std::size_t maxEntries)
{
    if (chunkBytes <= 0)
        chunkBytes = std::max<qsizetype>(bytes.size(), 1);
    const auto pieces = [&](auto take) {
        for (qsizetype at = 0; at < bytes.size(); at += chunkBytes)
            if (!take(bytes.sliced(at, std::min(chunkBytes, bytes.size() - at))))
                return;
    };
    CsvPrescan prescan;
    pieces([&](QByteArrayView piece) {
        prescan.feed(piece);
        return true;
    });
    AddressCsvStream stream(prescan, maxEntries);
    pieces([&](QByteArrayView piece) { return stream.feed(piece); });
    return stream.finish();
}

#include "data/csvreader.h"
#include "data/tablerows.h"
#include "data/utf8text.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns a card gives, named as the column table knows them: the home address, the
// company's, and one more for an address of another kind.
enum Column {
    Family,
    Given,
    Middle,
    FullName,
    Company,
    Department,
    Title,
    HomePostal,
    HomeRegion,
    HomeCity,
    HomeStreet,
    HomeBuilding,
    WorkPostal,
    WorkRegion,
    WorkCity,
    WorkStreet,
    WorkBuilding,
    Country,
    Columns
};

const QStringList &HeaderNames()
{
    static const QStringList names{
        u"姓"_s,
        u"名"_s,
        u"ミドルネーム"_s,
        u"氏名"_s,
        u"会社名"_s,
        u"部署"_s,
        u"役職"_s,
        u"郵便番号 (自宅)"_s,
        u"都道府県 (自宅)"_s,
        u"市区町村 (自宅)"_s,
        u"番地 (自宅)"_s,
        u"建物名 (自宅)"_s,
        u"郵便番号 (会社)"_s,
        u"都道府県 (会社)"_s,
        u"市区町村 (会社)"_s,
        u"番地 (会社)"_s,
        u"建物名 (会社)"_s,
        u"国"_s,
    };
    return names;
}

enum class Property { Other, N, FN, Org, Title, Adr, Begin, End };

char FoldedAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Whether text is word, ASCII letters compared without case (as qstrnicmp compares them).
bool SameNoCase(QByteArrayView text, QByteArrayView word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (FoldedAscii(text[i]) != FoldedAscii(word[i]))
            return false;
    return true;
}

// Whether a value holds a backslash, which escapes what follows it.
bool HasEscape(QStringView text)
{
    return std::find(text.utf16(), text.utf16() + text.size(), u'\\') != text.utf16() + text.size();
}

// The property a content line is of, by its name (without a group such as item1.); the others
// (TEL, EMAIL, PHOTO …) are passed over without being looked into.
Property PropertyOf(QByteArrayView line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    QByteArrayView name = AsciiTrimmed(line.first(end));
    for (qsizetype dot = name.size(); dot > 0; --dot) {
        if (name[dot - 1] == '.') {
            name = name.sliced(dot);
            break;
        }
    }
    // Most lines are told by their length and first letter alone.
    if (name.isEmpty() || name.size() > 5)
        return Property::Other;
    const auto is = [&](QByteArrayView known) { return SameNoCase(name, known); };
    switch (name[0] | 0x20) {
    case 'n':
        return is("N") ? Property::N : Property::Other;
    case 'f':
        return is("FN") ? Property::FN : Property::Other;
    case 'o':
        return is("ORG") ? Property::Org : Property::Other;
    case 't':
        return is("TITLE") ? Property::Title : Property::Other;
    case 'a':
        return is("ADR") ? Property::Adr : Property::Other;
    case 'b':
        return is("BEGIN") ? Property::Begin : Property::Other;
    case 'e':
        return is("END") ? Property::End : Property::Other;
    default:
        break;
    }
    return Property::Other;
}

// One content line of a card, unfolded: NAME;PARAMS:VALUE, looked at where it stands.
struct ContentLine
{
    Property property;
    QByteArrayView params; // from the first ; to the value's colon
    QByteArrayView value;
    qsizetype line;
    qsizetype after = 0; // how many of the file's bytes are read with it
};

ContentLine Parsed(Property property, QByteArrayView text, qsizetype line)
{
    // The value begins at the first colon outside double quotes (a parameter may hold one);
    // the parameters at the first ; before it.
    qsizetype colon = -1;
    qsizetype semicolon = -1;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (semicolon < 0)
                semicolon = i;
        } else if (c == ':' && !inQuotes) {
            colon = i;
            break;
        }
    }
    const QByteArrayView head = colon < 0 ? text : text.first(colon);
    return ContentLine{property, semicolon < 0 ? QByteArrayView() : head.sliced(semicolon),
                       colon < 0 ? QByteArrayView() : text.sliced(colon + 1), line};
}

bool ContainsNoCase(QByteArrayView text, QByteArrayView word)
{
    if (word.isEmpty())
        return true;
    // Most places are passed over by their first letter alone.
    const char first = FoldedAscii(word[0]);
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        if (FoldedAscii(text[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < word.size() && FoldedAscii(text[i + k]) == FoldedAscii(word[k]))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

bool SaysQuotedPrintable(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    return ContainsNoCase(colon < 0 ? line : line.first(colon), "QUOTED-PRINTABLE");
}

// The first CR or LF from p, or end. Lines are a few dozen bytes: sixteen looked at at once.
const char *LineBreak(const char *p, const char *const end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits != 0)
            return p + __builtin_ctz(unsigned(hits));
    }
#endif
    for (; p < end; ++p)
        if (*p == '\r' || *p == '\n')
            return p;
    return end;
}

// Each content line of the file a card's row is made of, unfolded, handed to take: a line that
// begins with a space or a tab goes on the one before (without that character); a
// quoted-printable value ending in = goes on over the line end.
template <typename Take> void EachContentLine(QByteArrayView bytes, Take take)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    // The physical line from p: its end, and where the next begins. A lone CR ends a line too.
    const auto lineEnd = [end](const char *p) {
        const char *stop = LineBreak(p, end);
        const char *next = stop;
        if (stop < end)
            next = *stop == '\r' && stop + 1 < end && stop[1] == '\n' ? stop + 2 : stop + 1;
        return std::pair(stop, next);
    };
    QByteArray joined;
    qsizetype line = 1;
    const char *p = begin;
    while (p < end) {
        auto [stop, next] = lineEnd(p);
        const qsizetype first = line;
        ++line;
        const QByteArrayView text(p, stop - p);
        const Property property = PropertyOf(text);
        const bool wanted = property != Property::Other;
        // Unfolding: the lines that go on this one.
        bool softBreak = text.endsWith('=') && SaysQuotedPrintable(text);
        bool folded = false;
        while (next < end && (*next == ' ' || *next == '\t' || softBreak)) {
            auto [moreStop, moreNext] = lineEnd(next);
            const qsizetype skip = softBreak ? 0 : 1;
            if (wanted) {
                if (!folded) {
                    joined = text.toByteArray();
                    folded = true;
                }
                if (softBreak)
                    joined.chop(1);
                joined += QByteArrayView(next + skip, moreStop - next - skip);
                softBreak = softBreak && joined.endsWith('=');
            } else {
                softBreak = softBreak && QByteArrayView(next, moreStop - next).endsWith('=');
            }
            next = moreNext;
            ++line;
        }
        if (wanted) {
            ContentLine parsed = Parsed(property, folded ? QByteArrayView(joined) : text, first);
            parsed.after = next - begin;
            take(parsed);
        }
        p = next;
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray QuotedPrintable(QByteArrayView value)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size()) {
            const int high = HexValue(value[i + 1]);
            const int low = HexValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += value[i];
    }
    return bytes;
}

// Whether a parameter of the line says word: TYPE=home,pref, TYPE="home", or (2.1) the bare word.
bool HasParam(const ContentLine &line, QByteArrayView word)
{
    // The pieces of text between the separators, looked at where they stand.
    const auto each = [](QByteArrayView text, char separator, auto take) {
        for (qsizetype start = 0;;) {
            const qsizetype stop = text.indexOf(separator, start);
            if (take(text.sliced(start, (stop < 0 ? text.size() : stop) - start)))
                return true;
            if (stop < 0)
                return false;
            start = stop + 1;
        }
    };
    return each(line.params, ';', [&](QByteArrayView param) {
        QByteArrayView values = AsciiTrimmed(param);
        if (const qsizetype equals = values.indexOf('='); equals >= 0)
            values = values.sliced(equals + 1);
        return each(values, ',', [&](QByteArrayView value) {
            value = AsciiTrimmed(value);
            if (value.startsWith('"'))
                value = value.sliced(1);
            if (value.endsWith('"'))
                value.chop(1);
            return SameNoCase(value, word);
        });
    });
}

// Decodes a card's values into one buffer of its own, reused from value to value.
class ValueDecoder
{
public:
    // The value's text: quoted-printable decoded, Shift_JIS read as code page 932, else UTF-8
    // (and code page 932 when it is not UTF-8, as older phones write it without saying).
    QStringView text(const ContentLine &line)
    {
        QByteArrayView bytes = line.value;
        bool shiftJis = false;
        if (!line.params.isEmpty()) {
            if (ContainsNoCase(line.params, "QUOTED-PRINTABLE")) {
                decoded_ = QuotedPrintable(bytes);
                bytes = decoded_;
            }
            shiftJis = ContainsNoCase(line.params, "CHARSET=") &&
                       (ContainsNoCase(line.params, "CHARSET=SHIFT_JIS") ||
                        ContainsNoCase(line.params, "CHARSET=SJIS") ||
                        ContainsNoCase(line.params, "CHARSET=\"SHIFT_JIS\"") ||
                        ContainsNoCase(line.params, "CHARSET=CP932") ||
                        ContainsNoCase(line.params, "CHARSET=WINDOWS-31J"));
        }
        if (units_.size() < std::size_t(bytes.size()))
            units_.resize(std::size_t(bytes.size()));
        qsizetype units = 0;
        // Well-formed UTF-8 is kept as it decodes, a NUL in it too: the other ways below end
        // in the same text for it.
        qsizetype bad = -1;
        if (!shiftJis && (units = Utf8ToUtf16Into(bytes, units_.data(), bad), bad < 0))
            return QStringView(units_.data(), units);
        if (!DecodeCsvValue(bytes, false, 1, units_.data(), units))
            return QStringView(units_.data(), units);
        lossy_ = QString::fromUtf8(bytes);
        return lossy_;
    }

private:
    QByteArray decoded_;
    std::vector<char16_t> units_;
    QString lossy_;
};

// The text of a card's cells, one after another in one buffer kept from card to card.
class CardText
{
public:
    void clear() { units_.clear(); }
    const char16_t *data() const { return units_.data(); }

    // A component as it is kept, added at the end: unescaped (\n, \, \; \\), without the
    // spaces around.
    CellSpan put(QStringView part, bool escaped)
    {
        part = TrimmedCell(part);
        const std::size_t at = units_.size();
        if (!escaped) {
            units_.insert(units_.end(), part.utf16(), part.utf16() + part.size());
            return CellSpan{qsizetype(at), part.size()};
        }
        for (qsizetype i = 0; i < part.size(); ++i) {
            char16_t c = part[i].unicode();
            if (c == u'\\' && i + 1 < part.size()) {
                c = part[++i].unicode();
                if (c == u'n' || c == u'N')
                    c = u'\n';
            }
            units_.push_back(c);
        }
        // Unescaped, the text may begin or end in spaces again: it is moved to where it began.
        const QStringView written(units_.data() + at, qsizetype(units_.size() - at));
        const QStringView kept = TrimmedCell(written);
        std::copy(kept.utf16(), kept.utf16() + kept.size(), units_.begin() + qsizetype(at));
        units_.resize(at + std::size_t(kept.size()));
        return CellSpan{qsizetype(at), kept.size()};
    }
    // Adds one unit at the end.
    void add(char16_t c) { units_.push_back(c); }
    // Drops what was added from size on.
    void cut(qsizetype size) { units_.resize(std::size_t(size)); }
    qsizetype size() const { return qsizetype(units_.size()); }

private:
    std::vector<char16_t> units_;
};

// The components of a structured value, split at ; not escaped: the first of them.
constexpr int MaxComponents = 8;
struct Components
{
    // Where each of the first count components begins and ends in value; the places past count
    // are left unset, since a card has several structured values and clearing them each time
    // costs more than the split.
    QStringView value;
    std::array<qsizetype, MaxComponents> starts;
    std::array<qsizetype, MaxComponents> ends;
    std::array<bool, MaxComponents> escaped;
    int count = 0;

    explicit Components(QStringView text) : value(text)
    {
        qsizetype start = 0;
        bool escape = false;
        for (qsizetype i = 0; i < value.size() && count < MaxComponents - 1; ++i) {
            if (value[i] == u'\\') {
                escape = true;
                ++i;
            } else if (value[i] == u';') {
                add(start, i, escape);
                start = i + 1;
                escape = false;
            }
        }
        if (start <= value.size())
            add(start, value.size(), escape || HasEscape(value.sliced(start)));
    }
    // Component i (none past count) as it is kept, added to text.
    CellSpan into(int i, CardText &text) const
    {
        if (i >= count)
            return CellSpan{};
        const std::size_t k = std::size_t(i);
        return text.put(value.sliced(starts[k], ends[k] - starts[k]), escaped[k]);
    }

private:
    void add(qsizetype start, qsizetype end, bool escape)
    {
        const std::size_t k = std::size_t(count++);
        starts[k] = start;
        ends[k] = end;
        escaped[k] = escape;
    }
};

} // namespace

bool LooksLikeVCard(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    while (!head.isEmpty() && (head[0] == '\r' || head[0] == '\n' || head[0] == ' '))
        head = head.sliced(1);
    return head.size() >= 11 && head.first(11).compare("BEGIN:VCARD", Qt::CaseInsensitive) == 0;
}

TableRows VCardRows(QByteArrayView bytes)
{
    TableRows read;
    // No card's text is more units than it has bytes; a card takes a hundred bytes or more.
    read.reserve(bytes.size(), bytes.size() / 100 * Columns + Columns);
    read.problem = EachVCardRow(bytes, [&](qsizetype line, const char16_t *text,
                                           const CellSpan *cells, std::size_t count,
                                           qsizetype) { read.addRow(line, text, cells, count); });
    return read;
}

std::optional<RowsProblem> EachVCardRow(QByteArrayView bytes, const RowTaker &take)
{
    {
        const QStringList &names = HeaderNames();
        const QString header = names.join(QString());
        std::array<CellSpan, Columns> cells;
        qsizetype at = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            cells[std::size_t(i)] = CellSpan{at, names[i].size()};
            at += names[i].size();
        }
        take(1, reinterpret_cast<const char16_t *>(header.utf16()), cells.data(), cells.size(), 0);
    }
    std::optional<qsizetype> open;
    // The card's cells, in text kept from card to card.
    CardText text;
    std::array<CellSpan, Columns> row;
    bool homeTaken = false;
    bool workTaken = false;
    // The countries of the home and the work address: the entry's is the one of the address it
    // is sent to, the home one when it has one.
    std::array<CellSpan, 2> countries;
    ValueDecoder decoder;
    // The card's last FN as it is written: decoded at the card's end, only when N gives no name.
    std::string fullNameParams;
    std::string fullNameValue;
    bool fullName = false;
    EachContentLine(bytes, [&](const ContentLine &line) {
        const auto isCard = [&] { return SameNoCase(AsciiTrimmed(line.value), "VCARD"); };
        if (line.property == Property::Begin && isCard()) {
            open = line.line;
            text.clear();
            row.fill(CellSpan{});
            countries.fill(CellSpan{});
            homeTaken = workTaken = fullName = false;
            return;
        }
        if (!open)
            return;
        if (line.property == Property::End && isCard()) {
            // A card's name is its N; FN stands when N gives none.
            if (fullName && row[Family].units == 0 && row[Given].units == 0) {
                const ContentLine written{Property::FN, fullNameParams, fullNameValue, line.line};
                const QStringView value = decoder.text(written);
                row[FullName] = text.put(value, HasEscape(value));
            }
            const bool home = std::any_of(&row[HomePostal], &row[HomeBuilding] + 1,
                                          [](const CellSpan &cell) { return cell.units > 0; });
            row[Country] = countries[home ? 0 : 1];
            // A card of no text is no row.
            if (std::any_of(row.begin(), row.end(),
                            [](const CellSpan &cell) { return cell.units > 0; }))
                take(*open, text.data(), row.data(), row.size(), line.after);
            open.reset();
            return;
        }
        if (line.property == Property::FN) {
            fullNameParams.assign(line.params.data(), std::size_t(line.params.size()));
            fullNameValue.assign(line.value.data(), std::size_t(line.value.size()));
            fullName = true;
            return;
        }
        const QStringView value = decoder.text(line);
        switch (line.property) {
        case Property::N: {
            const Components parts(value);
            row[Family] = parts.into(0, text);
            row[Given] = parts.into(1, text);
            row[Middle] = parts.into(2, text);
            break;
        }
        case Property::Org: {
            const Components parts(value);
            row[Company] = parts.into(0, text);
            // The units after the company's are the department's: its parts, a space between.
            CellSpan department{text.size(), 0};
            for (int i = 1; i < parts.count; ++i) {
                const qsizetype before = text.size();
                if (department.units > 0)
                    text.add(u' ');
                const CellSpan part = parts.into(i, text);
                if (part.units == 0)
                    text.cut(before);
                else
                    department.units = text.size() - department.at;
            }
            row[Department] = department;
            break;
        }
        case Property::Title:
            row[Title] = text.put(value, HasEscape(value));
            break;
        case Property::Adr: {
            // A work address goes to the company's columns; any other to the home ones, the
            // first of them only.
            const bool work = HasParam(line, "WORK");
            bool &taken = work ? workTaken : homeTaken;
            if (taken)
                break;
            taken = true;
            const Components parts(value);
            const int base = work ? WorkPostal : HomePostal;
            // PO box; extended address; street; locality; region; postal code; country.
            row[base] = parts.into(5, text);
            row[base + 1] = parts.into(4, text);
            row[base + 2] = parts.into(3, text);
            row[base + 3] = parts.into(2, text);
            row[base + 4] = parts.into(1, text);
            countries[work ? 1 : 0] = parts.into(6, text);
            break;
        }
        case Property::FN:
        case Property::Begin:
        case Property::End:
        case Property::Other:
            break;
        }
    });
    if (open)
        return RowsProblem{RowsProblemKind::UnclosedCard, *open, {}};
    return std::nullopt;
}

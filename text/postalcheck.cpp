#include "text/postalcheck.h"

#include "platform/files/regularfile.h"
#include "platform/files/safefile.h"
#include "text/fullwidth.h"
#include "text/kanjinumber.h"

#include <QCryptographicHash>
#include <QDir>
#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using Module1::IsKanjiNumeral;
using Module1::WriteKanjiNumber;

QString CleanPostalCode(QStringView code)
{
    QString clean;
    clean.reserve(code.size());
    for (const QChar ch : code) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'〒':
        case u' ':
        case u'\t':
        case u'\u3000':
        case u'-':
        case u'\u2010': // ‐
        case u'\u2011':
        case u'\u2012':
        case u'\u2013': // –
        case u'\u2014': // —
        case u'\u2015': // ―
        case u'\u2212': // −
        case u'\u30FC': // ー
        case u'\uFF0D': // －
        case u'\uFF70': // ｰ
            continue;
        default:
            break;
        }
        if (c >= u'０' && c <= u'９')
            clean.append(QChar(char16_t(c - u'０' + u'0')));
        else
            clean.append(ch);
    }
    return clean;
}

namespace {

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsDash(char16_t c)
{
    return c == u'-' || (c >= u'\u2010' && c <= u'\u2015') || c == u'\u2212' || c == u'\uFF0D' ||
           c == u'\uFF70';
}

// The start of a number, in any of the ways one is written.
bool IsAnyDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９') || IsKanjiNumeral(c);
}

} // namespace

namespace {

// Appends the folded text to out; folding starts afresh at out's end.
void AppendFolded(QStringView text, QString &out)
{
    // Half-width katakana is rare in addresses; the program's own conversion takes it.
    QString widened;
    for (const QChar c : text) {
        if (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) {
            widened = Module1::ToFullWidth(text.toString());
            text = widened;
            break;
        }
    }
    // Spaces go first, so that what they separate is read as one: 「三 丁目」 is 「三丁目」.
    QString compact;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\u3000') {
            compact = text.toString();
            compact.remove(u' ').remove(u'\t').remove(u'\u3000');
            text = compact;
            break;
        }
    }
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    // No character becomes more than four (千 is 1000).
    out.resize(start + 4 * n);
    char16_t *const first = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *w = first;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i];
        if (c >= 0xFF01 && c <= 0xFF5E) // full-width ASCII
            c = char16_t(c - 0xFF01 + 0x21);
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (IsKanjiNumeral(c)) {
            qsizetype j = i + 1;
            while (j < n && IsKanjiNumeral(p[j]))
                ++j;
            w = WriteKanjiNumber(text.mid(i, j - i), w);
            i = j - 1;
            continue;
        }
        if (w > first && w[-1] >= u'0' && w[-1] <= u'9') {
            // 三丁目, ３番地, ５番, ７号, １の２: the numbers of a street address, however written.
            const bool pairFollows = i + 1 < n;
            if (pairFollows &&
                ((c == u'丁' && p[i + 1] == u'目') || (c == u'番' && p[i + 1] == u'地'))) {
                *w++ = u'-';
                ++i;
                continue;
            }
            if (c == u'番' || c == u'\u30FC') { // ー after a number is a dash, else a long vowel
                *w++ = u'-';
                continue;
            }
            if (c == u'号')
                continue;
            if ((c == u'の' || c == u'ノ') && pairFollows && IsAnyDigit(p[i + 1])) {
                *w++ = u'-';
                continue;
            }
        }
        if (IsDash(c)) {
            *w++ = u'-';
            continue;
        }
        // 番地の２: the "の" after a number's mark says no more than the mark.
        if ((c == u'の' || c == u'ノ') && w > first && w[-1] == u'-' && i + 1 < n &&
            IsAnyDigit(p[i + 1]))
            continue;
        switch (c) {
        case u'ヶ':
        case u'ヵ':
        case u'が':
            c = u'ケ';
            break;
        case u'ノ':
            c = u'の';
            break;
        default:
            break;
        }
        *w++ = c;
    }
    out.truncate(start + (w - first));
}

} // namespace

QString FoldPlaceText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    AppendFolded(text, out);
    return out;
}

namespace {

constexpr quint32 HashStart = 2166136261u;

inline quint32 HashStep(quint32 hash, QChar c)
{
    return (hash ^ c.unicode()) * 16777619u;
}

quint32 HashOf(QStringView text)
{
    quint32 hash = HashStart;
    for (const QChar c : text)
        hash = HashStep(hash, c);
    return hash;
}

// One slot of a table of texts: the text is [begin, begin + length) of the index's folded
// text, with an int. Open addressing, so that every prefix of an address can be looked up as
// its hash grows one character at a time.
struct TableSlot
{
    quint32 hash = 0;
    quint32 length = 0;
    quint32 begin = 0xFFFFFFFF; // a slot that holds nothing
    qint32 value = 0;
};
constexpr quint32 EmptySlot = 0xFFFFFFFF;

// A table as the look-ups read it: its slots (a power of two of them) and the text of the keys.
struct TableView
{
    const TableSlot *entries = nullptr;
    quint32 count = 0;
    const char16_t *text = nullptr;
    quint32 textUnits = 0;

    const qint32 *Find(QStringView key, quint32 hash) const
    {
        if (count == 0)
            return nullptr;
        const quint32 mask = count - 1;
        quint32 i = hash & mask;
        // No more probes than slots, whatever the slots hold.
        for (quint32 probe = 0; probe < count; ++probe, i = (i + 1) & mask) {
            const TableSlot &slot = entries[i];
            if (slot.begin == EmptySlot)
                return nullptr;
            if (slot.hash == hash && slot.length == quint32(key.size()) &&
                slot.begin <= textUnits && slot.length <= textUnits - slot.begin &&
                std::equal(key.begin(), key.end(), text + slot.begin,
                           [](QChar a, char16_t b) { return a.unicode() == b; }))
                return &slot.value;
        }
        return nullptr;
    }
};

// A table being made, over a text that holds every key.
class TableMaker
{
public:
    void Reserve(std::size_t count)
    {
        std::size_t size = 16;
        while (size < count * 2)
            size *= 2;
        slots_.assign(size, TableSlot{});
    }
    // The value of key, added with `value` when it is not there yet.
    qint32 &Insert(const QString &text, QStringView key, quint32 hash, qint32 value)
    {
        const std::size_t mask = slots_.size() - 1;
        const auto begin = quint32(reinterpret_cast<const char16_t *>(key.utf16()) -
                                   reinterpret_cast<const char16_t *>(text.utf16()));
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            TableSlot &slot = slots_[i];
            if (slot.begin == EmptySlot) {
                slot = TableSlot{hash, quint32(key.size()), begin, value};
                return slot.value;
            }
            if (slot.hash == hash && slot.length == quint32(key.size()) &&
                QStringView(text).mid(slot.begin, slot.length) == key)
                return slot.value;
        }
    }
    TableView View(const QString &text) const
    {
        return {slots_.data(), quint32(slots_.size()),
                reinterpret_cast<const char16_t *>(text.utf16()), quint32(text.size())};
    }
    const std::vector<TableSlot> &Slots() const { return slots_; }

private:
    std::vector<TableSlot> slots_;
};

const std::array<QString, 47> &Prefectures()
{
    static const std::array<QString, 47> names = {
        u"北海道"_s, u"青森県"_s,   u"岩手県"_s, u"宮城県"_s,   u"秋田県"_s, u"山形県"_s,
        u"福島県"_s, u"茨城県"_s,   u"栃木県"_s, u"群馬県"_s,   u"埼玉県"_s, u"千葉県"_s,
        u"東京都"_s, u"神奈川県"_s, u"新潟県"_s, u"富山県"_s,   u"石川県"_s, u"福井県"_s,
        u"山梨県"_s, u"長野県"_s,   u"岐阜県"_s, u"静岡県"_s,   u"愛知県"_s, u"三重県"_s,
        u"滋賀県"_s, u"京都府"_s,   u"大阪府"_s, u"兵庫県"_s,   u"奈良県"_s, u"和歌山県"_s,
        u"鳥取県"_s, u"島根県"_s,   u"岡山県"_s, u"広島県"_s,   u"山口県"_s, u"徳島県"_s,
        u"香川県"_s, u"愛媛県"_s,   u"高知県"_s, u"福岡県"_s,   u"佐賀県"_s, u"長崎県"_s,
        u"熊本県"_s, u"大分県"_s,   u"宮崎県"_s, u"鹿児島県"_s, u"沖縄県"_s};
    return names;
}

// The prefecture a folded text starts with: its index and folded length, or -1.
struct PrefectureStart
{
    int index = -1;
    qsizetype length = 0;
};

PrefectureStart PrefectureOf(QStringView folded)
{
    static const std::array<QString, 47> foldedNames = [] {
        std::array<QString, 47> names;
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = FoldPlaceText(Prefectures()[i]);
        return names;
    }();
    if (folded.isEmpty())
        return {};
    for (std::size_t i = 0; i < foldedNames.size(); ++i)
        if (folded[0] == foldedNames[i][0] && folded.startsWith(foldedNames[i]))
            return {int(i), foldedNames[i].size()};
    return {};
}

// Only the start of a field can matter: no code is longer than a few characters however it is
// written, and no place of the list is as long as an address line's first units, while a field
// may hold megabytes that must be neither folded nor shown whole.
constexpr qsizetype CodeUnits = 32;
constexpr qsizetype AddressUnits = 256;

bool EndsMunicipality(QChar c)
{
    return c == u'市' || c == u'区' || c == u'町' || c == u'村';
}

// The value of a place in the table of places: the place's index, or Ambiguous when places of
// several codes read the same.
constexpr qint32 Ambiguous = -1;

// The image: a header, then arrays of fixed-size records, each at a multiple of 8 bytes.
//
// The image keeps what the program's folding made of the list: ImageVersion changes with any
// change to the records, the folding or the way cities are found, and the program's version
// and a fingerprint of the folding are part of the key besides.
constexpr quint32 ImageVersion = 1;
constexpr char ImageMagic[8] = {'E', 'm', 'b', 'P', 'o', 's', 't', 'I'};

// One of the list's files as it was when the image was made.
struct ListFileKey
{
    quint64 device = 0;
    quint64 inode = 0;
    quint64 size = 0;
    qint64 modified = 0; // ns
};

struct ImageKey
{
    quint8 program[16] = {}; // ImageVersion, the program's version, the folding's fingerprint
    quint8 folder[16] = {};  // the list's folder, by its name
    ListFileKey files[2];    // the places and the businesses
    friend bool operator==(const ImageKey &a, const ImageKey &b)
    {
        return std::memcmp(&a, &b, sizeof(ImageKey)) == 0;
    }
};

struct ImageHeader
{
    char magic[8] = {};
    quint32 version = 0;
    quint32 headerBytes = 0;
    quint64 fileBytes = 0;
    quint32 checksum = 0; // CRC-32 of the whole image with this field 0
    quint32 unused = 0;
    ImageKey key;
    qint64 oddLines = 0;
    quint32 places = 0;
    quint32 textUnits = 0;
    quint32 foldedUnits = 0;
    quint32 cities = 0;
    quint32 placeSlots = 0;
    quint32 startSlots = 0;
    quint32 groups = 0;
    quint32 groupMembers = 0;
    quint32 longestCityStart = 0;
    quint32 longestPlace = 0;
};
static_assert(std::is_trivially_copyable_v<ImageHeader>);
static_assert(sizeof(ImageHeader) % 8 == 0);

struct ImagePlace
{
    quint32 textBegin = 0; // the place as the list writes it
    quint32 textLength = 0;
    quint32 foldedLength = 0;
    qint32 city = -1;
};

struct ImageCity
{
    quint32 begin = 0; // in the folded text: the whole name, 都道府県 first
    quint32 length = 0;
    qint32 prefecture = -1;
    quint32 prefectureLength = 0;
    qint32 codes = 0; // how many codes it has
};

// Where each array of an image starts, from the header's counts alone.
struct ImageLayout
{
    quint64 codes = 0;
    quint64 places = 0;
    quint64 text = 0;
    quint64 folded = 0;
    quint64 cities = 0;
    quint64 placeSlots = 0;
    quint64 startSlots = 0;
    quint64 groupBegins = 0;
    quint64 groupMembers = 0;
    quint64 end = 0;
};

ImageLayout LayoutOf(const ImageHeader &h)
{
    ImageLayout layout;
    quint64 at = sizeof(ImageHeader);
    const auto take = [&at](quint64 count, quint64 size) {
        at = (at + 7) & ~quint64(7);
        const quint64 begin = at;
        at += count * size;
        return begin;
    };
    layout.codes = take(h.places, sizeof(quint32));
    layout.places = take(h.places, sizeof(ImagePlace));
    layout.text = take(h.textUnits, sizeof(char16_t));
    layout.folded = take(h.foldedUnits, sizeof(char16_t));
    layout.cities = take(h.cities, sizeof(ImageCity));
    layout.placeSlots = take(h.placeSlots, sizeof(TableSlot));
    layout.startSlots = take(h.startSlots, sizeof(TableSlot));
    layout.groupBegins = take(quint64(h.groups) + 1, sizeof(quint32));
    layout.groupMembers = take(h.groupMembers, sizeof(qint32));
    layout.end = (at + 7) & ~quint64(7);
    return layout;
}

bool PowerOfTwoOrNone(quint32 n)
{
    return (n & (n - 1)) == 0;
}

quint32 ChecksumOf(const uchar *bytes, std::size_t size)
{
    // The checksum field counts as 0.
    ImageHeader header;
    std::memcpy(&header, bytes, sizeof header);
    header.checksum = 0;
    quint32 crc = libdeflate_crc32(0, &header, sizeof header);
    return libdeflate_crc32(crc, bytes + sizeof header, size - sizeof header);
}

// The index being made from a list, before it is written as an image.
struct IndexMaker
{
    struct City
    {
        qsizetype begin = 0; // in folded: the whole name, 都道府県 first
        qsizetype length = 0;
        int prefecture = -1;
        qsizetype prefectureLength = 0;
        int codes = 0; // how many codes it has
        quint32 lastCode = 0xFFFFFFFF;
    };
    // A place's folded text and city.
    struct Folded
    {
        qsizetype begin = 0;
        qsizetype length = 0;
        int city = -1;
    };

    QString folded;
    std::vector<Folded> of; // one for each place of the list
    std::vector<City> cities;
    TableMaker places;     // folded place (not businesses) -> place index or Ambiguous
    TableMaker cityNames;  // folded full city name -> city index
    TableMaker cityStarts; // folded city name without 都道府県 (and without 郡) -> group
    std::vector<std::vector<int>> groups;
    qsizetype longestCityStart = 0;
    qsizetype longestPlace = 0;

    explicit IndexMaker(const PostalCodeList &list);
    QStringView FoldedOf(std::size_t place) const
    {
        return QStringView(folded).mid(of[place].begin, of[place].length);
    }
    QStringView CityName(std::size_t city) const
    {
        return QStringView(folded).mid(cities[city].begin, cities[city].length);
    }
    // The image, with its key and the list's count of odd lines.
    std::vector<quint64> Image(const PostalCodeList &list, const ImageKey &key,
                               qint64 oddLines) const;
};

IndexMaker::IndexMaker(const PostalCodeList &list)
{
    const std::vector<PostalPlace> &all = list.Places();
    of.resize(all.size());
    // Folding makes few texts longer (十 is 10), and each is given room for four times its
    // length while it is folded.
    qsizetype total = 0;
    qsizetype longest = 0;
    for (const PostalPlace &place : all) {
        total += place.length;
        longest = std::max(longest, qsizetype(place.length));
    }
    folded.reserve(total + total / 8 + 4 * longest);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const qsizetype begin = folded.size();
        AppendFolded(list.Text(all[i]), folded);
        of[i] = {begin, folded.size() - begin, -1};
    }
    // The places themselves. A municipality is the shortest start of a place that is a place
    // of its own and ends in 市, 区, 町 or 村: the list has one line for each municipality
    // (its code for the addresses it lists no further).
    places.Reserve(std::size_t(
        std::count_if(all.begin(), all.end(), [](const PostalPlace &p) { return !p.business; })));
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].business)
            continue;
        const QStringView text = FoldedOf(i);
        longestPlace = std::max(longestPlace, text.size());
        qint32 &value = places.Insert(folded, text, HashOf(text), qint32(i));
        if (value != qint32(i) && value != Ambiguous && all[std::size_t(value)].code != all[i].code)
            value = Ambiguous;
    }
    cityNames.Reserve(4096);
    // The places first, so that every municipality is known before the businesses' addresses
    // are read; a business code is not counted among a city's codes (an address alone never
    // points to one).
    const TableView placesView = places.View(folded);
    for (const bool businesses : {false, true}) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].business != businesses)
                continue;
            const QStringView text = FoldedOf(i);
            const PrefectureStart prefecture = PrefectureOf(text);
            if (prefecture.index < 0)
                continue;
            quint32 hash = HashStart;
            for (qsizetype k = 0; k < text.size(); ++k) {
                hash = HashStep(hash, text[k]);
                if (k < prefecture.length || !EndsMunicipality(text[k]))
                    continue;
                const QStringView start = text.first(k + 1);
                const qint32 *city = cityNames.View(folded).Find(start, hash);
                if (!city && !businesses && placesView.Find(start, hash)) {
                    City named;
                    named.begin = of[i].begin;
                    named.length = k + 1;
                    named.prefecture = prefecture.index;
                    named.prefectureLength = prefecture.length;
                    cities.push_back(named);
                    city = &cityNames.Insert(folded, start, hash, qint32(cities.size() - 1));
                }
                if (!city)
                    continue;
                of[i].city = *city;
                City &c = cities[std::size_t(*city)];
                if (!businesses && c.lastCode != all[i].code) {
                    ++c.codes;
                    c.lastCode = all[i].code;
                }
                break;
            }
        }
    }
    // The starts people write without the 都道府県, and without the 郡 too.
    cityStarts.Reserve(cities.size() * 2);
    for (std::size_t c = 0; c < cities.size(); ++c) {
        const QStringView name = CityName(c).mid(cities[c].prefectureLength);
        std::vector<QStringView> starts{name};
        const qsizetype county = name.indexOf(u'郡');
        if (county > 0 && county + 1 < name.size())
            starts.push_back(name.mid(county + 1));
        for (const QStringView start : starts) {
            qint32 &group = cityStarts.Insert(folded, start, HashOf(start), qint32(groups.size()));
            if (group == qint32(groups.size()))
                groups.emplace_back();
            groups[std::size_t(group)].push_back(int(c));
            longestCityStart = std::max(longestCityStart, start.size());
        }
    }
}

std::vector<quint64> IndexMaker::Image(const PostalCodeList &list, const ImageKey &key,
                                       qint64 oddLines) const
{
    const std::vector<PostalPlace> &all = list.Places();
    const QStringView text = list.AllText();
    ImageHeader header;
    std::memcpy(header.magic, ImageMagic, sizeof header.magic);
    header.version = ImageVersion;
    header.headerBytes = sizeof(ImageHeader);
    header.key = key;
    header.oddLines = oddLines;
    header.places = quint32(all.size());
    header.textUnits = quint32(text.size());
    header.foldedUnits = quint32(folded.size());
    header.cities = quint32(cities.size());
    header.placeSlots = quint32(places.Slots().size());
    header.startSlots = quint32(cityStarts.Slots().size());
    header.groups = quint32(groups.size());
    std::size_t members = 0;
    for (const std::vector<int> &group : groups)
        members += group.size();
    header.groupMembers = quint32(members);
    header.longestCityStart = quint32(longestCityStart);
    header.longestPlace = quint32(longestPlace);
    const ImageLayout layout = LayoutOf(header);
    header.fileBytes = layout.end;

    std::vector<quint64> words(std::size_t(layout.end / 8));
    auto *const bytes = reinterpret_cast<uchar *>(words.data());
    const auto put = [bytes](quint64 at, const void *from, std::size_t size) {
        if (size)
            std::memcpy(bytes + at, from, size);
    };
    std::vector<quint32> codes(all.size());
    std::vector<ImagePlace> records(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        codes[i] = all[i].code;
        records[i] = {all[i].begin, all[i].length, quint32(of[i].length), of[i].city};
    }
    put(layout.codes, codes.data(), codes.size() * sizeof(quint32));
    put(layout.places, records.data(), records.size() * sizeof(ImagePlace));
    put(layout.text, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    put(layout.folded, folded.utf16(), std::size_t(folded.size()) * sizeof(char16_t));
    std::vector<ImageCity> cityRecords;
    cityRecords.reserve(cities.size());
    for (const City &c : cities)
        cityRecords.push_back({quint32(c.begin), quint32(c.length), c.prefecture,
                               quint32(c.prefectureLength), c.codes});
    put(layout.cities, cityRecords.data(), cityRecords.size() * sizeof(ImageCity));
    put(layout.placeSlots, places.Slots().data(), places.Slots().size() * sizeof(TableSlot));
    put(layout.startSlots, cityStarts.Slots().data(),
        cityStarts.Slots().size() * sizeof(TableSlot));
    std::vector<quint32> begins;
    std::vector<qint32> flat;
    begins.reserve(groups.size() + 1);
    flat.reserve(members);
    for (const std::vector<int> &group : groups) {
        begins.push_back(quint32(flat.size()));
        flat.insert(flat.end(), group.begin(), group.end());
    }
    begins.push_back(quint32(flat.size()));
    put(layout.groupBegins, begins.data(), begins.size() * sizeof(quint32));
    put(layout.groupMembers, flat.data(), flat.size() * sizeof(qint32));
    put(0, &header, sizeof header);
    header.checksum = ChecksumOf(bytes, std::size_t(layout.end));
    put(0, &header, sizeof header);
    return words;
}

} // namespace

// The index as the look-ups read it: views into the image, which is either this process's own
// (made) or a read-only mapping of the cache's file. Every offset read from the image is
// checked against the image's arrays before it is followed.
struct PostalIndex::Data
{
    std::vector<quint64> made;
    void *mapped = nullptr;
    std::size_t mappedBytes = 0;

    const uchar *bytes = nullptr;
    std::size_t size = 0;
    ImageHeader header;
    const quint32 *codes = nullptr;
    const ImagePlace *places = nullptr;
    const char16_t *text = nullptr;
    const ImageCity *cities = nullptr;
    TableView placeTable;
    TableView startTable;
    const quint32 *groupBegins = nullptr;
    const qint32 *groupMembers = nullptr;

    Data() = default;
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;
    ~Data()
    {
        if (mapped)
            munmap(mapped, mappedBytes);
    }

    // Reads the header and points into the arrays; false when the image is not one of this
    // program's, or its size is not what its header says.
    bool Attach(const uchar *from, std::size_t bytesGiven);

    std::pair<std::size_t, std::size_t> PlacesOf(quint32 code) const
    {
        const quint32 *end = codes + header.places;
        const auto range = std::equal_range(codes, end, code);
        return {std::size_t(range.first - codes), std::size_t(range.second - codes)};
    }
    QStringView TextOf(std::size_t place) const
    {
        const ImagePlace &p = places[place];
        if (p.textBegin > header.textUnits || p.textLength > header.textUnits - p.textBegin)
            return {};
        return QStringView(text + p.textBegin, p.textLength);
    }
    int CityOf(std::size_t place) const
    {
        const qint32 city = places[place].city;
        return city >= 0 && quint32(city) < header.cities ? city : -1;
    }
    int PrefectureOfCity(int city) const
    {
        const qint32 prefecture = cities[city].prefecture;
        return prefecture >= 0 && prefecture < 47 ? prefecture : -1;
    }
    QStringView CityName(int city) const
    {
        const ImageCity &c = cities[city];
        if (c.begin > header.foldedUnits || c.length > header.foldedUnits - c.begin)
            return {};
        return QStringView(placeTable.text + c.begin, c.length);
    }

    struct Reading
    {
        int city = -1;
        qsizetype consumed = 0; // of the address, up to the city's end
    };
    // The cities an address starts with, with or without its 都道府県 (and 郡).
    std::vector<Reading> Read(QStringView address, int &namedPrefecture) const;
    // The single code of an address, or 0xFFFFFFFF.
    quint32 CodeOf(QStringView address) const;
};

bool PostalIndex::Data::Attach(const uchar *from, std::size_t bytesGiven)
{
    if (bytesGiven < sizeof(ImageHeader))
        return false;
    std::memcpy(&header, from, sizeof header);
    if (std::memcmp(header.magic, ImageMagic, sizeof ImageMagic) != 0 ||
        header.version != ImageVersion || header.headerBytes != sizeof(ImageHeader) ||
        header.fileBytes != bytesGiven || !PowerOfTwoOrNone(header.placeSlots) ||
        !PowerOfTwoOrNone(header.startSlots))
        return false;
    const ImageLayout layout = LayoutOf(header);
    if (layout.end != bytesGiven)
        return false;
    bytes = from;
    size = bytesGiven;
    codes = reinterpret_cast<const quint32 *>(from + layout.codes);
    places = reinterpret_cast<const ImagePlace *>(from + layout.places);
    text = reinterpret_cast<const char16_t *>(from + layout.text);
    cities = reinterpret_cast<const ImageCity *>(from + layout.cities);
    const auto *folded = reinterpret_cast<const char16_t *>(from + layout.folded);
    placeTable = {reinterpret_cast<const TableSlot *>(from + layout.placeSlots), header.placeSlots,
                  folded, header.foldedUnits};
    startTable = {reinterpret_cast<const TableSlot *>(from + layout.startSlots), header.startSlots,
                  folded, header.foldedUnits};
    groupBegins = reinterpret_cast<const quint32 *>(from + layout.groupBegins);
    groupMembers = reinterpret_cast<const qint32 *>(from + layout.groupMembers);
    return true;
}

std::vector<PostalIndex::Data::Reading> PostalIndex::Data::Read(QStringView address,
                                                                int &namedPrefecture) const
{
    const PrefectureStart prefecture = PrefectureOf(address);
    namedPrefecture = prefecture.index;
    const QStringView rest = address.mid(prefecture.length);
    std::vector<Reading> readings;
    quint32 hash = HashStart;
    const qsizetype limit = std::min(rest.size(), qsizetype(header.longestCityStart));
    // The longest start that names a city wins: 大和郡山市 is not 大和.
    for (qsizetype k = 0; k < limit; ++k) {
        hash = HashStep(hash, rest[k]);
        const qint32 *group = startTable.Find(rest.first(k + 1), hash);
        if (!group || *group < 0 || quint32(*group) >= header.groups)
            continue;
        const quint32 first = groupBegins[*group];
        const quint32 last = std::min(groupBegins[*group + 1], header.groupMembers);
        std::vector<Reading> found;
        for (quint32 m = first; m < last; ++m) {
            const qint32 city = groupMembers[m];
            if (city < 0 || quint32(city) >= header.cities)
                continue;
            if (prefecture.index < 0 || PrefectureOfCity(city) == prefecture.index)
                found.push_back({city, prefecture.length + k + 1});
        }
        if (!found.empty())
            readings = std::move(found);
    }
    return readings;
}

quint32 PostalIndex::Data::CodeOf(QStringView address) const
{
    int named = -1;
    quint32 code = 0xFFFFFFFF;
    for (const Reading &reading : Read(address, named)) {
        const ImageCity &city = cities[reading.city];
        const QString whole =
            CityName(reading.city).toString() + address.mid(reading.consumed).toString();
        // The longest place the address starts with, the city itself at least.
        qint32 best = Ambiguous;
        bool found = false;
        quint32 hash = HashStart;
        const qsizetype limit = std::min(whole.size(), qsizetype(header.longestPlace));
        for (qsizetype k = 0; k < limit; ++k) {
            hash = HashStep(hash, whole[k]);
            if (k + 1 < qsizetype(city.length))
                continue;
            if (const qint32 *place = placeTable.Find(QStringView(whole).first(k + 1), hash)) {
                if (*place != Ambiguous && (*place < 0 || quint32(*place) >= header.places))
                    continue;
                best = *place;
                found = true;
            }
        }
        if (!found)
            continue;
        // Places of several codes read the same, or only the city matched and the city has
        // codes of its towns too: no one code.
        if (best == Ambiguous)
            return 0xFFFFFFFF;
        if (places[best].foldedLength == city.length && city.codes > 1)
            continue;
        const quint32 bestCode = codes[best];
        if (code != 0xFFFFFFFF && code != bestCode)
            return 0xFFFFFFFF;
        code = bestCode;
    }
    return code;
}

PostalIndex::PostalIndex() : d(std::make_unique<Data>()) {}

PostalIndex::PostalIndex(std::shared_ptr<const PostalCodeList> list)
    : list_(std::move(list)), d(std::make_unique<Data>())
{
    d->made = IndexMaker(*list_).Image(*list_, ImageKey{}, list_->OddLines());
    d->Attach(reinterpret_cast<const uchar *>(d->made.data()), d->made.size() * 8);
}

PostalIndex::~PostalIndex() = default;

void PostalIndex::GiveBackPages() const
{
    // Only a mapping of the cache's file: the pages are read again from the file. The image
    // made in this process has no file behind it.
    if (d->mapped)
        madvise(d->mapped, d->mappedBytes, MADV_DONTNEED);
}

QByteArrayView PostalIndex::Image() const
{
    return QByteArrayView(d->bytes, qsizetype(d->size));
}

PostalFinding PostalIndex::Check(QStringView code, QStringView address1, QStringView address2) const
{
    PostalFinding finding;
    finding.code = CleanPostalCode(code.left(CodeUnits));
    if (code.size() > CodeUnits)
        finding.code += u'…';
    const QString address =
        FoldPlaceText(address1.left(AddressUnits)) + FoldPlaceText(address2.left(AddressUnits));
    const auto suggest = [&] {
        const quint32 found = d->CodeOf(address);
        if (found == 0xFFFFFFFF)
            return;
        finding.suggestion = PostalCodeText(found);
        finding.suggestedPlace = PlaceOfCode(found);
    };
    // Whether one of the places of a code is in a city the address starts with. Unknown (a
    // place of no known city) counts as matching: an unknown is never a fault.
    int named = -1;
    const std::vector<Data::Reading> readings = d->Read(address, named);
    const auto matches = [&](std::pair<std::size_t, std::size_t> range) {
        for (std::size_t i = range.first; i < range.second; ++i) {
            const int city = d->CityOf(i);
            if (city < 0)
                return true;
            for (const Data::Reading &reading : readings)
                if (reading.city == city)
                    return true;
        }
        return false;
    };

    const QString &digits = finding.code;
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return IsAsciiDigit(c); });
    if (digits.isEmpty()) {
        if (address.isEmpty())
            return finding;
        finding.fault = PostalFault::NoCode;
        suggest();
        return finding;
    }
    if (!allDigits || digits.size() != 7) {
        if (allDigits && digits.size() == 6 && !address.isEmpty()) {
            const quint32 withZero = digits.toUInt();
            const auto range = d->PlacesOf(withZero);
            if (range.first < range.second && matches(range)) {
                finding.fault = PostalFault::LeadingZeroLost;
                finding.suggestion = PostalCodeText(withZero);
                finding.suggestedPlace = PlaceOfCode(withZero);
                return finding;
            }
        }
        finding.fault = PostalFault::NotSevenDigits;
        suggest();
        return finding;
    }
    const quint32 number = digits.toUInt();
    const auto range = d->PlacesOf(number);
    if (range.first == range.second) {
        finding.fault = PostalFault::UnknownCode;
        suggest();
        return finding;
    }
    finding.codePlace = PlaceOfCode(number);
    if (address.isEmpty() || matches(range))
        return finding;
    // Another prefecture when the address names one the code is not in, or starts with a city
    // only of other prefectures; otherwise another city.
    bool samePrefecture = false;
    for (std::size_t i = range.first; i < range.second; ++i) {
        const int city = d->CityOf(i);
        const int prefecture = city < 0 ? -1 : d->PrefectureOfCity(city);
        if (named >= 0 ? prefecture == named : readings.empty())
            samePrefecture = true;
        for (const Data::Reading &reading : readings)
            if (d->PrefectureOfCity(reading.city) == prefecture)
                samePrefecture = true;
    }
    finding.fault = samePrefecture ? PostalFault::OtherCity : PostalFault::OtherPrefecture;
    suggest();
    return finding;
}

std::optional<quint32> PostalIndex::CodeOfAddress(QStringView address) const
{
    const quint32 code = d->CodeOf(FoldPlaceText(address.left(AddressUnits)));
    if (code == 0xFFFFFFFF)
        return std::nullopt;
    return code;
}

QString PostalIndex::PlaceOfCode(quint32 code) const
{
    const auto [first, last] = d->PlacesOf(code);
    if (first == last)
        return QString();
    QStringView shared = d->TextOf(first);
    for (std::size_t i = first + 1; i < last; ++i) {
        const QStringView other = d->TextOf(i);
        qsizetype same = 0;
        while (same < shared.size() && same < other.size() && shared[same] == other[same])
            ++same;
        shared = shared.first(same);
    }
    return shared.toString();
}

// The cache: LoadPostalCheck.
struct PostalIndexAccess
{
    static std::shared_ptr<const PostalIndex> Made(std::vector<quint64> image)
    {
        std::shared_ptr<PostalIndex> index(new PostalIndex);
        index->d->made = std::move(image);
        if (!index->d->Attach(reinterpret_cast<const uchar *>(index->d->made.data()),
                              index->d->made.size() * 8))
            return nullptr;
        return index;
    }
    // Takes the mapping, whether the index is had or not.
    static std::shared_ptr<const PostalIndex> Mapped(void *mapping, std::size_t size)
    {
        std::shared_ptr<PostalIndex> index(new PostalIndex);
        index->d->mapped = mapping;
        index->d->mappedBytes = size;
        if (!index->d->Attach(static_cast<const uchar *>(mapping), size))
            return nullptr;
        return index;
    }
    static qint64 OddLines(const PostalIndex &index) { return index.d->header.oddLines; }
};

namespace {

// The fingerprint of what the program makes of a list: the image's version, the program's
// version and what the folding makes of texts that exercise each of its rules.
void ProgramFingerprint(quint8 (&out)[16])
{
    static const QByteArray fingerprint = [] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArray::number(ImageVersion));
        hash.addData(QByteArrayLiteral(EMBLARO_VERSION));
        for (const QString &probe :
             {u"北海道札幌市中央区北一条西二丁目３番地の４号"_s, u"ｶﾞｰﾃﾞﾝ　ヶ丘ヵ原が谷ノ口"_s,
              u"百二十三－千〇五ー一"_s, u"ａｂｃ－ＸＹＺ　１２"_s, u"大和郡山市"_s})
            hash.addData(FoldPlaceText(probe).toUtf8());
        for (const QString &name : Prefectures())
            hash.addData(name.toUtf8());
        return hash.result();
    }();
    std::memcpy(out, fingerprint.constData(), sizeof out);
}

// The key of the list's files as they are now; false when a file cannot be opened for reading
// as a regular file (the list is then read the usual way, which says why it cannot be had).
bool ListKeyOf(const QString &listFolder, ImageKey &key)
{
    ProgramFingerprint(key.program);
    const QByteArray folder =
        QCryptographicHash::hash(listFolder.toUtf8(), QCryptographicHash::Sha256);
    std::memcpy(key.folder, folder.constData(), sizeof key.folder);
    const QString files[2] = {PostalPlacesFile(listFolder), PostalBusinessesFile(listFolder)};
    for (int k = 0; k < 2; ++k) {
        const OpenedFile opened = OpenRegularFile(files[k]);
        struct stat st
        {};
        if (opened.kind != FileKind::Regular || fstat(opened.fd, &st) != 0)
            return false;
        key.files[k] = {quint64(st.st_dev), quint64(st.st_ino), quint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return true;
}

// The cache's index when its file is sound and of this key; null otherwise.
std::shared_ptr<const PostalIndex> MappedIndex(const QString &file, const ImageKey &key)
{
    const OpenedFile opened = OpenRegularFile(file);
    if (opened.kind != FileKind::Regular || opened.size < qint64(sizeof(ImageHeader)) ||
        quint64(opened.size) > quint64(std::numeric_limits<quint32>::max()))
        return nullptr;
    const auto size = std::size_t(opened.size);
    ImageHeader header;
    if (pread(opened.fd, &header, sizeof header, 0) != qint64(sizeof header) ||
        std::memcmp(header.magic, ImageMagic, sizeof ImageMagic) != 0 ||
        header.version != ImageVersion || !(header.key == key) || header.fileBytes != size)
        return nullptr;
    void *mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, opened.fd, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    // The whole file is checked a part at a time, and each part given back as it is read: the
    // look-ups bring in again only the pages they read.
    const auto *bytes = static_cast<const uchar *>(mapping);
    ImageHeader zeroed = header;
    zeroed.checksum = 0;
    quint32 crc = libdeflate_crc32(0, &zeroed, sizeof zeroed);
    constexpr std::size_t Part = std::size_t(1) << 20;
    for (std::size_t at = sizeof header; at < size; at += Part) {
        const std::size_t begin = at & ~(std::size_t(4095));
        const std::size_t length = std::min(Part, size - at);
        crc = libdeflate_crc32(crc, bytes + at, length);
        madvise(const_cast<uchar *>(bytes) + begin, at + length - begin, MADV_DONTNEED);
    }
    if (crc != header.checksum) {
        munmap(mapping, size);
        return nullptr;
    }
    // A look-up reads a few records here and there: nothing is to be read ahead of them.
    madvise(mapping, size, MADV_RANDOM);
    return PostalIndexAccess::Mapped(mapping, size);
}

} // namespace

QString PostalIndexCacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        // No home of its own (HOME unset gives the root folder): no cache.
        if (QDir::homePath() == QDir::rootPath())
            return QString();
        base = QDir::homePath() + u"/.cache"_s;
    }
    return base + u"/emblaro"_s;
}

QString PostalIndexCacheFile(const QString &cacheFolder, const QString &listFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(listFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return cacheFolder + u"/postalcodes-"_s + QString::fromLatin1(hash) + u".index"_s;
}

PostalCheckSource LoadPostalCheck(const QString &listFolder, const QString &cacheFolder)
{
    PostalCheckSource source;
    ImageKey key;
    const bool keyed = !cacheFolder.isEmpty() && ListKeyOf(listFolder, key);
    const QString cacheFile = PostalIndexCacheFile(cacheFolder, listFolder);
    if (keyed) {
        if (std::shared_ptr<const PostalIndex> index = MappedIndex(cacheFile, key)) {
            source.load.file = PostalPlacesFile(listFolder);
            source.load.oddLines = PostalIndexAccess::OddLines(*index);
            source.index = std::move(index);
            source.origin = PostalIndexOrigin::Cache;
            return source;
        }
    }
    source.load = LoadPostalCodeList(listFolder);
    if (!source.load.list)
        return source;
    std::vector<quint64> image =
        IndexMaker(*source.load.list)
            .Image(*source.load.list, keyed ? key : ImageKey{}, source.load.oddLines);
    source.load.list.reset();
    source.origin = PostalIndexOrigin::MadeAlone;
    // Written only where a new file can be made: the file is replaced, never written over
    // where another run may have it mapped.
    if (keyed && QDir().mkpath(cacheFolder) && IsWritable(cacheFolder)) {
        const QByteArrayView bytes(reinterpret_cast<const char *>(image.data()),
                                   qsizetype(image.size() * 8));
        if (ReplaceRegularFile(cacheFile, bytes).ok)
            source.origin = PostalIndexOrigin::Made;
    }
    source.index = PostalIndexAccess::Made(std::move(image));
    return source;
}

const PostalCheckSource &ThePostalCheck()
{
    static const PostalCheckSource source = [] {
        if (qEnvironmentVariable("EMBLARO_POSTAL_CHECK") == u"off"_s) {
            PostalCheckSource off;
            off.off = true;
            return off;
        }
        return LoadPostalCheck(PostalCodeFolder(), PostalIndexCacheFolder());
    }();
    return source;
}

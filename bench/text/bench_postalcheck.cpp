#include "data/postalcodes.h"
#include "text/postalcheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

// The installed list (skkdic-extra): read and indexed, then a book of 10,000 entries checked.

namespace {

struct ListBytes
{
    QByteArray places;
    QByteArray businesses;
    bool ok = false;
};

const ListBytes &Bytes()
{
    static const ListBytes bytes = [] {
        ListBytes b;
        QFile places(PostalPlacesFile(PostalCodeFolder()));
        QFile businesses(PostalBusinessesFile(PostalCodeFolder()));
        b.ok = places.open(QIODevice::ReadOnly) && businesses.open(QIODevice::ReadOnly);
        if (b.ok) {
            b.places = places.readAll();
            b.businesses = businesses.readAll();
        }
        return b;
    }();
    return bytes;
}

// The whole first use: the files read, decoded and indexed.
void LoadAndIndexList(benchmark::State &state)
{
    for (auto _ : state) {
        PostalListLoad load = LoadPostalCodeList(PostalCodeFolder());
        if (!load.list) {
            state.SkipWithError("the postal code list (skkdic-extra) is not installed");
            return;
        }
        PostalIndex index(load.list);
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(LoadAndIndexList)->Unit(benchmark::kMillisecond);

// A run after the first: the index mapped from the cache the first made, its checksum checked.
void LoadIndexFromCache(benchmark::State &state)
{
    QTemporaryDir cache;
    if (!LoadPostalCheck(PostalCodeFolder(), cache.path()).index) {
        state.SkipWithError("the postal code list (skkdic-extra) is not installed");
        return;
    }
    for (auto _ : state) {
        const PostalCheckSource source = LoadPostalCheck(PostalCodeFolder(), cache.path());
        if (source.origin != PostalIndexOrigin::Cache) {
            state.SkipWithError("the cache was not used");
            return;
        }
        benchmark::DoNotOptimize(source.index.get());
    }
}
BENCHMARK(LoadIndexFromCache)->Unit(benchmark::kMillisecond);

// The parts: decoding the bytes already read, and the index.
void DecodeList(benchmark::State &state)
{
    if (!Bytes().ok) {
        state.SkipWithError("the postal code list (skkdic-extra) is not installed");
        return;
    }
    for (auto _ : state) {
        PostalCodeList list = PostalCodeList::FromBytes(Bytes().places, Bytes().businesses);
        benchmark::DoNotOptimize(list.Places().data());
    }
}
BENCHMARK(DecodeList)->Unit(benchmark::kMillisecond);

struct Entry
{
    QString code;
    QString address1;
    QString address2;
};

// 10,000 entries made from the list's own places, written as people write them: the
// prefecture left out of every third, a street number after the town, one in ten codes
// wrong (a digit changed), one in twenty without a code, one in twenty of six digits.
std::vector<Entry> MakeBook(const PostalCodeList &list)
{
    std::vector<Entry> book;
    const std::vector<PostalPlace> &places = list.Places();
    const std::size_t step = places.size() / 10000;
    for (std::size_t i = 0; book.size() < 10000; i += step) {
        const PostalPlace &place = places[i % places.size()];
        Entry entry;
        entry.code = PostalCodeText(place.code);
        QString address = list.Text(place).toString();
        if (book.size() % 3 == 0 && address.size() > 4)
            address = address.mid(3);
        entry.address1 = address + u"1丁目2番3号"_s;
        entry.address2 = u"コーポ山田101"_s;
        switch (book.size() % 20) {
        case 1:
        case 11:
            entry.code[4] = QChar(u'0' + (entry.code[4].unicode() - u'0' + 1) % 10);
            break;
        case 5:
            entry.code.clear();
            break;
        case 7:
            entry.code = entry.code.mid(1);
            break;
        default:
            entry.code.insert(3, u'-');
        }
        book.push_back(entry);
    }
    return book;
}

void CheckTenThousandEntries(benchmark::State &state)
{
    const PostalCheckSource &source = ThePostalCheck();
    if (!source.index) {
        state.SkipWithError("the postal code list (skkdic-extra) is not installed");
        return;
    }
    const PostalListLoad load = LoadPostalCodeList(PostalCodeFolder());
    if (!load.list) {
        state.SkipWithError("the postal code list (skkdic-extra) is not installed");
        return;
    }
    const std::vector<Entry> book = MakeBook(*load.list);
    std::size_t flagged = 0;
    for (auto _ : state) {
        flagged = 0;
        for (const Entry &entry : book)
            flagged += source.index->Check(entry.code, entry.address1, entry.address2).fault !=
                       PostalFault::None;
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["flagged"] = double(flagged);
}
BENCHMARK(CheckTenThousandEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The first opening of a book that has no record of cards yet, beside the records of 50 other
// books of 10,000 persons each with three years of cards: the search for a moved book looks at
// every record. Once with the other books still in place, once with them gone (deleted, or on
// a stick since taken out), when each record is compared with the book.
#include "bench/support/benchrun.h"
#include "data/sentrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int OtherBooks = 50;
constexpr int PersonsEach = 10000;
constexpr int BookEntries = 1000;

QString Folders[2]; // the records of books gone, of books in place
QString BookPath;
std::vector<AddressRecord> Book;

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark's records");
}

// Person p of book b, with a card for each of three years.
PersonRecord Person(int b, int p)
{
    PersonRecord person;
    person.identity.name = u"山田%1 太郎%2"_s.arg(b).arg(p);
    person.identity.postalCode = u"100-%1"_s.arg(1000 + p % 9000);
    person.identity.address = u"東京都千代田区丸の内%1-%2"_s.arg(p % 9 + 1).arg(p % 27);
    for (int year = 2025; year <= 2027; ++year)
        person.years[year].sent.push_back({QDate(year - 1, 11, 20), 0.5f, CardSide::Addressee});
    return person;
}

void WriteRecords(const QTemporaryDir &dir)
{
    for (int inPlace = 0; inPlace < 2; ++inPlace) {
        Folders[inPlace] = dir.filePath(inPlace ? u"inplace"_s : u"gone"_s);
        QDir().mkpath(Folders[inPlace] + u"/records"_s);
        for (int b = 0; b < OtherBooks; ++b) {
            BookRecord record;
            record.bookPath = Folders[inPlace] + u"/book%1.csv"_s.arg(b);
            if (inPlace)
                Write(record.bookPath, "x");
            for (int p = 0; p < PersonsEach; ++p)
                record.persons.push_back(Person(b, p));
            const QByteArray bytes = SerializeBookRecord(record);
            if (inPlace == 0 && b == 0)
                std::printf("A record of %d persons: %.2f MB\n", PersonsEach, bytes.size() / 1e6);
            Write(Folders[inPlace] + u"/records/%1.json"_s.arg(b), bytes);
        }
    }
    BookPath = dir.filePath(u"new.csv"_s);
    Write(BookPath, "x");
    for (int k = 0; k < BookEntries; ++k) {
        AddressRecord entry;
        entry.Name = u"佐藤 花子%1"_s.arg(k);
        entry.PostalCode = u"530-0001"_s;
        entry.Address1 = u"大阪府大阪市北区梅田%1"_s.arg(k);
        Book.push_back(entry);
    }
}

void BM_FirstOpen(benchmark::State &state)
{
    const QString records = Folders[state.range(0)] + u"/records"_s;
    for (auto _ : state) {
        const SentRecord opened = SentRecord::Open(BookPath, Book, records);
        if (opened.Record().persons.size() != std::size_t(BookEntries))
            state.SkipWithError("a record of another book was taken");
        benchmark::DoNotOptimize(opened.EntryCount());
    }
}
BENCHMARK(BM_FirstOpen)
    ->ArgName("othersInPlace")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a record of 10,000 persons with three years of cards takes to be written out as text.
void BM_SerializeRecord(benchmark::State &state)
{
    BookRecord record;
    record.bookPath = BookPath;
    for (int p = 0; p < PersonsEach; ++p)
        record.persons.push_back(Person(0, p));
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializeBookRecord(record).size());
}
BENCHMARK(BM_SerializeRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    WriteRecords(dir);
    return RunBenchmarks(argc, argv);
}

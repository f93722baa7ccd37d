#include "data/addressbook.h"
#include "data/settings.h"
#include "text/normalise.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

AddressRecord TypicalRecord()
{
    AddressRecord r;
    r.PostalCode = u"〒123-4567"_s;
    r.Address1 = u"東京都千代田区丸の内1-2-3"_s;
    r.Address2 = u"ABCビル 10F"_s;
    r.Company = u"(株)サンプル商事"_s;
    r.Department = u"営業部"_s;
    r.Title = u"部長"_s;
    r.Name = u"山田 太郎"_s;
    return r;
}

const AddressRecord TypicalEntry = TypicalRecord();

void StoreTypicalBook()
{
    PrintSettings settings = Module1::GetSettings();
    settings.HyphenChar = u"ー"_s;
    Module1::PutSettings(settings);
    Module1::StoreAddressBook({TypicalEntry});
}

// A preview normalises the entry as it stands, so each iteration starts from the stored text.
void NormaliseTypicalRecord(benchmark::State &state)
{
    StoreTypicalBook();
    for (auto _ : state) {
        state.PauseTiming();
        *Module1::BookEntry(1) = TypicalEntry;
        state.ResumeTiming();
        Module1::NormaliseRecord(1);
        benchmark::DoNotOptimize(Module1::BookEntry(1)->Address1.constData());
    }
}
BENCHMARK(NormaliseTypicalRecord)->Unit(benchmark::kMicrosecond);

// The same work without pausing the clock: the reset is a few shared-string copies, and
// PauseTiming itself costs about as much as that, so this is the cleaner figure.
void NormaliseTypicalRecordWithReset(benchmark::State &state)
{
    StoreTypicalBook();
    for (auto _ : state) {
        *Module1::BookEntry(1) = TypicalEntry;
        Module1::NormaliseRecord(1);
        benchmark::DoNotOptimize(Module1::BookEntry(1)->Address1.constData());
    }
}
BENCHMARK(NormaliseTypicalRecordWithReset)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

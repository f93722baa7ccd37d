// The addressee side of one typical entry on 長形３号: the preview as a click on the record
// list draws it, and the print command to the built-in "PDF" printer.
#include "bench/support/benchmain.h"
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "platform/picturebox.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

AddressRecord TypicalEntry()
{
    AddressRecord r;
    r.PostalCode = u"〒100-0005"_s;
    r.Address1 = u"東京都千代田区丸の内1-2-3"_s;
    r.Address2 = u"丸の内ビルディング20階"_s;
    r.Company = u"(株)山田商事"_s;
    r.Department = u"営業本部第一営業部"_s;
    r.Title = u"部長"_s;
    r.Name = u"山田太郎"_s;
    return r;
}

void UseChou3()
{
    PrintSettings settings = GetSettings();
    settings.EnvelopeSize = 1;
    settings.VerticalFont = u"@ＭＳ 明朝"_s;
    settings.HyphenChar = u"ー"_s;
    PutSettings(settings);
}

// Each click normalises a copy of the entry again and draws it from a cleared box.
void PreviewEntry(benchmark::State &state, const AddressRecord &entry)
{
    UseChou3();
    StoreAddressBook({entry});
    PictureBox box;
    PreviewFront(1, box); // the faces are loaded once, at the first preview
    for (auto _ : state)
        PreviewFront(1, box);
}

// The whole print command: page set-up, every column and box, and the PDF written to ~/PDF.
void PrintEntry(benchmark::State &state, const AddressRecord &entry)
{
    UseChou3();
    StoreAddressBook({entry});
    PictureBox box;
    PreviewFront(1, box); // the faces are loaded once, as a preview comes before a print
    int files = 0;
    for (auto _ : state) {
        PrintFront(1);
        if (++files == 200) {
            state.PauseTiming();
            QDir(QDir::homePath() + u"/PDF"_s).removeRecursively();
            files = 0;
            state.ResumeTiming();
        }
    }
}

// An Address1 of 50 MB, as a stray quote in a big file makes: only what a column can show is
// normalised, shaped and drawn, so preview and print cost what an ordinary entry costs. The
// peak memory of the process (the 50 MB value held once in the book) is reported alongside.
AddressRecord HugeEntry()
{
    AddressRecord r = TypicalEntry();
    r.Address1 = QString(50 * 1024 * 1024 / 2, u'東');
    return r;
}

void ReportPeakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void PreviewFrontChou3(benchmark::State &state)
{
    PreviewEntry(state, TypicalEntry());
}
void PrintFrontChou3(benchmark::State &state)
{
    PrintEntry(state, TypicalEntry());
}
void PreviewFrontHugeAddress1(benchmark::State &state)
{
    PreviewEntry(state, HugeEntry());
    ReportPeakMemory(state);
}
void PrintFrontHugeAddress1(benchmark::State &state)
{
    PrintEntry(state, HugeEntry());
    ReportPeakMemory(state);
}

BENCHMARK(PreviewFrontChou3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly();
BENCHMARK(PrintFrontChou3)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly();
BENCHMARK(PreviewFrontHugeAddress1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly();
BENCHMARK(PrintFrontHugeAddress1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

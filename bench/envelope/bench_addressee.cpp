// The addressee side of one typical entry on 長形３号: the preview as a click on the record
// list draws it, and the print command to the built-in "PDF" printer.
#include "bench/support/benchmain.h"
#include "bench/support/typicalentry.h"
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "platform/picturebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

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

// Each print another entry, as a day's single prints are: names, companies and block numbers
// that differ, so that no two prints in a row embed the same glyphs.
void PrintFrontChou3EachEntryNew(benchmark::State &state)
{
    UseChou3();
    const QStringList families = {u"山田"_s, u"鈴木"_s, u"佐藤"_s, u"高橋"_s,
                                  u"田中"_s, u"渡辺"_s, u"伊藤"_s, u"中村"_s};
    const QStringList givens = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s,
                                u"健二"_s, u"直子"_s, u"翔"_s,   u"和也"_s};
    const QStringList companies = {u"(株)山田商事"_s, u"青空物産"_s,   u"北浜銀行"_s,
                                   u"みどり園"_s,     u"ミナト精機"_s, u"日本電気工業"_s,
                                   u"大和運輸"_s,     u"桜井書店"_s};
    std::vector<AddressRecord> entries;
    for (int k = 0; k < families.size(); ++k) {
        AddressRecord r = TypicalEntry();
        r.Name = families[k] + givens[k];
        r.Company = companies[k];
        r.Address1 = u"東京都千代田区丸の内%1-%2-%3"_s.arg(k + 1).arg(k + 2).arg(k + 3);
        entries.push_back(r);
    }
    StoreAddressBook(entries);
    PictureBox box;
    for (int k = 1; k <= int(entries.size()); ++k)
        PreviewFront(k, box); // the faces are loaded once, as a preview comes before a print
    int files = 0;
    int entry = 0;
    for (auto _ : state) {
        PrintFront(1 + entry);
        entry = (entry + 1) % int(entries.size());
        if (++files == 200) {
            state.PauseTiming();
            QDir(QDir::homePath() + u"/PDF"_s).removeRecursively();
            files = 0;
            state.ResumeTiming();
        }
    }
}

// The first print of a session, each in a process of its own (emblaro_firstprintprobe): what
// a print costs before anything of the PDF writer, the subsets or the PDF folder has been met.
// The time is the probe's own, from the command until the PDF has its name.
void PrintFrontChou3FirstOfSession(benchmark::State &state)
{
    // The folder and the files of the sessions before stay, as they do; what they wrote is on
    // the disk before the next session starts, so that no print waits for another's writing.
    const QString folder = QDir::homePath() + u"/PDF"_s;
    QDir().mkpath(folder);
    for (auto _ : state) {
        if (const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
            fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
        QProcess probe;
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        probe.start(QStringLiteral(EMBLARO_FIRSTPRINTPROBE), {});
        bool number = false;
        const double micro = probe.waitForFinished(20000) && probe.exitCode() == 0
                                 ? probe.readAllStandardOutput().trimmed().toDouble(&number)
                                 : 0;
        if (!number) {
            state.SkipWithError("the probe did not print");
            return;
        }
        state.SetIterationTime(micro / 1e6);
    }
    QDir(folder).removeRecursively();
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
BENCHMARK(PrintFrontChou3EachEntryNew)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly();
BENCHMARK(PrintFrontChou3FirstOfSession)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15)
    ->Repetitions(3)
    ->DisplayAggregatesOnly();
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

// A batch of addressee envelopes of a realistic book to one PDF on the "PDF" printer, in the
// process: every entry normalised, laid out, streamed into the document, and the file named.
#include "bench/support/benchmain.h"
#include "bench/support/realisticbook.h"
#include "data/addressbook.h"
#include "data/csvreader.h"
#include "data/settings.h"
#include "envelope/batchprint.h"
#include "platform/print/printer.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

void BM_BatchToPdf(benchmark::State &state)
{
    const int count = int(state.range(0));
    CsvRead read = ReadAddressCsv(RealisticBook(count));
    if (read.refused || int(read.records.size()) != count) {
        state.SkipWithError("the generated book did not read");
        return;
    }
    Module1::StoreAddressBook(std::move(read.records));
    PrintSettings settings = Module1::GetSettings();
    settings.EnvelopeSize = 1;
    settings.VerticalFont = QStringLiteral("@ＭＳ 明朝");
    settings.HyphenChar = QStringLiteral("ー");
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
    const RecordList all = AllRecords(count);
    for (auto _ : state) {
        const QString path =
            Module1::PrintBatch(Module1::EnvelopeSide::Addressee, all, settings, nullptr);
        state.PauseTiming();
        if (path.isEmpty())
            state.SkipWithError("nothing printed");
        QFile::remove(path);
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["envelopes"] = count;
}
BENCHMARK(BM_BatchToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

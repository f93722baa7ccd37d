// From starting the program to its window shown: in the process (Form1 made, loaded and shown
// until first exposed), and the whole program started as a process until its window's first
// paint.
#include "app/form1.h"
#include "bench/support/benchmain.h"
#include "data/settings.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

void PeakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_Form1ShownInProcess(benchmark::State &state)
{
    QTemporaryDir folder;
    Module1::SetAppFolderForTest(folder.path() + u'/');
    for (auto _ : state) {
        auto form = std::make_unique<Form1>();
        form->show();
        while (!(form->windowHandle() && form->windowHandle()->isExposed()))
            QCoreApplication::processEvents();
        state.PauseTiming();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    PeakMemory(state);
}
BENCHMARK(BM_Form1ShownInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramStartedToShown(benchmark::State &state)
{
    // The probe keeps redo.dat next to itself, as the program does; the first run creates it.
    for (auto _ : state) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedChannels);
        probe.start(QStringLiteral(EMBLARO_STARTPROBE), {});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
            state.SkipWithError("the probe did not start and quit");
            return;
        }
    }
}
BENCHMARK(BM_ProgramStartedToShown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

// The command-line printer as a whole process: `emblaro print BOOK.csv --output FILE.pdf` on a
// realistic code page 932 book, timed from outside, and the peak memory of the process itself
// for a large batch (its pages streamed out, never all held).
#include "bench/support/benchmain.h"
#include "bench/support/realisticbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program and waits for it; the child's peak resident size goes to peakKiB.
bool RunProgram(const QStringList &arguments, long &peakKiB)
{
    std::vector<QByteArray> bytes;
    bytes.push_back(QByteArrayLiteral(EMBLARO_PROGRAM));
    for (const QString &a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_PrintCommand(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.csv"));
    const QString output = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile file(book);
        const QByteArray bytes = RealisticBook(count);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size()) {
            state.SkipWithError("the book could not be written");
            return;
        }
    }
    long peakKiB = 0;
    for (auto _ : state) {
        if (!RunProgram({QStringLiteral("print"), book, QStringLiteral("--size"),
                         QStringLiteral("1"), QStringLiteral("--output"), output},
                        peakKiB)) {
            state.SkipWithError("emblaro print failed");
            break;
        }
        state.PauseTiming();
        QFile::remove(output);
        state.ResumeTiming();
    }
    state.counters["child_peak_rss_MiB"] = double(peakKiB) / 1024.0;
    state.counters["envelopes"] = count;
}
BENCHMARK(BM_PrintCommand)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The memory figure: one run is enough, the pages being streamed whatever their number.
BENCHMARK(BM_PrintCommand)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

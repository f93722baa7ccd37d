// The command-line printer as a whole process: `emblaro print BOOK.csv --output FILE.pdf` on a
// realistic code page 932 book, timed from outside, and the peak memory of the process itself
// for a large batch (its pages streamed out, never all held).
#include "bench/support/benchmain.h"
#include "bench/support/realisticbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program and waits for it; the child's peak resident size goes to peakKiB. With
// `output`, the child's standard output and error go to that file.
bool RunProgram(const QStringList &arguments, long &peakKiB, const QString &output = {},
                int expectedStatus = 0)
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
        if (!output.isEmpty()) {
            const int fd =
                ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0)
                _exit(126);
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus;
}

// The folders a print keeps its record of what was sent in: beside the program when it runs
// from its build folder, else in the home's data folder.
QStringList SentRecordFolders()
{
    return {QFileInfo(QStringLiteral(EMBLARO_PROGRAM)).absolutePath() +
                QStringLiteral("/sentrecords"),
            QDir::homePath() + QStringLiteral("/.local/share/Emblaro/sentrecords")};
}

QSet<QString> SentRecordFiles()
{
    QSet<QString> files;
    for (const QString &folder : SentRecordFolders())
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            files.insert(folder + u'/' + name);
    return files;
}

// `distinct`: every entry of the book differs (DistinctBook); otherwise the realistic book,
// whose entries repeat.
void PrintCommand(benchmark::State &state, bool distinct)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.csv"));
    const QString output = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile file(book);
        const QByteArray bytes = distinct ? DistinctBook(count) : RealisticBook(count);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size()) {
            state.SkipWithError("the book could not be written");
            return;
        }
    }
    long peakKiB = 0;
    // Every run is a book's first print: the record a run keeps of the envelopes it sent is
    // removed before the next, so that the record does not grow from one run to the next.
    const QSet<QString> recordsBefore = SentRecordFiles();
    for (auto _ : state) {
        if (!RunProgram({QStringLiteral("print"), book, QStringLiteral("--size"),
                         QStringLiteral("1"), QStringLiteral("--output"), output},
                        peakKiB)) {
            state.SkipWithError("emblaro print failed");
            break;
        }
        state.PauseTiming();
        QFile::remove(output);
        for (const QString &made : SentRecordFiles() - recordsBefore)
            QFile::remove(made);
        state.ResumeTiming();
    }
    state.counters["child_peak_rss_MiB"] = double(peakKiB) / 1024.0;
    state.counters["envelopes"] = count;
}

void BM_PrintCommand(benchmark::State &state)
{
    PrintCommand(state, false);
}
BENCHMARK(BM_PrintCommand)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The memory figure: one run is enough, the pages being streamed whatever their number.
BENCHMARK(BM_PrintCommand)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintCommandDistinct(benchmark::State &state)
{
    PrintCommand(state, true);
}
BENCHMARK(BM_PrintCommandDistinct)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintCommandDistinct)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `emblaro check` of 10,000 entries as a whole process, against the installed list: the list
// read and indexed once, every entry checked, the report written (most codes of the book are
// invented, so most entries are reported, and the run ends with status 4). With the check
// turned off the same run reads no list: the difference is what the check costs a run.
void BM_CheckCommand(benchmark::State &state)
{
    const bool checking = state.range(0) != 0;
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.csv"));
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile file(book);
        const QByteArray bytes = RealisticBook(10000);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size()) {
            state.SkipWithError("the book could not be written");
            return;
        }
    }
    qputenv("EMBLARO_POSTAL_CHECK", checking ? "on" : "off");
    long peakKiB = 0;
    for (auto _ : state) {
        // Without the list, nothing is checked and the run ends with status 6.
        if (!RunProgram({QStringLiteral("check"), book}, peakKiB, report, checking ? 4 : 6)) {
            state.SkipWithError("emblaro check did not end as expected (is skkdic-extra "
                                "installed?)");
            break;
        }
    }
    qunsetenv("EMBLARO_POSTAL_CHECK");
    state.counters["child_peak_rss_MiB"] = double(peakKiB) / 1024.0;
}
BENCHMARK(BM_CheckCommand)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The post office's list is indexed into a cache folder of the benchmark's own, once, before
    // anything is timed: every run then maps the index as a user's later prints do.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    {
        const QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("book.csv"));
        QFile file(book);
        const QByteArray bytes = RealisticBook(1);
        long peakKiB = 0;
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
            file.close();
            // A code of the book may be reported (status 4): the index is made either way.
            RunProgram({QStringLiteral("check"), book}, peakKiB,
                       dir.filePath(QStringLiteral("report.txt")), 4);
        }
    }
    return RunQtBenchmarks(argc, argv);
}

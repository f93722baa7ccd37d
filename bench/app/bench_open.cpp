// Opening a book of 100,000 entries: from the open command to the first preview shown.
#include "app/form1.h"
#include "bench/support/benchmain.h"
#include "data/settings.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"
#include "platform/picturebox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace {

constexpr int Entries = 100000;

// Entries of the shape people keep: postal code, two address lines, company, department,
// title and name, in code page 932 (the kanji written as their Shift_JIS bytes).
QByteArray Book()
{
    const QByteArray tokyo("\x93\x8c\x8b\x9e\x93\x73\x90\xe7\x91\xe3\x93\x63\x8b\xe6", 14);
    const QByteArray company("\x8a\x94\x8e\xae\x89\xef\x8e\xd0", 8);
    const QByteArray yamada("\x8e\x52\x93\x63\x81\x40\x91\xbe\x98\x59", 10);
    QByteArray data;
    data.reserve(qsizetype(Entries) * 80);
    for (int i = 1; i <= Entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        data += "100-" + QByteArray::number(1000 + i % 9000) + "," + tokyo + n + "-1-1," + n +
                "F," + company + n + ",," + "," + yamada + n + "\r\n";
    }
    return data;
}

// The book in a folder of its own, which is also the program's folder; empty if it cannot be
// written.
QString WrittenBook(const QTemporaryDir &folder)
{
    Module1::SetAppFolderForTest(folder.path() + u'/');
    const QString path = folder.filePath(QStringLiteral("book.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Book()) < 0)
        return {};
    return path;
}

void ShowOnScreen(Form1 &form)
{
    form.show();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()))
        QCoreApplication::processEvents();
}

void BM_OpenBookToFirstPreview(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = WrittenBook(folder);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the book");
        return;
    }
    PlatformScript::Enable();
    Form1 form;
    ShowOnScreen(form);

    // Every open counts, not only their mean: the slowest is reported too.
    double slowest = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        PlatformScript::QueueOpenFileAnswer(path);
        form.mnuFileOpen_Click();
        // Shown: the list and the preview have been painted once.
        QCoreApplication::processEvents();
        if (form.CurrentRecord() != 1 || form.List1->ListCount() != Entries ||
            !form.Picture1->isVisible()) {
            state.SkipWithError("the book did not open");
            return;
        }
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
    }
    state.counters["slowest_ms"] = slowest;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenBookToFirstPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same open, on to the marks of the book's record of cards sent, which follow the preview:
// entry 1 was marked 受け取った on an earlier open.
void BM_OpenBookToRecordMarks(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = WrittenBook(folder);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the book");
        return;
    }
    PlatformScript::Enable();
    Form1 form;
    ShowOnScreen(form);
    const auto marked = [&form] { return !form.RecordMarks(1).isEmpty(); };
    PlatformScript::QueueOpenFileAnswer(path);
    form.mnuFileOpen_Click();
    form.mnuRecordReceived->trigger();
    if (!marked() || !PlatformScript::TakeMessages().isEmpty()) {
        state.SkipWithError("entry 1 could not be marked");
        return;
    }

    double slowest = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        PlatformScript::QueueOpenFileAnswer(path);
        form.mnuFileOpen_Click();
        while (!marked() && std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
            QCoreApplication::processEvents();
        if (!marked()) {
            state.SkipWithError("the record's marks did not come");
            return;
        }
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_OpenBookToRecordMarks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

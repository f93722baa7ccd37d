/*
 * Times the printing of one envelope page to a PDF, with the drawing left out of the figure and
 * with it included. Both benchmarks keep one PrinterObject for the whole run, fill the page
 * through PrintPage and finish it with EndDoc, which saves a file. ClearFolder counts those files
 * and now and then removes the whole PDF folder under the home folder, so the program relies on
 * the temporary home that RunQtBenchmarks sets.
 */
#include "bench/support/benchmain.h"
#include "platform/print/printer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Column
{
    QString text;
    float points;
    bool bold;
    float x, y;
};

// The addressee side of 長形３号: seven columns of 5 to 20 characters, then the postal code.
const Column Columns[] = {
    {u"東京都千代田区丸の内一丁目"_s, 18, false, 57, 18},
    {u"二番三号　丸の内ビルディング二十階"_s, 18, false, 92, 25},
    {u"株式会社山田商事"_s, 22, true, 62, 38},
    {u"営業本部第一営業部"_s, 18, false, 62, 49},
    {u"部長"_s, 12, false, 62, 59},
    {u"山田太郎様"_s, 26, true, 75, 56},
    {u"東京都千代田区丸の内一丁目二番三号様方"_s, 18, false, 57, 70},
};
// One height for each of the seven digits, so this table, the postal text and the loop's bound
// must agree in length.
const float PostalY[] = {48, 41, 34, 26.5, 20, 13.5, 6.5};

void PrintPage(PrinterObject &printer)
{
    printer.ScaleMode = 6;
    printer.Orientation = 2;
    printer.PaperSize = 256;
    printer.Height = 14742;
    printer.Width = 6804;
    for (const Column &c : Columns) {
        printer.CurrentX = c.x;
        printer.CurrentY = c.y;
        printer.FontName = u"@ＭＳ 明朝"_s;
        printer.FontSize = c.points;
        printer.FontBold = c.bold;
        printer.Print(c.text);
    }
    // The digits take over the face and the plain weight of the last column.
    printer.FontSize = 12;
    const QString postal = u"１０００００５"_s;
    for (int k = 0; k < 7; ++k) {
        printer.CurrentX = 37.5f;
        printer.CurrentY = PostalY[k];
        printer.Print(postal.mid(k, 1));
    }
}

void ClearFolder(benchmark::State &state, int &files)
{
    // The clock must be running on entry. The first 199 calls only count; the 200th empties the
    // folder.
    if (++files < 200)
        return;
    state.PauseTiming();
    QDir(QDir::homePath() + u"/PDF"_s).removeRecursively();
    files = 0;
    state.ResumeTiming();
}

// EndDoc alone: the page drawn, written as a PDF with its fonts, and saved as a new file.
void EndDocEnvelopePage(benchmark::State &state)
{
    PrinterObject printer;
    int files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PrintPage(printer);
        state.ResumeTiming();
        printer.EndDoc();
        ClearFolder(state, files);
    }
}
BENCHMARK(EndDocEnvelopePage)->Unit(benchmark::kMillisecond);

// What the print command costs: every Print (shaping) and the EndDoc.
void PrintAndEndEnvelopePage(benchmark::State &state)
{
    PrinterObject printer;
    int files = 0;
    for (auto _ : state) {
        PrintPage(printer);
        printer.EndDoc();
        ClearFolder(state, files);
    }
}
BENCHMARK(PrintAndEndEnvelopePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

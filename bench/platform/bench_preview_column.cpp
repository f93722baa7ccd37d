/*
 * Times one vertical column of twenty characters, drawn into a picture box and shaped alone.
 * DrawColumn makes, selects and deletes its font in every pass, so the cost of the font is part of
 * the drawing figure. ShapeColumn keeps one RunFont and puts the same text through ShapeRun.
 */
#include "bench/support/benchmain.h"
#include "platform/files/ansi.h"
#include "platform/gdi.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/type/textrender.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Twenty characters of an address line after normalisation: kanji, kana, numerals, a dash.
const QString Column = u"東京都千代田区丸の内一丁目二番三号ーＡＢＣ"_s.left(20);

void DrawColumn(PictureBox &box, const QByteArray &face, int height, bool bold)
{
    // Both angles are in tenths of a degree: 2700 turns the line by 270 degrees so that it runs
    // down the box.
    const HFONT font = CreateFontA(height, 0, 2700, 2700, bold ? FW_BOLD : 0, 0, 0, 0,
                                   DEFAULT_CHARSET, 0, 0, 0, 0, face.constData());
    const HGDIOBJ kept = SelectObject(box.hDC(), font);
    box.ScaleMode = 6;
    box.CurrentX = 52;
    box.CurrentY = 15;
    box.Print(Column);
    // Putting the old font back returns this one, which may then be deleted as it is no longer
    // selected.
    DeleteObject(SelectObject(box.hDC(), kept));
}

void PreviewColumn(benchmark::State &state)
{
    Screen.SetTwipsPerPixelForTest(15);
    PictureBox box;
    box.Move(4700, 700, 3400, 6660);
    const QByteArray face = UnicodeToAnsi(u"@ＭＳ 明朝"_s).value_or(QByteArray());
    const bool bold = state.range(0) != 0;
    for (auto _ : state)
        DrawColumn(box, face, -12, bold);
    benchmark::DoNotOptimize(box.Image().constBits());
    if (LiveFontCount() != 0)
        state.SkipWithError("a font was leaked");
}
BENCHMARK(PreviewColumn)->Arg(0)->Arg(1)->ArgNames({"bold"})->Unit(benchmark::kMicrosecond);

// Shaping alone, as the printer measures a column.
void ShapeColumn(benchmark::State &state)
{
    const RunFont font{u"@ＭＳ 明朝"_s, 100, false};
    for (auto _ : state) {
        const ShapedRun run = ShapeRun(Column, font);
        benchmark::DoNotOptimize(run.Advance());
    }
}
BENCHMARK(ShapeColumn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

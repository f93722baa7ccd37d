// The narrow-to-wide conversion of a half-width katakana address: the first one in a fresh
// process (the probe, timed as a whole program) and every later one in this process.
#include "bench/support/benchrun.h"
#include "text/fullwidth.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

void BM_FirstConversionInFreshProcess(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedChannels);
        probe.start(QStringLiteral(EMBLARO_FULLWIDTHPROBE), {});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0) {
            state.SkipWithError("the probe did not convert the address");
            return;
        }
    }
}
BENCHMARK(BM_FirstConversionInFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Later conversions in the same process: a half-width katakana address, and an ASCII one.
void BM_ConvertAddress(benchmark::State &state, const char16_t *text)
{
    const QString address = QString::fromUtf16(text);
    for (auto _ : state) {
        QString wide = Module1::ToFullWidth(address);
        benchmark::DoNotOptimize(wide.constData());
    }
}
BENCHMARK_CAPTURE(BM_ConvertAddress, HalfwidthKatakana, u"ｶﾌﾞｼｷｶﾞｲｼｬ ﾊﾟｼﾌｨｯｸﾋﾞﾙ 3F")
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_ConvertAddress, Ascii, u"1-2-3 ABC Bldg. 10F")->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

// Making the emboldened copy of a face for bold on paper, from the face file already read:
// what the first bold page of a face costs once, before the copy is in the cache.
#include "bench/support/benchmain.h"
#include "platform/type/boldface.h"
#include "platform/type/sfntembolden.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

void BM_EmboldenFace(benchmark::State &state, const char *family)
{
    const FaceFile file = FaceFileOf(QString::fromLatin1(family));
    QFile source(file.path);
    if (file.path.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the face is not installed");
        return;
    }
    const QByteArray bytes = source.readAll();
    qint64 made = 0;
    for (auto _ : state) {
        const EmboldenedFace face =
            EmboldenFace(bytes, file.index, 1.0 / 24, QStringLiteral("Bench Bold"),
                         QStringLiteral("Bench-Bold"));
        if (!face.ok)
            state.SkipWithError("the copy was not made");
        made = face.bytes.size();
    }
    state.counters["face_MiB"] = double(bytes.size()) / (1 << 20);
    state.counters["copy_MiB"] = double(made) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_EmboldenFace, IPAMincho, "IPAMincho")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EmboldenFace, IPAexMincho, "IPAexMincho")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EmboldenFace, IPAGothic, "IPAGothic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EmboldenFace, IPAmjMincho, "IPAmjMincho")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}

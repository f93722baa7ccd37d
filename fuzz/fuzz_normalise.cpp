// libFuzzer target: the normalisation for vertical writing, of one text and of a whole entry.
#include "fuzz/normalisechecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString failure = NormaliseChecks::CheckNormalise(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "normalisation: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

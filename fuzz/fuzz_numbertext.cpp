// libFuzzer target: the numbers of the correction boxes, read and written.
#include "fuzz/numberchecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString failure = NumberChecks::CheckNumberText(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "number text: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

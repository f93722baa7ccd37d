// libFuzzer target: the address book reader on any bytes.
#include "fuzz/readerchecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString failure = ReaderChecks::CheckCsv(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "CSV reader: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

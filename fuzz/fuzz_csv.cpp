// libFuzzer target: the address book reader, and the file layer of the open command, on any
// bytes.
#include "fuzz/readerchecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString failure = ReaderChecks::CheckCsv(bytes);
    if (failure.isEmpty())
        failure = ReaderChecks::CheckCsvFile(bytes);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "CSV reader: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}

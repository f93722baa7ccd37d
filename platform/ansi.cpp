#include "platform/ansi.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace {

struct ConverterClose
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// One converter for the window thread; opening one per call costs more than the conversion.
UConverter *Cp932()
{
    thread_local Converter converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open("windows-31j", &status));
        if (U_FAILURE(status))
            return Converter();
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &status);
        return c;
    }();
    return converter.get();
}

} // namespace

AnsiDecoded AnsiToUnicode(QByteArrayView bytes)
{
    AnsiDecoded result;
    UConverter *cnv = Cp932();
    if (!cnv) {
        result.badByteOffset = 0;
        return result;
    }
    ucnv_resetToUnicode(cnv);
    // Code page 932 never yields more UTF-16 units than it has bytes.
    result.text.resize(bytes.size());
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    auto *target = reinterpret_cast<UChar *>(result.text.data());
    UChar *const targetStart = target;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &target, target + result.text.size(), &source, sourceEnd, nullptr, true,
                   &status);
    if (U_FAILURE(status)) {
        // The stop callback leaves `source` just past the offending sequence; ICU keeps the
        // bytes of that sequence, so walk back over them to report where it starts.
        char invalid[8];
        int8_t length = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(cnv, invalid, &length, &ignored);
        result.badByteOffset = (source - bytes.data()) - (U_SUCCESS(ignored) ? length : 0);
        if (result.badByteOffset < 0)
            result.badByteOffset = 0;
    }
    result.text.resize(target - targetStart);
    return result;
}

std::optional<QByteArray> UnicodeToAnsi(QStringView text)
{
    UConverter *cnv = Cp932();
    if (!cnv)
        return std::nullopt;
    ucnv_resetFromUnicode(cnv);
    QByteArray out;
    out.resize(text.size() * 2);
    const auto *source = reinterpret_cast<const UChar *>(text.data());
    const UChar *const sourceEnd = source + text.size();
    char *target = out.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv, &target, out.data() + out.size(), &source, sourceEnd, nullptr, true,
                     &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(target - out.data());
    return out;
}

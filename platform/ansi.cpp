#include "platform/ansi.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace {

struct ConverterClose
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// The single bytes that the platform's own code page 932 decodes and ICU's table refuses, and
// what they decode to there. ICU reports each of them alone, as an unassigned byte.
char16_t WindowsSingleByte(unsigned char byte)
{
    switch (byte) {
    case 0x80:
        return 0x0080;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
        return 0xF8F1;
    case 0xFE:
        return 0xF8F2;
    case 0xFF:
        return 0xF8F3;
    default:
        return 0;
    }
}

// Stops at the first byte sequence that is no character, except the single bytes above, which
// are written as the platform decodes them.
void ToUnicodeCallback(const void *, UConverterToUnicodeArgs *args, const char *codeUnits,
                       int32_t length, UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR || length != 1)
        return;
    const UChar c = WindowsSingleByte(static_cast<unsigned char>(codeUnits[0]));
    if (c == 0)
        return;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &c, 1, 0, error);
}

// ICU's table follows IBM in rotating three control codes (0x1A -> U+001C, 0x1C -> U+007F,
// 0x7F -> U+001A); the platform maps them to themselves. No double-byte character decodes to
// a control code, so these units in ICU's output can only have come from those single bytes.
void UndoControlRotation(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0x001C:
            c = QChar(0x001A);
            break;
        case 0x007F:
            c = QChar(0x001C);
            break;
        case 0x001A:
            c = QChar(0x007F);
            break;
        default:
            break;
        }
    }
}

// One converter for the window thread; opening one per call costs more than the conversion.
UConverter *Cp932()
{
    thread_local Converter converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open("windows-31j", &status));
        if (U_FAILURE(status))
            return Converter();
        ucnv_setToUCallBack(c.get(), ToUnicodeCallback, nullptr, nullptr, nullptr, &status);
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
    UndoControlRotation(result.text);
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

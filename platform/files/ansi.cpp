#include "platform/files/ansi.h"

#include <iterator>
#include <memory>
#include <string>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <vector>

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
char16_t UnrotatedControl(char16_t c)
{
    switch (c) {
    case 0x001C:
        return 0x001A;
    case 0x007F:
        return 0x001C;
    case 0x001A:
        return 0x007F;
    default:
        return c;
    }
}

void UndoControlRotation(QString &text)
{
    for (QChar &c : text)
        c = QChar(UnrotatedControl(c.unicode()));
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

namespace {

// Decodes into `target`, which has room for as many units as there are bytes (code page 932
// never yields more). Returns the units written; `badByteOffset` is -1 or where the first
// byte sequence that is no character begins.
qsizetype DecodeInto(QByteArrayView bytes, char16_t *targetStart, qsizetype &badByteOffset)
{
    badByteOffset = -1;
    UConverter *cnv = Cp932();
    if (!cnv) {
        badByteOffset = 0;
        return 0;
    }
    ucnv_resetToUnicode(cnv);
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    auto *target = reinterpret_cast<UChar *>(targetStart);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &target, target + bytes.size(), &source, sourceEnd, nullptr, true, &status);
    if (U_FAILURE(status)) {
        // The stop callback leaves `source` just past the offending sequence; ICU keeps the
        // bytes of that sequence, so walk back over them to report where it starts.
        char invalid[8];
        int8_t length = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(cnv, invalid, &length, &ignored);
        badByteOffset = (source - bytes.data()) - (U_SUCCESS(ignored) ? length : 0);
        if (badByteOffset < 0)
            badByteOffset = 0;
    }
    return qsizetype(target - reinterpret_cast<UChar *>(targetStart));
}

} // namespace

AnsiDecoded AnsiToUnicode(QByteArrayView bytes)
{
    AnsiDecoded result;
    result.text.resize(bytes.size());
    const qsizetype units =
        DecodeInto(bytes, reinterpret_cast<char16_t *>(result.text.data()), result.badByteOffset);
    result.text.resize(units);
    UndoControlRotation(result.text);
    return result;
}

std::optional<char16_t> AnsiCharacter(QByteArrayView bytes)
{
    char16_t units[4];
    if (bytes.size() > qsizetype(std::size(units)))
        return std::nullopt;
    qsizetype bad = -1;
    if (DecodeInto(bytes, units, bad) != 1 || bad >= 0)
        return std::nullopt;
    return UnrotatedControl(units[0]);
}

namespace {

// Characters that text on this platform often holds in place of the code page's own: an input
// method types U+301C for 〜 and fonts list U+2212 as the minus sign. The code page's home
// platform writes them as these characters, so every writer here does the same.
char16_t CodePageVariant(char16_t c)
{
    switch (c) {
    case u'\u301c': // WAVE DASH
        return u'\uff5e';
    case u'\u2016': // DOUBLE VERTICAL LINE
        return u'\u2225';
    case u'\u2212': // MINUS SIGN
        return u'\uff0d';
    case u'\u00a2': // CENT SIGN
        return u'\uffe0';
    case u'\u00a3': // POUND SIGN
        return u'\uffe1';
    case u'\u00ac': // NOT SIGN
        return u'\uffe2';
    default:
        return c;
    }
}

// Appends ICU's code page 932 bytes for a run of characters.
bool EncodeRun(UConverter *cnv, const char16_t *begin, const char16_t *end, QByteArray &out)
{
    if (begin == end)
        return true;
    ucnv_resetFromUnicode(cnv);
    const qsizetype start = out.size();
    // No character takes more than two bytes.
    out.resize(start + (end - begin) * 2);
    const auto *source = reinterpret_cast<const UChar *>(begin);
    char *target = out.data() + start;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv, &target, out.data() + out.size(), &source,
                     reinterpret_cast<const UChar *>(end), nullptr, true, &status);
    if (U_FAILURE(status))
        return false;
    out.resize(target - out.data());
    return true;
}

// The single bytes that ICU's encoder does not give back as AnsiToUnicode decodes them: where
// ICU moves control codes (0x1A, 0x1C, 0x7F), and where the decoder accepts a byte ICU has no
// place for (0x80, 0xA0, 0xFD-0xFF). Taken from AnsiToUnicode itself, so that every single byte
// is written back as it was read, whichever way the decoder reads it.
class SingleByteExceptions
{
public:
    SingleByteExceptions()
    {
        UConverter *cnv = Cp932();
        for (int b = 0; cnv && b < 256; ++b) {
            const char byte = char(b);
            const AnsiDecoded decoded = AnsiToUnicode(QByteArrayView(&byte, 1));
            if (!decoded.ok() || decoded.text.size() != 1)
                continue;
            const char16_t unit = decoded.text.front().unicode();
            QByteArray byIcu;
            if (!EncodeRun(cnv, &unit, &unit + 1, byIcu) || byIcu != QByteArrayView(&byte, 1))
                entries_.push_back({unit, byte});
        }
    }

    // -1 when ICU encodes the unit as the decoder expects.
    int byteFor(char16_t unit) const
    {
        for (const Entry &e : entries_)
            if (e.unit == unit)
                return static_cast<unsigned char>(e.byte);
        return -1;
    }

private:
    struct Entry
    {
        char16_t unit;
        char byte;
    };
    std::vector<Entry> entries_;
};

const SingleByteExceptions &SingleBytes()
{
    static const SingleByteExceptions table;
    return table;
}

} // namespace

std::optional<QByteArray> UnicodeToAnsi(QStringView text)
{
    UConverter *cnv = Cp932();
    if (!cnv)
        return std::nullopt;
    const SingleByteExceptions &singles = SingleBytes();
    std::u16string run;
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar qc : text) {
        const char16_t c = CodePageVariant(qc.unicode());
        const int single = singles.byteFor(c);
        if (single < 0) {
            run += c;
            continue;
        }
        if (!EncodeRun(cnv, run.data(), run.data() + run.size(), out))
            return std::nullopt;
        run.clear();
        out += char(single);
    }
    if (!EncodeRun(cnv, run.data(), run.data() + run.size(), out))
        return std::nullopt;
    return out;
}

#include "text/fullwidth.h"

#include <QDebug>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

constexpr char16_t HalfwidthVoicedMark = 0xFF9E;
constexpr char16_t HalfwidthSemiVoicedMark = 0xFF9F;
constexpr char16_t SpacingVoicedMark = 0x309B;
constexpr char16_t SpacingSemiVoicedMark = 0x309C;

// Built on first use, so no call can come before ICU has been loaded, and kept for the run:
// compiling the transliterator's rules costs far more than one conversion.
const icu::Transliterator *HalfwidthToFullwidth()
{
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            icu::UnicodeString(u"Halfwidth-Fullwidth"), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            qWarning("ICU has no Halfwidth-Fullwidth transliterator (%s); text keeps its widths",
                     u_errorName(status));
            t.reset();
        }
        return t;
    }();
    return transliterator.get();
}

icu::UnicodeString ToIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()),
                              int32_t(text.size()));
}

QString FromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Whether a half-width sound mark at `index` joins the character before it. ICU's rules
// compose the pairs that have a precomposed katakana (ｶﾞ → ガ, ｳﾞ → ヴ, ﾊﾟ → パ) and turn
// every other mark into the combining U+3099 or U+309A, which would print as a mark over
// nothing or over the wrong character. Asking the transliterator itself keeps the two in step.
bool JoinsPrevious(const icu::Transliterator &t, const icu::UnicodeString &text, int32_t index)
{
    if (index == 0)
        return false;
    icu::UnicodeString pair(text, index - 1, 2);
    t.transliterate(pair);
    return pair.length() == 1;
}

// Whether the character may take part in one of the transliterator's rules other than the
// plain ASCII ones: the Latin-1 signs, the won sign and the half-width forms block, where the
// rules for sound marks look at two characters at once. Everything else the rules leave as it
// is, or map one ASCII character to one wide one.
bool NeedsTransliterator(char16_t c)
{
    return (c >= 0x80 && c <= 0xFF) || c == 0x20A9 || (c >= 0xFF61 && c <= 0xFFEF);
}

// Text without those characters (nearly every address) is converted here, so a print need
// not pay for compiling the transliterator's rules, which costs more than the print itself.
// The mapping is the transliterator's own: the space becomes the ideographic space and every
// other printable ASCII character its form in the full-width block, U+FF01 to U+FF5E.
bool ConvertAsciiOnly(QString &text)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = begin + text.size();
    bool changes = false;
    for (const char16_t *p = begin; p != end; ++p) {
        if (NeedsTransliterator(*p))
            return false;
        changes = changes || (*p >= 0x20 && *p <= 0x7E);
    }
    if (!changes)
        return true;
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == 0x20)
            c = QChar(0x3000);
        else if (u > 0x20 && u <= 0x7E)
            c = QChar(char16_t(u + 0xFEE0));
    }
    return true;
}

} // namespace

namespace Module1 {

QString ToFullWidth(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString quick = text;
    if (ConvertAsciiOnly(quick))
        return quick;
    const icu::Transliterator *t = HalfwidthToFullwidth();
    if (!t)
        return text;
    icu::UnicodeString converted = ToIcu(text);
    // A sound mark that joins nothing stands as a character of its own in Japanese text, so
    // it takes the spacing form ゛ or ゜ before ICU could make it combining.
    for (int32_t i = 0; i < converted.length(); ++i) {
        const char16_t c = converted[i];
        if (c != HalfwidthVoicedMark && c != HalfwidthSemiVoicedMark)
            continue;
        if (!JoinsPrevious(*t, converted, i))
            converted.setCharAt(i, c == HalfwidthVoicedMark ? SpacingVoicedMark
                                                            : SpacingSemiVoicedMark);
    }
    t->transliterate(converted);
    return FromIcu(converted);
}

} // namespace Module1

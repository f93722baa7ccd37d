#include "text/fullwidth.h"

#include <algorithm>
#include <array>

namespace {

struct WidthMapping
{
    char16_t from;
    char16_t to;
};

struct SoundMarkPair
{
    char16_t first;
    char16_t mark;
    char16_t to;
};

// ICU's Halfwidth-Fullwidth transliterator, read out at build time (text/tablegen): compiling
// its rules at run time cost more than printing a few envelopes. WidthMappings is sorted by
// `from`, SoundMarkPairs by `first` and then `mark`.
#include "fullwidthtable.inc"

constexpr char16_t HalfwidthVoicedMark = 0xFF9E;
constexpr char16_t HalfwidthSemiVoicedMark = 0xFF9F;
constexpr char16_t SpacingVoicedMark = 0x309B;
constexpr char16_t SpacingSemiVoicedMark = 0x309C;

// Nearly every address is ASCII and kanji, so ASCII is looked up directly.
constexpr std::array<char16_t, 0x80> AsciiWidths()
{
    std::array<char16_t, 0x80> widths{};
    for (char16_t c = 0; c < 0x80; ++c)
        widths[c] = c;
    for (const WidthMapping &m : WidthMappings) {
        if (m.from < 0x80)
            widths[m.from] = m.to;
    }
    return widths;
}
constexpr std::array<char16_t, 0x80> AsciiWide = AsciiWidths();

char16_t Widen(char16_t c)
{
    if (c < 0x80)
        return AsciiWide[c];
    const auto *end = std::end(WidthMappings);
    const auto *found =
        std::lower_bound(std::begin(WidthMappings), end, c,
                         [](const WidthMapping &m, char16_t key) { return m.from < key; });
    return found != end && found->from == c ? found->to : c;
}

bool IsSoundMark(char16_t c)
{
    return c == HalfwidthVoicedMark || c == HalfwidthSemiVoicedMark;
}

// The precomposed kana for `first` followed by the sound mark `mark` (ｶﾞ → ガ, ｳﾞ → ヴ,
// ﾊﾟ → パ), or 0 where there is none.
char16_t Composed(char16_t first, char16_t mark)
{
    const auto *end = std::end(SoundMarkPairs);
    const auto *found = std::lower_bound(std::begin(SoundMarkPairs), end, first,
                                         [mark](const SoundMarkPair &p, char16_t key) {
                                             return p.first != key ? p.first < key : p.mark < mark;
                                         });
    return found != end && found->first == first && found->mark == mark ? found->to : 0;
}

bool Changes(char16_t c)
{
    return IsSoundMark(c) || Widen(c) != c;
}

} // namespace

namespace Module1 {

QString ToFullWidth(const QString &text)
{
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *end = begin + text.size();
    // Most text changes nowhere or only here and there; unchanged text keeps sharing its data.
    if (std::none_of(begin, end, Changes))
        return text;
    QString converted(text.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(converted.data());
    auto *const first = out;
    for (const char16_t *p = begin; p != end; ++p) {
        if (IsSoundMark(*p)) {
            // A sound mark that joins nothing stands as a character of its own in Japanese
            // text, so it takes the spacing form ゛ or ゜, never the combining one, which would
            // print as a mark over nothing or over the wrong character.
            *out++ = *p == HalfwidthVoicedMark ? SpacingVoicedMark : SpacingSemiVoicedMark;
            continue;
        }
        if (p + 1 != end && IsSoundMark(p[1])) {
            if (const char16_t pair = Composed(*p, p[1])) {
                *out++ = pair;
                ++p;
                continue;
            }
        }
        *out++ = Widen(*p);
    }
    converted.truncate(qsizetype(out - first));
    return converted;
}

} // namespace Module1

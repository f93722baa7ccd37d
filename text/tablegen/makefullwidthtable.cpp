// Writes the narrow-to-wide table that text/fullwidth.cpp walks, taken from ICU's own
// Halfwidth-Fullwidth transliterator at build time. Compiling that transliterator's rules costs
// the program more than printing a few envelopes, while what the rules do fits in two short
// tables: one character for one character, and a half-width kana followed by a half-width sound
// mark for one precomposed kana. The build stops here if ICU ever has a rule of another kind.
#include "platform/files/safefile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unicode/translit.h>
#include <unicode/uversion.h>
#include <vector>

namespace {

constexpr char16_t VoicedMark = 0xFF9E;
constexpr char16_t SemiVoicedMark = 0xFF9F;

struct Single
{
    char16_t from;
    char16_t to;
};

struct Pair
{
    char16_t first;
    char16_t mark;
    char16_t to;
};

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

bool IsSoundMark(char16_t c)
{
    return c == VoicedMark || c == SemiVoicedMark || c == 0x309B || c == 0x309C;
}

int Fail(const std::string &why)
{
    std::fprintf(stderr, "makefullwidthtable: %s\n", why.c_str());
    return 1;
}

std::string Hex(char16_t c)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", unsigned(c));
    return buffer;
}

// The rules one per line, as ICU gives them back; each line is one rule.
int CountRules(const icu::Transliterator &t)
{
    icu::UnicodeString rules;
    t.toRules(rules, true);
    int count = 0;
    bool lineHasText = false;
    for (int32_t i = 0; i < rules.length(); ++i) {
        if (rules[i] == u'\n') {
            count += lineHasText;
            lineHasText = false;
        } else if (rules[i] != u' ' && rules[i] != u'\r') {
            lineHasText = true;
        }
    }
    return count + lineHasText;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return Fail("usage: makefullwidthtable OUTPUT");
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        icu::UnicodeString(u"Halfwidth-Fullwidth"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !t)
        return Fail(std::string("ICU has no Halfwidth-Fullwidth transliterator: ") +
                    u_errorName(status));
    if (t->getFilter() || t->countElements() != 0)
        return Fail("the transliterator is a compound or filtered one; the table cannot follow it");

    const auto convert = [&](const icu::UnicodeString &text) {
        icu::UnicodeString converted = text;
        t->transliterate(converted);
        return converted;
    };

    std::vector<Single> singles;
    std::vector<icu::UnicodeString> alone(0x10000);
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (IsSurrogate(c))
            continue;
        const icu::UnicodeString text{char16_t(c)};
        alone[c] = convert(text);
        if (alone[c] == text)
            continue;
        if (alone[c].length() != 1)
            return Fail("U+" + Hex(char16_t(c)) + " becomes more than one character");
        singles.push_back({char16_t(c), alone[c][0]});
    }

    std::vector<Pair> pairs;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (IsSurrogate(c))
            continue;
        for (const char16_t mark : {VoicedMark, SemiVoicedMark}) {
            icu::UnicodeString text{char16_t(c)};
            text.append(mark);
            const icu::UnicodeString converted = convert(text);
            icu::UnicodeString apart = alone[c];
            apart.append(alone[mark]);
            if (converted == apart)
                continue;
            if (converted.length() != 1)
                return Fail(Hex(char16_t(c)) + " with a sound mark becomes neither one character "
                                               "nor the two converted apart");
            // fullwidth.cpp gives a mark that joins nothing its spacing form before anything
            // else; that is only the same as ICU while no mark begins a pair.
            if (IsSoundMark(char16_t(c)))
                return Fail("a sound mark begins a pair at " + Hex(char16_t(c)));
            pairs.push_back({char16_t(c), mark, converted[0]});
        }
    }

    // Every rule must be one of those found: then none looks at more than two characters, and
    // the table does all the transliterator does.
    const int rules = CountRules(*t);
    if (rules != int(singles.size() + pairs.size()))
        return Fail("the transliterator has " + std::to_string(rules) + " rules but " +
                    std::to_string(singles.size()) + " single mappings and " +
                    std::to_string(pairs.size()) +
                    " sound-mark pairs account for them; some rule looks further");

    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) {
        return a.first != b.first ? a.first < b.first : a.mark < b.mark;
    });

    std::ostringstream out;
    out << "// Made at build time from ICU " << U_ICU_VERSION
        << "'s Halfwidth-Fullwidth transliterator by makefullwidthtable; do not edit.\n"
        << "constexpr WidthMapping WidthMappings[] = {\n";
    for (const Single &s : singles)
        out << "    {" << Hex(s.from) << ", " << Hex(s.to) << "},\n";
    out << "};\n\nconstexpr SoundMarkPair SoundMarkPairs[] = {\n";
    for (const Pair &p : pairs)
        out << "    {" << Hex(p.first) << ", " << Hex(p.mark) << ", " << Hex(p.to) << "},\n";
    out << "};\n";
    // In place as one step, so that a build stopped half-way leaves no table cut short.
    const std::string table = out.str();
    const SafeFileReplace written = ReplaceRegularFile(QString::fromLocal8Bit(argv[1]),
                                                       QByteArrayView(table.data(), table.size()));
    if (!written.ok)
        return Fail(std::string("cannot write ") + argv[1] + ": " +
                    written.reason.toUtf8().constData());
    return 0;
}

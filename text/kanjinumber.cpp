#include "text/kanjinumber.h"

#include <algorithm>

namespace Module1 {

int KanjiDigit(char16_t c)
{
    switch (c) {
    case u'〇':
    case u'零':
        return 0;
    case u'一':
        return 1;
    case u'二':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    default:
        return -1;
    }
}

int KanjiUnit(char16_t c)
{
    switch (c) {
    case u'十':
        return 10;
    case u'百':
        return 100;
    case u'千':
        return 1000;
    default:
        return 0;
    }
}

// Writes a run of kanji numerals as its number: "二十三" 23, "百五" 105, "二〇三" 203.
char16_t *WriteKanjiNumber(QStringView run, char16_t *out)
{
    bool positional = false;
    for (const QChar c : run)
        positional = positional || KanjiUnit(c.unicode()) != 0;
    if (!positional) {
        for (const QChar c : run)
            *out++ = char16_t(u'0' + KanjiDigit(c.unicode()));
        return out;
    }
    // No address number comes near it: a longer run of numerals stops growing here, so that
    // no text can make the sum overflow.
    constexpr long long Most = 999'999'999'999;
    long long total = 0;
    long long digit = -1;
    for (const QChar c : run) {
        if (const int unit = KanjiUnit(c.unicode())) {
            total = std::min(Most, total + (digit < 0 ? 1 : digit) * unit);
            digit = -1;
        } else {
            digit = std::min(Most, (digit < 0 ? 0 : digit * 10) + KanjiDigit(c.unicode()));
        }
    }
    total = std::min(Most, total + std::max(digit, 0LL));
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + total % 10);
        total /= 10;
    } while (total > 0 && count < 12);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace Module1

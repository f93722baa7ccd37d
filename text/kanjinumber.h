#pragma once

// text: numbers written in kanji numerals, as addresses write them.

#include <QStringView>

namespace Module1 {

// The value of a kanji digit (〇 and 零 0, 一 to 九), or -1.
int KanjiDigit(char16_t c);
// The value of 十, 百 or 千, or 0.
int KanjiUnit(char16_t c);
// A kanji digit or unit. Asked of every character of an address, so kept where it is asked.
inline bool IsKanjiNumeral(char16_t c)
{
    switch (c) {
    case u'〇':
    case u'零':
    case u'一':
    case u'二':
    case u'三':
    case u'四':
    case u'五':
    case u'六':
    case u'七':
    case u'八':
    case u'九':
    case u'十':
    case u'百':
    case u'千':
        return true;
    default:
        return false;
    }
}
// Writes a run of kanji numerals as its number in ASCII digits at `out` and returns the end:
// "二十三" 23, "百五" 105, "二〇三" 203 (a run without 十, 百 or 千 digit by digit). `out` has
// room for the run's length plus eleven.
char16_t *WriteKanjiNumber(QStringView run, char16_t *out);

} // namespace Module1

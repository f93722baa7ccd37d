#include "app/numbertext.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What an input method types for a character of a number, as the ASCII character it stands for:
// the full-width forms (１, ．, －, ＋, ｅ and the ideographic space), and the minus key's
// ー (and its half-width ｰ) and − in kana mode. Anything else is left as it is.
char16_t AsciiForm(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0);
    switch (c) {
    case 0x3000: // ideographic space
        return u' ';
    case 0x30FC: // ー
    case 0xFF70: // ｰ
    case 0x2212: // −
        return u'-';
    default:
        return c;
    }
}

} // namespace

QString SingleText(float value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Seven significant digits, the precision of a single-precision number.
    QString text = QString::number(double(value), 'g', 7);
    if (!text.contains(u'e'))
        return text;
    // A correction in millimetres is read by people: write it out in full instead. The point
    // moves within the seven digits themselves; printing the rounded number in fixed notation
    // would spell out its binary value (3.402823e+38 as 340282299999999994960115009090224128000).
    const qsizetype e = text.indexOf(u'e');
    const qsizetype point = 1 + text.mid(e + 1).toInt();
    const bool negative = text.startsWith(u'-');
    QString digits = text.left(e).remove(u'-').remove(u'.');
    if (point <= 0)
        text = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        text = digits + QString(point - digits.size(), u'0');
    else
        text = digits.left(point) + u'.' + digits.mid(point);
    return negative ? u'-' + text : text;
}

namespace {

struct ScannedNumber
{
    double value = 0;
    bool number = false; // digits were found and the value is usable
    bool whole = false;  // nothing but the number stood in the text
};

// The one reading of a typed number, for the window's boxes and the command line alike.
ScannedNumber Scan(QStringView text)
{
    ScannedNumber result;
    // Blanks, tabs and line feeds count for nothing, even between digits ("1 2" is 12).
    QByteArray s;
    s.reserve(text.size());
    for (QChar typed : text) {
        const char16_t c = AsciiForm(typed.unicode());
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        // Anything else outside ASCII ends the number; it is never part of one.
        s.append(c < 0x80 ? char(c) : '\x01');
    }

    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const qsizetype start = i;
    bool digits = false;
    while (i < n && IsDigit(s[i])) {
        ++i;
        digits = true;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return result;
    // An exponent counts only when digits follow it: "2e" is 2.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < n && IsDigit(s[j])) {
            while (j < n && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }

    double value = 0;
    const char *first = s.constData() + start;
    const auto [end, error] = std::from_chars(first, s.constData() + i, value);
    Q_UNUSED(end);
    if (error != std::errc())
        return result; // beyond double: no usable correction
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
        return result; // would become an infinite shift once made single precision
    result.value = negative ? -value : value;
    result.number = true;
    result.whole = i == n;
    return result;
}

} // namespace

double Val(QStringView text)
{
    return Scan(text).value;
}

std::optional<double> TypedNumber(QStringView text)
{
    const ScannedNumber scanned = Scan(text);
    if (!scanned.number || !scanned.whole)
        return std::nullopt;
    return scanned.value;
}

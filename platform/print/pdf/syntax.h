#pragma once

#include <QString>
#include <QStringView>
#include <cmath>
#include <string>

// The PDF writer's words: numbers, hexadecimal codes, text strings and names, appended to the
// bytes of an object or a content stream.
namespace Pdf {

// Coordinates are written to a ten-thousandth of a point (0.035 µm): exact enough that no
// rounding shows at any resolution, short enough to keep pages small.
constexpr double NumberScale = 10000;

void AppendInteger(std::string &out, long long value);
// A number in units of 1/NumberScale, as PDF writes reals: no exponent, no trailing zeros, and
// no sign on zero.
void AppendScaled(std::string &out, long long units);
// `value` in units of 1/NumberScale, to the nearest, halves away from zero. Every coordinate and
// advance of a page goes through here, so the usual magnitude is rounded inline: the difference
// from its truncation is exact below 2^52.
inline long long Scaled(double value)
{
    const double units = value * NumberScale;
    if (!(std::fabs(units) < 4503599627370496.0))
        return std::llround(units);
    long long whole = static_cast<long long>(units);
    const double rest = units - static_cast<double>(whole);
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    return whole;
}
// `value` to a ten-thousandth, as AppendScaled writes it.
void AppendNumber(std::string &out, double value);
// Four hexadecimal digits, capitals: a two-byte code or a UTF-16 unit.
void AppendHex4(std::string &out, unsigned value);
// Text as a PDF text string in UTF-16BE with its byte-order mark, in hex.
void AppendTextString(std::string &out, QStringView text);
// A PDF name (without its slash) from a PostScript name: anything but plain printable ASCII
// and the characters a name cannot hold unescaped is left out; a name left empty is "Font".
std::string NameOf(const QString &name);

} // namespace Pdf

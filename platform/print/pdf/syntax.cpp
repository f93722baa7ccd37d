#include "platform/print/pdf/syntax.h"

#include <charconv>
#include <cmath>

namespace Pdf {

void AppendInteger(std::string &out, long long value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendScaled(std::string &out, long long units)
{
    if (units < 0) {
        out += '-';
        units = -units;
    }
    AppendInteger(out, units / 10000);
    long long fraction = units % 10000;
    if (fraction == 0)
        return;
    char digits[5] = {'0', '0', '0', '0', 0};
    for (int i = 3; i >= 0; --i, fraction /= 10)
        digits[i] = char('0' + fraction % 10);
    int length = 4;
    while (digits[length - 1] == '0')
        --length;
    out += '.';
    out.append(digits, std::size_t(length));
}

void AppendNumber(std::string &out, double value)
{
    AppendScaled(out, Scaled(value));
}

void AppendHex4(std::string &out, unsigned value)
{
    static const char hex[] = "0123456789ABCDEF";
    const char digits[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                            hex[value & 15]};
    out.append(digits, 4);
}

void AppendTextString(std::string &out, QStringView text)
{
    out += "<FEFF";
    for (QChar c : text)
        AppendHex4(out, c.unicode());
    out += '>';
}

std::string NameOf(const QString &name)
{
    std::string result;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u > 0x20 && u < 0x7F && !QStringView(u"()<>[]{}/%#").contains(c))
            result += char(u);
    }
    return result.empty() ? std::string("Font") : result;
}

} // namespace Pdf

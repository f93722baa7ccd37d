#pragma once

// What must hold for any text typed into a correction box: the lenient reader gives a usable
// single-precision value, the writer gives the shortest plain decimal of it, and what was
// written reads back to a value whose text is the same again. Shared by the fuzz target and
// by the test that replays its corpus; each check returns an empty text when the input passes.

#include "app/numbertext.h"
#include "fuzz/utf16units.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <limits>

namespace NumberChecks {

using namespace Qt::Literals::StringLiterals;

// Digits that carry the value: without the sign, the point, leading zeros and, in a whole
// number, the zeros that only fill places ("12345680" has seven).
inline qsizetype SignificantDigits(QString text)
{
    text.remove(u'-');
    const bool fraction = text.contains(u'.');
    text.remove(u'.');
    while (text.startsWith(u'0'))
        text.remove(0, 1);
    if (!fraction)
        while (text.endsWith(u'0'))
            text.chop(1);
    return text.size();
}

// The form a box shows: an optional minus, whole digits without leading zeros, and a fraction
// only when it has a digit other than zero at its end; no exponent, no "-0".
// The power of ten of the first significant digit of a written number ("0.05" is -2).
inline qsizetype Decade(QString text)
{
    text.remove(u'-');
    const qsizetype point = text.contains(u'.') ? text.indexOf(u'.') : text.size();
    const qsizetype first = text.indexOf(QRegularExpression(u"[1-9]"_s));
    if (first < 0)
        return 0;
    return first < point ? point - first - 1 : point - first;
}

inline QString WrittenFormFault(const QString &text)
{
    static const QRegularExpression form(u"^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"_s);
    if (!form.match(text).hasMatch() || text == u"-0"_s)
        return u"not a plain shortest decimal: "_s + text;
    if (SignificantDigits(text) > 7)
        return u"more than seven significant digits: "_s + text;
    return QString();
}

inline QString ReadFault(double value, const QString &text)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return u"read a value no single-precision number holds from "_s + text;
    return QString();
}

inline QString CheckNumberText(const QString &text, qsizetype blankAt, QChar blank)
{
    const double read = Val(text);
    if (QString fault = ReadFault(read, text); !fault.isEmpty())
        return fault;
    // Blanks, tabs and line feeds count for nothing wherever they stand.
    QString spaced = text;
    spaced.insert(qMin(blankAt, spaced.size()), blank);
    if (Val(spaced) != read)
        return u"a blank changed the value of "_s + text;

    const float value = float(read);
    const QString written = SingleText(value);
    if (QString fault = WrittenFormFault(written); !fault.isEmpty())
        return fault;
    const double reread = Val(written);
    if (QString fault = ReadFault(reread, written); !fault.isEmpty())
        return fault;
    // Seven digits are not always enough to give back the same single-precision value, but
    // always one within half a unit of the seventh digit.
    const float back = float(reread);
    if (std::fabs(double(back) - double(value)) >
        6e-7 * std::fabs(double(value)) + double(std::numeric_limits<float>::denorm_min()))
        return u"%1 was written as %2, which reads as %3"_s.arg(double(value), 0, 'g', 9)
            .arg(written)
            .arg(double(back), 0, 'g', 9);
    // Within a power of ten, seven digits always lead back to the same text. Across one, the
    // nearest single-precision number to 1e-38, say, is just below it and so has a digit more
    // to write; one more round settles it.
    const QString again = SingleText(back);
    if (again == written)
        return QString();
    const QString third = SingleText(float(Val(again)));
    if (Decade(again) == Decade(written) || third != again)
        return u"read, written, read and written again: "_s + written + u" then "_s + again +
               u" then "_s + third;
    return QString();
}

inline QString CheckNumberText(QByteArrayView bytes)
{
    static const QChar blanks[] = {u' ', u'\t', u'\n'};
    const qsizetype at = bytes.size() / 3;
    const QChar blank = blanks[bytes.size() % 3];
    if (QString fault = CheckNumberText(QString::fromUtf8(bytes), at, blank); !fault.isEmpty())
        return fault;
    // The same bytes as UTF-16 code units, for full-width characters and lone surrogates.
    return CheckNumberText(Utf16Units(bytes), at / 2, blank);
}

} // namespace NumberChecks

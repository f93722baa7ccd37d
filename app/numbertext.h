#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The numbers the user types into the correction boxes, both ways.

// A single-precision number in its shortest decimal form of up to seven significant digits,
// with a full stop as the decimal point and never an exponent: 0, 2.5, -1, 0.0001.
QString SingleText(float value);

// The numeric value of a text, read leniently: blanks, tabs and line feeds are skipped
// wherever they stand; then a sign, digits with "." as the decimal point and an exponent are
// read as far as they go. What an input method types is read as the ASCII it stands for:
// full-width digits, "．", "－", "＋" and letters, the ideographic space as a blank, and "ー" or
// "−" as a minus sign. A text without a leading number, or one too large for a single-precision
// number, gives 0.
double Val(QStringView text);

// The same reading, for a number given where nothing else may stand (the command line's
// corrections): the value Val gives when the text holds a number and nothing after it, else
// nullopt. "１．５" is 1.5 here as in the window; "2mm" and "abc" are no numbers.
std::optional<double> TypedNumber(QStringView text);

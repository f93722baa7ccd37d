#pragma once

#include <QString>

namespace Module1 {

// The Japanese narrow-to-wide conversion: every half-width character that has a full-width
// form becomes that form (ASCII, the space, the yen sign, half-width katakana and punctuation);
// everything else, including text outside the BMP, passes through unchanged. A half-width
// katakana followed by a half-width voiced or semi-voiced sound mark becomes one precomposed
// character where one exists; a sound mark that cannot be combined becomes its spacing form.
QString ToFullWidth(const QString &text);

} // namespace Module1

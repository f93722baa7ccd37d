#pragma once

#include <QString>

// The reason for a failed file operation, in the words the program uses with its users: the
// common causes (no space, no permission, a read-only disk, not a folder, not found ...) in our
// own Japanese, anything else as a numbered system error. Never the C library's English text.
QString SystemErrorText(int error);

// The reason for the failure that has just happened: errno, read at once, before any other
// call can change it.
QString LastSystemErrorText();

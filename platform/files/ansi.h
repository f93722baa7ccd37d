#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The Japanese ANSI code page (932, "windows-31j"): the Windows table, in which 0x5C is the
// backslash and 0x8160 is U+FF5E, with the NEC and IBM extensions. Both directions are strict:
// nothing is ever replaced by a substitute character.
//
// Decoding follows the platform's own table also where ICU's differs: the control bytes 0x1A,
// 0x1C and 0x7F stand for themselves, and 0x80, 0xA0 and 0xFD-0xFF decode to U+0080, U+F8F0
// and U+F8F1-U+F8F3.

struct AnsiDecoded
{
    QString text;
    // Offset in the input of the first byte that is not valid code page 932, or -1 when the
    // whole input decoded. On failure `text` holds what decoded before that byte.
    qsizetype badByteOffset = -1;
    bool ok() const { return badByteOffset < 0; }
};

AnsiDecoded AnsiToUnicode(QByteArrayView bytes);

// The character the bytes are when they are exactly one whole character, as AnsiToUnicode
// reads them; without making a string, for the tables built from it.
std::optional<char16_t> AnsiCharacter(QByteArrayView bytes);

// nullopt when the text holds a character that code page 932 cannot represent.
std::optional<QByteArray> UnicodeToAnsi(QStringView text);

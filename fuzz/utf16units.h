#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Bytes taken two at a time, low byte first, as UTF-16 code units just as they come: the
// fuzzers reach full-width characters, text outside the BMP and lone surrogates this way,
// which no decoding of bytes into valid text would give them. An odd last byte is dropped.
inline QString Utf16Units(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8));
    return text;
}

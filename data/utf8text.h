#pragma once

#include <QByteArrayView>
#include <cstdint>

// UTF-8 as the address book reads it: strictly (overlong forms, surrogates and values past
// U+10FFFF are not well-formed), straight into UTF-16.

// Decodes bytes into out, which must have room for bytes.size() code units (no character is
// more UTF-16 units than it has bytes). Returns the number of units written; bad is set to the
// offset of the first byte that begins no well-formed character, or -1, and on failure the
// units before that byte have been written.
qsizetype Utf8ToUtf16Into(QByteArrayView bytes, char16_t *out, qsizetype &bad);

// Offset of the first byte that does not begin a well-formed UTF-8 sequence, or -1.
qsizetype FirstBadUtf8(QByteArrayView bytes);

// Whether a whole file, handed over piece by piece in any pieces, is well-formed UTF-8, and
// whether it holds any character beyond ASCII. A character split between two pieces is
// judged once both halves are in.
class Utf8Scan
{
public:
    void feed(QByteArrayView bytes);
    // Once every piece is in: well-formed to the last byte (a character cut off by the end of
    // the file is not).
    bool wellFormed() const { return wellFormed_ && pendingSize_ == 0; }
    bool beyondAscii() const { return beyondAscii_; }

private:
    bool wellFormed_ = true;
    bool beyondAscii_ = false;
    // The first bytes of a character that the last piece cut off.
    unsigned char pending_[4] = {};
    int pendingSize_ = 0;
};

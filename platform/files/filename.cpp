/*
 * Carries file names between the system's bytes and QString, and takes them apart or writes them
 * out for messages. FileNameFromBytes decodes each well-formed UTF-8 stretch and turns every other
 * byte into a lone low surrogate; FileNameBytes turns those back. It and the two functions for
 * shown text count such a unit as a byte only when no high surrogate stands before it, so these
 * tests have to change together.
 */
#include "platform/files/filename.h"

#include <QDir>
#include <climits>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The byte is added to this base, so 0x83 becomes U+DC83. Carried bytes start at 0x80, since
// anything lower is ASCII and well formed.
constexpr char16_t CarriedByteBase = 0xDC00;

bool IsCarriedByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `i`, or 0. Overlong forms, surrogates and
// values past U+10FFFF are not well formed: they are bytes to carry, not characters.
qsizetype SequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    const qsizetype left = bytes.size() - i;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && IsContinuation(at(i + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)))
            return 0;
        // After 0xE0 a second byte below 0xA0 makes an overlong form; after 0xED one from 0xA0 up
        // makes a surrogate. So ED B2 83, which would spell U+DC83, is carried as three bytes and
        // not mistaken for the single byte 0x83.
        if ((lead == 0xE0 && at(i + 1) < 0xA0) || (lead == 0xED && at(i + 1) >= 0xA0))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)) ||
            !IsContinuation(at(i + 3)))
            return 0;
        if ((lead == 0xF0 && at(i + 1) < 0x90) || (lead == 0xF4 && at(i + 1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype run = 0; // start of the text not yet decoded
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // For the bytes 61 83 62 this adds "a", then U+DC83 follows, and "b" is left for the call
        // after the loop.
        name += QString::fromUtf8(bytes.sliced(run, i - run));
        name += QChar(char16_t(CarriedByteBase + static_cast<unsigned char>(bytes[i])));
        run = ++i;
    }
    name += QString::fromUtf8(bytes.sliced(run));
    return name;
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A carried byte stands alone; after a high surrogate it would be half of a character.
        if (!IsCarriedByte(c) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(run, i - run).toUtf8();
        bytes += char(c - CarriedByteBase);
        run = i + 1;
    }
    bytes += QStringView(name).sliced(run).toUtf8();
    return bytes;
}

QString AbsoluteFileName(const QString &name)
{
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    char folder[PATH_MAX];
    // This fails, for example, when the current folder has been removed; the name then stays
    // relative.
    if (!::getcwd(folder, sizeof folder))
        return name;
    return QDir::cleanPath(FileNameFromBytes(folder) + u'/' + name);
}

QString FolderOfFileName(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0)
        return u"."_s;
    // The root keeps its slash: "/b.pdf" gives "/", where cutting at the slash would leave an
    // empty name.
    return slash == 0 ? u"/"_s : name.left(slash);
}

QString LastPartOfFileName(const QString &name)
{
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString ShownFileName(const QString &name)
{
    return EscapedText(QDir::toNativeSeparators(name));
}

QString EscapedText(const QString &text)
{
    // A backslash already in the text is not escaped, so the result is for reading and cannot be
    // turned back into a name.
    if (!HoldsUndecodedBytes(text))
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (IsCarriedByte(c) && !(i > 0 && text[i - 1].isHighSurrogate()))
            shown +=
                u"\\x"_s +
                QString::number(uint(c - CarriedByteBase), 16).toUpper().rightJustified(2, u'0');
        else
            shown += text[i];
    }
    return shown;
}

bool HoldsUndecodedBytes(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsCarriedByte(text[i].unicode()) && !(i > 0 && text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

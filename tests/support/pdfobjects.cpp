/*
 * Indexes a PDF by scanning its bytes for object headers, without reading the cross-reference
 * table, and treats dictionaries as plain text to search. The constructor records where each
 * object begins and ends and which one is the root; Body and Stream cut their data out of the file
 * by those offsets. Value takes an entry out of a dictionary text, and Ref, Refs and Resolve
 * follow the references in it. Pages combines them to walk the page tree from the root.
 */
#include "tests/support/pdfobjects.h"

#include <QRegularExpression>
#include <QtEndian>

namespace {

// Dictionaries nest, so a value that is itself a dictionary or array runs to its matching end.
qsizetype ValueEnd(const QByteArray &text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && QChar::isSpace(uchar(text.at(i))))
        ++i;
    if (i >= text.size())
        return i;
    const char c = text.at(i);
    // Both kinds of bracket share one depth. The extra step over a pair's second character makes
    // ">>>>" count as two ends, not three, and leaves i on the last character of the value, hence
    // i + 1.
    if (text.mid(i, 2) == "<<" || c == '[') {
        int depth = 0;
        for (; i < text.size(); ++i) {
            if (text.mid(i, 2) == "<<") {
                ++depth;
                ++i;
            } else if (text.mid(i, 2) == ">>") {
                --depth;
                ++i;
            } else if (text.at(i) == '[') {
                ++depth;
            } else if (text.at(i) == ']') {
                --depth;
            }
            if (depth == 0)
                return i + 1;
        }
        return i;
    }
    // A name, number, string or "N G R": up to the next key or the dictionary's end.
    static const QRegularExpression ref(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+R"));
    // Tested before the plain case, which would stop at the first space and give "12" for "12 0
    // R".
    const auto m = ref.match(QString::fromLatin1(text.mid(from, 40)));
    if (m.hasMatch())
        return from + m.capturedLength();
    // Starts one past the first character, so that a name's own slash does not end it:
    // "/FlateDecode/Length" gives "/FlateDecode".
    qsizetype j = i + 1;
    while (j < text.size() && !QChar::isSpace(uchar(text.at(j))) && text.at(j) != '/' &&
           text.at(j) != '>' && text.at(j) != '[' && text.at(j) != '<' && text.at(j) != '(')
        ++j;
    return j;
}

} // namespace

PdfObjects::PdfObjects(const QByteArray &file) : file_(file)
{
    static const QRegularExpression header(
        QStringLiteral("(?:^|[\\r\\n\\s])(\\d+)\\s+\\d+\\s+obj\\b"));
    // Latin-1 makes one character of each byte, so match positions in this string are also offsets
    // into file_.
    const QString latin = QString::fromLatin1(file_);
    auto it = header.globalMatch(latin);
    while (it.hasNext()) {
        const auto m = it.next();
        Object object;
        object.begin = m.capturedEnd();
        object.end = file_.indexOf("endobj", object.begin);
        if (object.end < 0)
            break;
        // A stream may contain "endobj" by chance: skip over its declared data first.
        const qsizetype streamAt = file_.indexOf("stream", object.begin);
        // For an object without a stream, the search finds a later object's keyword or nothing;
        // only one before this object's end counts.
        if (streamAt >= 0 && streamAt < object.end) {
            const qsizetype endStream = file_.indexOf("endstream", streamAt + 6);
            if (endStream > object.end)
                object.end = file_.indexOf("endobj", endStream);
        }
        // A number met again replaces the earlier entry, so the last definition in the file wins.
        objects_.insert(m.captured(1).toInt(), object);
    }
    static const QRegularExpression rootRef(QStringLiteral("/Root\\s+(\\d+)\\s+\\d+\\s+R"));
    const auto root = rootRef.match(latin);
    if (root.hasMatch())
        root_ = root.captured(1).toInt();
}

QByteArray PdfObjects::Body(int id) const
{
    const auto it = objects_.constFind(id);
    if (it == objects_.cend())
        return {};
    QByteArray body = file_.mid(it->begin, it->end - it->begin);
    const qsizetype streamAt = body.indexOf("stream");
    if (streamAt >= 0)
        body.truncate(streamAt);
    return body.trimmed();
}

QByteArray PdfObjects::Stream(int id) const
{
    const auto it = objects_.constFind(id);
    if (it == objects_.cend())
        return {};
    qsizetype at = file_.indexOf("stream", it->begin);
    if (at < 0 || at > it->end)
        return {};
    at += 6;
    if (at < file_.size() && file_.at(at) == '\r')
        ++at;
    if (at < file_.size() && file_.at(at) == '\n')
        ++at;
    const QByteArray dict = Body(id);
    bool ok = false;
    // The length may be a number or a reference to an object holding one. When it is missing,
    // unreadable or runs past the file, the data is taken up to "endstream".
    qsizetype length = Resolve(Value(dict, "/Length")).trimmed().toLongLong(&ok);
    if (!ok || at + length > file_.size())
        length = file_.indexOf("endstream", at) - at;
    QByteArray data = file_.mid(at, length);
    if (Value(dict, "/Filter").contains("FlateDecode")) {
        // qUncompress wants zlib data behind a big-endian size hint; it grows past a small one.
        QByteArray framed(4, '\0');
        qToBigEndian<quint32>(quint32(data.size() * 4 + 64), framed.data());
        data = qUncompress(framed + data);
    }
    return data;
}

// The key is given with its slash. Asked for "/Font", "/FontDescriptor 9 0 R /Font 7 0 R" gives "7
// 0 R"; an absent key gives an empty value.
QByteArray PdfObjects::Value(const QByteArray &dict, const QByteArray &key)
{
    qsizetype at = 0;
    while ((at = dict.indexOf(key, at)) >= 0) {
        const qsizetype after = at + key.size();
        // "/Font" must not match "/FontDescriptor".
        if (after < dict.size() && (QChar::isLetterOrNumber(uchar(dict.at(after))))) {
            at = after;
            continue;
        }
        return dict.mid(after, ValueEnd(dict, after) - after).trimmed();
    }
    return {};
}

int PdfObjects::Ref(const QByteArray &value)
{
    const QList<int> refs = Refs(value);
    // "[12 0 R]" holds a single reference too, but it is an array: the final R tells them apart.
    return refs.size() == 1 && value.trimmed().endsWith('R') ? refs.first() : -1;
}

QList<int> PdfObjects::Refs(const QByteArray &value)
{
    static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
    QList<int> refs;
    auto it = ref.globalMatch(QString::fromLatin1(value));
    while (it.hasNext())
        refs.append(it.next().captured(1).toInt());
    return refs;
}

QByteArray PdfObjects::Resolve(const QByteArray &value) const
{
    const int id = Ref(value);
    return id < 0 ? value : Body(id);
}

QList<int> PdfObjects::Pages() const
{
    QList<int> pages;
    if (root_ >= 0)
        CollectPages(Ref(Value(Body(root_), "/Pages")), pages, 0);
    return pages;
}

void PdfObjects::CollectPages(int id, QList<int> &pages, int depth) const
{
    // A missing /Pages or a bad reference arrives as -1. The depth limit ends a descent through
    // /Kids that leads back to itself.
    if (id < 0 || depth > 32)
        return;
    const QByteArray body = Body(id);
    const QByteArray type = Value(body, "/Type");
    // An exact comparison, so "/Pages" nodes go on to their kids. Visiting these depth first, in
    // the order /Kids lists them, yields the page order.
    if (type == "/Page") {
        pages.append(id);
        return;
    }
    for (int kid : Refs(Value(body, "/Kids")))
        CollectPages(kid, pages, depth + 1);
}

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// A small reader of the objects of an uncrypted PDF file as Qt writes it (and as CUPS passes it
// on): every "N G obj ... endobj" by number, its dictionary text and its stream, inflated when
// it is Flate-encoded. Poppler's Qt interface does not expose fonts per character nor the text
// render mode, so the content stream is read here.
class PdfObjects
{
public:
    explicit PdfObjects(const QByteArray &file);

    bool IsValid() const { return !objects_.isEmpty(); }
    // The object's text before "stream" (its dictionary, or a plain value).
    QByteArray Body(int id) const;
    // The object's stream data, inflated when /Filter is /FlateDecode; empty when it has none.
    QByteArray Stream(int id) const;

    // The value of /Key in a dictionary text: "12 0 R" references give 12 through Ref().
    static QByteArray Value(const QByteArray &dict, const QByteArray &key);
    static int Ref(const QByteArray &value); // -1 when not a reference
    static QList<int> Refs(const QByteArray &value);
    // A value that may be a reference to a plain object, followed once.
    QByteArray Resolve(const QByteArray &value) const;

    // The page objects, in page order.
    QList<int> Pages() const;

private:
    struct Object
    {
        qsizetype begin = 0; // just after "obj"
        qsizetype end = 0;   // at "endobj"
    };
    void CollectPages(int id, QList<int> &pages, int depth) const;

    QByteArray file_;
    QHash<int, Object> objects_;
    int root_ = -1;
};

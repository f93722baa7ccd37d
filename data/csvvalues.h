#pragma once

#include <QString>
#include <QStringView>

// Splits decoded text into values the way both of the program's files are read: one value
// after another, each ended by a comma or a line end, without regard to which line it is on.
//
// - A line end is CR LF, LF or a lone CR; it ends a value just as a comma does.
// - A line with nothing at all on it holds no value where a record would begin, so an editor's
//   extra line end at the end of the file (or a blank line between entries) adds no empty
//   value. Inside a record (a file with one value a line), a blank line is an empty value.
//   A reader that is told no record size skips every blank line.
// - A value that begins with a double quote runs to the next lone double quote and may hold
//   commas and line ends; "" inside it is one double quote. Text after the closing quote, up
//   to the next separator, is kept as part of the value. A quote that is never closed runs to
//   the end of the text.
// - Anything else is taken exactly as it stands: no spaces are trimmed, and a double quote
//   that does not begin the value is an ordinary character.
// - A comma at the very end of the text is followed by one more, empty, value.
// - U+001A at the very end of the text (the end-of-file byte 0x1A of old editors) is not read.
class CsvValueReader
{
public:
    // valuesPerRecord: how many values make one record, 0 for none.
    explicit CsvValueReader(QStringView text, int valuesPerRecord = 0);

    struct Value
    {
        QString text; // null when the value is empty
    };

    // The next value, or false at the end of the text.
    bool next(Value &value);

private:
    bool atLineEnd() const;
    void countValue();
    void skipLineEnd();
    void readQuoted(QString &out);
    void readPlain(QString &out);

    QStringView text_;
    qsizetype pos_ = 0;
    bool atLineStart_ = true;
    bool emptyValueOwed_ = false;
    int valuesPerRecord_;
    int column_ = 0; // values of the current record read so far
};

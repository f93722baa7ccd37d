#pragma once

// What must hold for any input to the two readers of user files. Shared by the fuzz targets
// and by the test that replays their corpora; each check returns an empty text when the
// input passes, otherwise what went wrong.

#include "data/csvreader.h"
#include "data/settingsfile.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <cstring>

namespace ReaderChecks {

inline QStringList RecordValues(const AddressRecord &r)
{
    return {r.PostalCode, r.Address1, r.Address2, r.Company, r.Department, r.Title, r.Name};
}

// The records written back as a well-formed file: every value quoted, inner quotes doubled,
// one record a line.
inline QString WriteBack(const std::vector<AddressRecord> &records)
{
    QString text;
    for (const AddressRecord &r : records) {
        QStringList quoted;
        for (QString v : RecordValues(r))
            quoted << u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

inline bool SameRead(const CsvRead &a, const CsvRead &b)
{
    if (a.refused != b.refused || a.records.size() != b.records.size() || a.labels != b.labels ||
        a.problems.size() != b.problems.size())
        return false;
    for (std::size_t i = 0; i < a.problems.size(); ++i) {
        const CsvProblem &p = a.problems[i];
        const CsvProblem &q = b.problems[i];
        if (p.kind != q.kind || p.line != q.line || p.record != q.record ||
            p.valuesInRecord != q.valuesInRecord)
            return false;
    }
    for (std::size_t i = 0; i < a.records.size(); ++i)
        if (RecordValues(a.records[i]) != RecordValues(b.records[i]))
            return false;
    return true;
}

inline QString CheckCsv(QByteArrayView bytes)
{
    const CsvRead read = ReadAddressCsv(bytes);
    // Read in small pieces (a size that varies with the input, so that pieces end everywhere),
    // the file reads the same.
    const qsizetype chunk = 1 + bytes.size() % 5;
    if (!SameRead(read, ReadAddressCsv(bytes, chunk)))
        return QStringLiteral("reading in pieces of %1 bytes gave another result").arg(chunk);
    if (read.labels.size() != qsizetype(read.records.size()))
        return QStringLiteral("%1 labels for %2 records")
            .arg(read.labels.size())
            .arg(read.records.size());
    for (std::size_t i = 0; i < read.records.size(); ++i)
        if (read.labels[qsizetype(i)] !=
            Module1::RecordLabel(std::int32_t(i + 1), read.records[i].Name))
            return QStringLiteral("label %1 is not the record's number and name").arg(i + 1);
    const qsizetype lastLine = LineOfOffset(bytes, bytes.size());
    for (const CsvProblem &p : read.problems) {
        if (p.line < 1 || p.line > lastLine)
            return QStringLiteral("problem line %1 outside 1..%2").arg(p.line).arg(lastLine);
        if (IsRefusal(p.kind) != read.refused)
            return QStringLiteral("problem kind disagrees with the refusal");
    }
    if (read.refused)
        return read.records.empty() && read.problems.size() == 1
                   ? QString()
                   : QStringLiteral("a refused file yielded records or several reasons");
    if (read.records.empty())
        return QStringLiteral("a loaded file yielded no record");
    if (read.problems.size() > 2)
        return QStringLiteral("more problems than kinds of tolerated problem");

    // What was read, written back well-formed, reads back the same with nothing to report.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    const QString text = WriteBack(read.records);
    QByteArray again;
    if (utf8) {
        again = "\xEF\xBB\xBF" + text.toUtf8();
    } else {
        const std::optional<QByteArray> encoded = UnicodeToAnsi(text);
        if (!encoded)
            return QString(); // a byte the code page only decodes one way; nothing to compare
        again = *encoded;
    }
    const CsvRead reread = ReadAddressCsv(again);
    if (reread.refused || !reread.problems.empty())
        return QStringLiteral("the written-back records were not read cleanly");
    if (reread.records.size() != read.records.size())
        return QStringLiteral("record count changed on reading back: %1 then %2")
            .arg(read.records.size())
            .arg(reread.records.size());
    for (std::size_t i = 0; i < read.records.size(); ++i)
        if (RecordValues(read.records[i]) != RecordValues(reread.records[i]))
            return QStringLiteral("record %1 changed on reading back").arg(i + 1);
    return QString();
}

inline bool SameNumber(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

inline QString CheckSettings(QByteArrayView bytes)
{
    const QString printer = QStringLiteral("P");
    const PrintSettings s = ParseSettingsFile(bytes, printer);
    if (s.PrinterName.isEmpty() || s.VerticalFont.isEmpty() || s.HyphenChar.isEmpty())
        return QStringLiteral("a text setting was left empty");
    QByteArray line;
    try {
        line = FormatSettingsLine(s);
    } catch (const RuntimeError &) {
        return QString(); // a character the code page only decodes one way
    }
    if (!line.endsWith("\r\n") || line.count('\n') != s.PrinterName.count(u'\n') +
                                                          s.VerticalFont.count(u'\n') +
                                                          s.HyphenChar.count(u'\n') + 1)
        return QStringLiteral("the written line does not end once in CR LF");
    const PrintSettings back = ParseSettingsFile(line, printer);
    if (!SameNumber(back.EnvelopeSize, s.EnvelopeSize) ||
        !SameNumber(back.ShiftDown, s.ShiftDown) || !SameNumber(back.ShiftLeft, s.ShiftLeft))
        return QStringLiteral("a number changed on reading back: ") + QString::fromLatin1(line);
    if (back.PrinterName != s.PrinterName || back.VerticalFont != s.VerticalFont ||
        back.HyphenChar != s.HyphenChar)
        return QStringLiteral("a text changed on reading back");
    if (FormatSettingsLine(back) != line)
        return QStringLiteral("writing the same settings twice gave different lines");
    return QString();
}

} // namespace ReaderChecks

// The address book reader on bytes: how values are split, and what each kind of bad input
// yields.
#include "data/csvreader.h"
#include "data/csvvalues.h"
#include "platform/ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text has to exist in code page 932, since value() is called with no branch for a failed
// conversion. Rows can then be written as readable Japanese while the reader is given raw bytes.
QByteArray Cp932(const QString &text)
{
    return UnicodeToAnsi(text).value();
}

// A file that cannot be opened ends the whole program through qFatal. The function runs while a
// data table is being built, and an empty array returned in its place would look like the case of
// an empty file.
QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(EMBLARO_FIXTURES "/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The records flattened, seven values each, for comparing with a table's expectation.
QStringList Values(const std::vector<AddressRecord> &records)
{
    // The order is that of the columns in the file, so two records give 14 strings and a value
    // that landed in the wrong field or record shifts the comparison.
    QStringList values;
    for (const AddressRecord &r : records)
        values << r.PostalCode << r.Address1 << r.Address2 << r.Company << r.Department << r.Title
               << r.Name;
    return values;
}

QStringList Problems(const CsvRead &read)
{
    QStringList problems;
    for (const CsvProblem &p : read.problems) {
        // A kind without a case below would leave this empty and give a text such as "@2", which
        // no row expects, so the comparison fails.
        QString kind;
        switch (p.kind) {
        case CsvProblemKind::NotCodePage932:
            kind = u"cp932"_s;
            break;
        case CsvProblemKind::NotUtf8:
            kind = u"utf8"_s;
            break;
        case CsvProblemKind::NulByte:
            kind = u"nul"_s;
            break;
        case CsvProblemKind::NoEntry:
            kind = u"none"_s;
            break;
        case CsvProblemKind::UnclosedQuote:
            kind = u"quote"_s;
            break;
        case CsvProblemKind::ShortRecord:
            kind =
                u"short"_s + QString::number(p.record) + u'/' + QString::number(p.valuesInRecord);
            break;
        }
        problems << kind + u'@' + QString::number(p.line);
    }
    return problems;
}

// The values the settings file's reader takes from the decoded text, completed to whole
// records with empty values as the address book reader completes a short last record.
QStringList SettingsReaderValues(const QByteArray &bytes)
{
    // Here the whole input is decoded before it is split, so the splitter works on characters and
    // has no pieces to join.
    const QString text = AnsiToUnicode(bytes).text;
    CsvValueReader reader(text);
    CsvValueReader::Value value;
    QStringList values;
    while (reader.next(value))
        values << value.text;
    // CsvValueReader hands out single values and knows no records, so the filling up is done here:
    // 9 values gain five empty ones and become 14. A multiple of seven, zero included, gains none.
    while (values.size() % 7 != 0)
        values << QString();
    return values;
}

// split() keeps empty parts, so "9|10||||" ends in four empty values. A null and an empty QString
// compare equal, which lets these match values that were filled in with QString(). An expected
// value cannot itself contain a bar.
QStringList Split(const QString &values)
{
    return values.split(u'|');
}

// Pieces small enough to split every value, every CR LF and the byte-order mark; 0 is the
// whole input at once.
const qsizetype ChunkSizes[] = {0, 1, 2, 3, 7};

// Row texts are numbered from 1 while the vector counts from 0. Comparing with this proves that
// labels and names agree, not what the format is; labelsShareTheNames has the texts written out.
QStringList Labels(const std::vector<AddressRecord> &records)
{
    QStringList labels;
    for (std::size_t i = 0; i < records.size(); ++i)
        labels << Module1::RecordLabel(std::int32_t(i + 1), records[i].Name);
    return labels;
}

// Every file the tests and the fuzzers were given.
QStringList AllSampleFiles()
{
    // A folder that does not exist gives an empty list and no error, so a wrong path would just
    // shorten the result. piecesReadAsTheWhole_data checks the count for that reason.
    QStringList paths;
    for (const char *folder : {EMBLARO_FIXTURES "/data", EMBLARO_SOURCE_DIR "/fuzz/corpus/csv"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            paths << dir.filePath(name);
    }
    return paths;
}

} // namespace

// Qt Test runs each slot once for every row its _data slot adds. The class has no fields, so the
// slots share nothing and each can be run alone.
class CsvReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void files_data();
    void files();
    void longValueKeptWhole();
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
    void labelsShareTheNames();
    void lineOfOffset_data();
    void lineOfOffset();
    void utf8Validation_data();
    void utf8Validation();
};

// Inputs that must be accepted, some of them with problems. The expected values are listed flat,
// seven to a record, with the empty values that complete a short last record included.
void CsvReaderTest::values_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("problems");

    const QStringList none;
    QTest::newRow("plain CRLF") << Cp932(u"1,2,3,4,5,6,山田\r\n"_s) << Split(u"1|2|3|4|5|6|山田"_s)
                                << none;
    QTest::newRow("LF only") << QByteArray("a,b,c,d,e,f,g\nh,i,j,k,l,m,n\n")
                             << Split(u"a|b|c|d|e|f|g|h|i|j|k|l|m|n"_s) << none;
    QTest::newRow("lone CR ends a line") << QByteArray("a,b,c,d,e,f,g\rh,i,j,k,l,m,n")
                                         << Split(u"a|b|c|d|e|f|g|h|i|j|k|l|m|n"_s) << none;
    QTest::newRow("no final line end")
        << QByteArray("a,b,c,d,e,f,g") << Split(u"a|b|c|d|e|f|g"_s) << none;
    QTest::newRow("quoted comma stays one value") << Cp932(u"1,\"丸の内, 5階\",3,4,5,6,7\r\n"_s)
                                                  << Split(u"1|丸の内, 5階|3|4|5|6|7"_s) << none;
    // Six commas separate seven values, so a line of nothing but commas is a full entry. A blank
    // line, by contrast, holds no value at all.
    QTest::newRow("empty values") << QByteArray(",,,,,,\r\n") << QStringList(7, QString()) << none;
    QTest::newRow("empty quoted values")
        << QByteArray("\"\",\"\",,\"\",,,\"\"\r\n") << QStringList(7, QString()) << none;
    // Records are made by counting values, not lines: 7 on the second line completes the first
    // record, and 8 to 14 form the second. Both come out full, so no problem is expected.
    QTest::newRow("six then eight does not resynchronise")
        << QByteArray("1,2,3,4,5,6\r\n7,8,9,10,11,12,13,14\r\n")
        << Split(u"1|2|3|4|5|6|7|8|9|10|11|12|13|14"_s) << none;
    // The second value is four quotes in the file: one opens, the middle two stand for a single
    // quote, and the last one closes.
    QTest::newRow("doubled quote inside quotes is one quote")
        << QByteArray("\"say \"\"hi\"\"\",\"\"\"\",3,4,5,6,7")
        << Split(u"say \"hi\"|\"|3|4|5|6|7"_s) << none;
    // A quote has its special meaning only as the first character of a value. After an a or a c it
    // is ordinary text, and two in a row stay two.
    QTest::newRow("quote inside unquoted value is literal")
        << QByteArray("a\"b,c\"\",3,4,5,6,7") << Split(u"a\"b|c\"\"|3|4|5|6|7"_s) << none;
    QTest::newRow("spaces are kept")
        << QByteArray(" a , b,c ,  ,5,6, 7 ") << Split(u" a | b|c |  |5|6| 7 "_s) << none;
    // The second quote ends the quoting but not the value, which runs on to the comma.
    QTest::newRow("text after closing quote is kept")
        << QByteArray("\"ab\"cd,2,3,4,5,6,7") << Split(u"abcd|2|3|4|5|6|7"_s) << none;
    QTest::newRow("line end inside quotes is part of the value")
        << QByteArray("\"a\r\nb\",2,3,4,5,6,7\r\n8,9,10,11,12,13,14\r\n")
        << Split(u"a\r\nb|2|3|4|5|6|7|8|9|10|11|12|13|14"_s) << none;
    // The last comma opens a seventh value even though no byte follows. Without that rule the
    // record would hold six values and be reported as short.
    QTest::newRow("comma at the very end gives a last empty value")
        << QByteArray("1,2,3,4,5,6,") << Split(u"1|2|3|4|5|6|"_s) << none;
    QTest::newRow("blank lines hold no value")
        << QByteArray("\r\n\r\na,b,c,d,e,f,g\r\n\r\n\nh,i,j,k,l,m,n\r\n\r\n\r\n")
        << Split(u"a|b|c|d|e|f|g|h|i|j|k|l|m|n"_s) << none;
    // Bytes 0x81 0x60 become U+FF5E here, where other Shift_JIS tables give U+301C, and 0x5C stays
    // a backslash. The pieces of one byte also cut both double-byte characters in two.
    QTest::newRow("backslash and wave dash of the Windows table")
        << QByteArray("\x5c,\x81\x60,\xfb\xfc,4,5,6,7") << Split(u"\\|\uff5e|髙|4|5|6|7"_s) << none;

    // The open quote takes in commas and line ends up to the end of the input, so the second
    // record has two values, 8 and all the rest, and five are filled in. Two problems result, the
    // quote first.
    QTest::newRow("unclosed quote runs to the end")
        << QByteArray("1,2,3,4,5,6,7\r\n8,\"9,10\r\n11,12,13,14\r\n")
        << Split(u"1|2|3|4|5|6|7|8|9,10\r\n11,12,13,14\r\n|||||"_s)
        << QStringList{u"quote@2"_s, u"short2/2@2"_s};
    QTest::newRow("short last record is completed")
        << QByteArray("1,2,3,4,5,6,7\r\n8,9,10\r\n") << Split(u"1|2|3|4|5|6|7|8|9|10||||"_s)
        << QStringList{u"short2/3@2"_s};
    QTest::newRow("short record begun on an earlier line")
        << QByteArray("1,2,3,4,5,6,7,8\r\n9\r\n") << Split(u"1|2|3|4|5|6|7|8|9|||||"_s)
        << QStringList{u"short2/2@1"_s};
}

void CsvReaderTest::values()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    QFETCH(QStringList, problems);
    // One expectation for all piece sizes means that any state lost between two pieces shows up: a
    // doubled quote cut apart would change a value, and a CR LF counted twice would turn
    // "short2/3@2" into "@3".
    for (const qsizetype chunk : ChunkSizes) {
        const CsvRead read = ReadAddressCsv(bytes, chunk);
        QVERIFY(!read.refused);
        QCOMPARE(Values(read.records), values);
        QCOMPARE(Problems(read), problems);
        // There is one label for each record in the same order, also for a record that was
        // completed and has an empty name.
        QCOMPARE(read.labels, Labels(read.records));
    }
    // The settings file is read by the other splitter, on decoded text; both follow one set
    // of rules, and this table holds them to it.
    QCOMPARE(SettingsReaderValues(bytes), values);
}

// A row with 0 records stands for a refusal, and each of these expects a single problem. Complete
// records before the bad byte are dropped too, so a file is taken whole or not at all.
void CsvReaderTest::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("three records") << Fixture("three_records.csv") << 3 << QStringList();
    QTest::newRow("trailing and inner blank lines")
        << Fixture("blank_lines.csv") << 2 << QStringList();
    QTest::newRow("byte not code page 932 on line 3")
        << Fixture("bad_byte.csv") << 0 << QStringList{u"cp932@3"_s};
    QTest::newRow("lead byte cut off at the end")
        << Fixture("cut_lead_byte.csv") << 0 << QStringList{u"cp932@2"_s};
    QTest::newRow("NUL on line 2") << Fixture("nul_byte.csv") << 0 << QStringList{u"nul@2"_s};
    // The length 6 is given because QByteArray would otherwise end the text at the first NUL. The
    // literal is in two parts because \0 followed directly by 2 would be read as one octal escape.
    QTest::newRow("UTF-16 text is refused for its NULs") << QByteArray("1\0,\0"
                                                                       "2\0",
                                                                       6)
                                                         << 0 << QStringList{u"nul@1"_s};
    // 0xFF and 0xFE are characters of the code page; the NUL after them tells the file apart.
    QTest::newRow("UTF-16 with its mark is refused for its NULs") << QByteArray("\xff\xfe"
                                                                                "1\0,\0",
                                                                                6)
                                                                  << 0 << QStringList{u"nul@1"_s};
    QTest::newRow("UTF-8 with byte-order mark") << Fixture("utf8_bom.csv") << 1 << QStringList();
    QTest::newRow("bad UTF-8 after the mark on line 2")
        << Fixture("utf8_bom_bad.csv") << 0 << QStringList{u"utf8@2"_s};
    QTest::newRow("unclosed quote on line 2")
        << Fixture("unclosed_quote.csv") << 2 << QStringList{u"quote@2"_s, u"short2/2@2"_s};
    QTest::newRow("file ends inside record 3")
        << Fixture("short_record.csv") << 3 << QStringList{u"short3/3@3"_s};
    QTest::newRow("empty file") << Fixture("empty.csv") << 0 << QStringList{u"none@1"_s};
    QTest::newRow("only blank lines")
        << Fixture("only_blank_lines.csv") << 0 << QStringList{u"none@1"_s};
    QTest::newRow("byte-order mark alone")
        << QByteArray("\xef\xbb\xbf") << 0 << QStringList{u"none@1"_s};
    // Two of the mark's three bytes do not make it UTF-8. With pieces of one or two bytes the
    // first piece cannot settle this, so the choice of encoding has to wait for a third byte or
    // the end of the input.
    QTest::newRow("start of a mark alone is code page 932")
        << QByteArray("\xef\xbb") << 0 << QStringList{u"cp932@1"_s};
    // Lines inside quotes are lines of the file; the quotes themselves are no line ends.
    QTest::newRow("bad byte inside quotes after two line ends")
        << QByteArray("1,2,3,4,5,6,7\r\n8,\"a\r\nb\rc\x81 \",9\r\n") << 0
        << QStringList{u"cp932@4"_s};
    QTest::newRow("bad byte after a CR, a doubled quote and a LF")
        << QByteArray("\"a\r\"\"\nb\x81 \",2,3,4,5,6,7") << 0 << QStringList{u"cp932@3"_s};
    // 0x81 needs a second byte and a CR cannot be one. The line named is that of the 0x81, before
    // the line end that follows it.
    QTest::newRow("bad byte after a closing quote on a later line")
        << QByteArray("\"a\r\nb\"c\x81\r\n") << 0 << QStringList{u"cp932@2"_s};
    // The length counts the NUL: 13 bytes of values, two LFs, the comma and the NUL make 17. The
    // blank second line holds no value but still counts as a line.
    QTest::newRow("NUL in the last value after a comma")
        << QByteArray("1,2,3,4,5,6,7\n\n,\0", 17) << 0 << QStringList{u"nul@3"_s};
    QTest::newRow("the first of a NUL and a bad byte is named")
        << QByteArray("1,2\r\n\0\r\n\x81 ", 10) << 0 << QStringList{u"nul@2"_s};
    QTest::newRow("bad UTF-8 inside quotes on line 3")
        << QByteArray("\xef\xbb\xbf\"a\nb\nc\xc0\xaf\"") << 0 << QStringList{u"utf8@3"_s};
}

void CsvReaderTest::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(QStringList, problems);
    for (const qsizetype chunk : ChunkSizes) {
        const CsvRead read = ReadAddressCsv(bytes, chunk);
        QCOMPARE(int(read.records.size()), records);
        QCOMPARE(Problems(read), problems);
        // A read that was not refused has at least one record, so the flag follows from the count
        // and needs no column of its own.
        QCOMPARE(read.refused, records == 0);
        // A refused read must not hand out labels for records it had already begun.
        QCOMPARE(read.labels.size(), qsizetype(records));
    }
}

// The name has 300001 characters, 600002 bytes in the code page. The different last character
// shows that the end arrived, not merely a long run of the same one.
void CsvReaderTest::longValueKeptWhole()
{
    const QString longName = QString(300000, u'髙') + u"様"_s;
    const QByteArray bytes = Cp932(u"1,2,3,4,5,6,\""_s + longName + u"\"\r\n"_s);
    const CsvRead read = ReadAddressCsv(bytes);
    QCOMPARE(read.records.size(), std::size_t(1));
    QCOMPARE(read.records[0].Name, longName);
}

void CsvReaderTest::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QString>("path");
    const QStringList paths = AllSampleFiles();
    // Fails when a folder is missing or nearly empty, which would otherwise leave a test that
    // passes with hardly any rows.
    QVERIFY(paths.size() > 10);
    for (const QString &path : paths)
        QTest::newRow(qPrintable(QFileInfo(path).fileName() + u'@' + QDir(path).dirName())) << path;
}

// No expectation is written down here: the read without a piece size is the measure for all the
// others. Refused files take part too, and must give the same problem on the same line in pieces.
void CsvReaderTest::piecesReadAsTheWhole()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const CsvRead whole = ReadAddressCsv(bytes);
    QCOMPARE(whole.labels, Labels(whole.records));
    for (const qsizetype chunk : ChunkSizes) {
        const CsvRead read = ReadAddressCsv(bytes, chunk);
        QCOMPARE(Values(read.records), Values(whole.records));
        QCOMPARE(read.labels, whole.labels);
        QCOMPARE(Problems(read), Problems(whole));
        QCOMPARE(read.refused, whole.refused);
    }
}

void CsvReaderTest::labelsShareTheNames()
{
    // The name is stored once: it is the tail of its row's label. An empty name is null.
    const QByteArray bytes = Cp932(u"1,2,3,4,5,6,山田 太郎\r\n,,,,,,\r\n1,2,3,4,5,6,髙橋\r\n1,2"_s);
    // Pieces of three bytes cut the first name inside its second character, at bytes 14 and 15.
    // The last record has two values, so its name is one of those filled in.
    const CsvRead read = ReadAddressCsv(bytes, 3);
    QCOMPARE(read.labels, (QStringList{u"  1 山田 太郎"_s, u"  2 "_s, u"  3 髙橋"_s, u"  4 "_s}));
    for (const std::size_t i : {std::size_t(0), std::size_t(2)}) {
        const AddressRecord &record = read.records[i];
        const QString &label = read.labels[qsizetype(i)];
        // Equal pointers, not equal text, prove that the storage is shared. The 4 skips the three
        // places of the number and the space, which fits records 1 to 999.
        QCOMPARE(record.Name.constData(), label.constData() + 4);
        // Reading one past the last character checks for the terminating NUL. This comes after the
        // pointer check because utf16() may move a string that borrows its storage into a buffer
        // of its own.
        QCOMPARE(record.Name.utf16()[record.Name.size()], u'\0');
    }
    // Comparing with an empty string would pass for a null and an empty value alike, so isNull()
    // is asked.
    QVERIFY(read.records[1].Name.isNull());
    QVERIFY(read.records[1].PostalCode.isNull());
    QVERIFY(read.records[3].Name.isNull());
    // Changing a name, as the normalisation does, leaves the row as read.
    CsvRead changed = ReadAddressCsv(bytes);
    // Both edits keep the length, which is the case where a write in place would go straight
    // through to the label.
    changed.records[0].Name.replace(u' ', u'　');
    changed.records[0].Name.data()[0] = u'X';
    QCOMPARE(changed.labels[0], u"  1 山田 太郎"_s);
    QCOMPARE(changed.records[0].Name, u"X田　太郎"_s);
}

void CsvReaderTest::lineOfOffset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("line");
    QTest::newRow("start") << QByteArray("ab\r\ncd") << 0 << 1;
    QTest::newRow("CR LF counts once") << QByteArray("ab\r\ncd") << 4 << 2;
    QTest::newRow("on the CR") << QByteArray("ab\r\ncd") << 2 << 1;
    QTest::newRow("lone CR") << QByteArray("ab\rcd\ne") << 6 << 3;
    QTest::newRow("past the end is the last line") << QByteArray("a\nb") << 99 << 2;
}

void CsvReaderTest::lineOfOffset()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(int, line);
    QCOMPARE(LineOfOffset(bytes, offset), qsizetype(line));
}

// The result is -1 for valid bytes, otherwise the offset where the bad sequence starts. A cut-off
// character is therefore reported at its first byte, 1 for "x\xe6\x9d", and not at the end.
void CsvReaderTest::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bad");
    QTest::newRow("ASCII and kanji") << QByteArray("a\xe6\x9d\xb1") << -1;
    QTest::newRow("four-byte form") << QByteArray("\xf0\xa0\xae\xb7") << -1;
    // C0 AF would decode to 0x2F, which already has a one-byte form; UTF-8 allows just the
    // shortest.
    QTest::newRow("overlong slash") << QByteArray("ab\xc0\xaf") << 2;
    // These bytes would decode to U+D800, half of a UTF-16 pair and no character by itself.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << 0;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 0;
    QTest::newRow("cut off") << QByteArray("x\xe6\x9d") << 1;
    QTest::newRow("lone trail byte") << QByteArray("xy\x80") << 2;
}

void CsvReaderTest::utf8Validation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bad);
    QCOMPARE(FirstBadUtf8(bytes), qsizetype(bad));
}

// The reader needs no window, so a QCoreApplication is enough and no display has to be present.
QTEST_GUILESS_MAIN(CsvReaderTest)
#include "csvreader_test.moc"

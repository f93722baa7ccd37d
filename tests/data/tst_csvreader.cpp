// The address book reader on bytes: how values are split, and what each kind of bad input
// yields.
#include "data/csvreader.h"
#include "data/csvvalues.h"
#include "platform/files/ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Cp932(const QString &text)
{
    return UnicodeToAnsi(text).value();
}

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
    QStringList values;
    for (const AddressRecord &r : records)
        values << r.PostalCode << r.Address1 << r.Address2 << r.Company << r.Department << r.Title
               << r.Name;
    return values;
}

QStringList Problems(const BookRead &read)
{
    QStringList problems;
    for (const CsvProblem &p : read.problems) {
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
        case CsvProblemKind::TooManyEntries:
            kind = u"many"_s + QString::number(p.record);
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
    const QString text = AnsiToUnicode(bytes).text;
    CsvValueReader reader(text, 7);
    CsvValueReader::Value value;
    QStringList values;
    while (reader.next(value))
        values << value.text;
    while (values.size() % 7 != 0)
        values << QString();
    return values;
}

QStringList Split(const QString &values)
{
    return values.split(u'|');
}

// Pieces small enough to split every value, every CR LF and the byte-order mark; 0 is the
// whole input at once.
const qsizetype ChunkSizes[] = {0, 1, 2, 3, 7};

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
    QStringList paths;
    for (const char *folder : {EMBLARO_FIXTURES "/data", EMBLARO_SOURCE_DIR "/fuzz/corpus/csv"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            paths << dir.filePath(name);
    }
    return paths;
}

} // namespace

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
    void encoding_data();
    void encoding();
    void utf8Scan_data();
    void utf8Scan();
    void utf8ScanEveryPlace_data();
    void utf8ScanEveryPlace();
    void entryLimit_data();
    void entryLimit();
    void separatorCount_data();
    void separatorCount();
};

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
    QTest::newRow("empty values") << QByteArray(",,,,,,\r\n") << QStringList(7, QString()) << none;
    QTest::newRow("empty quoted values")
        << QByteArray("\"\",\"\",,\"\",,,\"\"\r\n") << QStringList(7, QString()) << none;
    QTest::newRow("six then eight does not resynchronise")
        << QByteArray("1,2,3,4,5,6\r\n7,8,9,10,11,12,13,14\r\n")
        << Split(u"1|2|3|4|5|6|7|8|9|10|11|12|13|14"_s) << none;
    QTest::newRow("doubled quote inside quotes is one quote")
        << QByteArray("\"say \"\"hi\"\"\",\"\"\"\",3,4,5,6,7")
        << Split(u"say \"hi\"|\"|3|4|5|6|7"_s) << none;
    QTest::newRow("quote inside unquoted value is literal")
        << QByteArray("a\"b,c\"\",3,4,5,6,7") << Split(u"a\"b|c\"\"|3|4|5|6|7"_s) << none;
    QTest::newRow("spaces are kept")
        << QByteArray(" a , b,c ,  ,5,6, 7 ") << Split(u" a | b|c |  |5|6| 7 "_s) << none;
    QTest::newRow("text after closing quote is kept")
        << QByteArray("\"ab\"cd,2,3,4,5,6,7") << Split(u"abcd|2|3|4|5|6|7"_s) << none;
    QTest::newRow("line end inside quotes is part of the value")
        << QByteArray("\"a\r\nb\",2,3,4,5,6,7\r\n8,9,10,11,12,13,14\r\n")
        << Split(u"a\r\nb|2|3|4|5|6|7|8|9|10|11|12|13|14"_s) << none;
    QTest::newRow("comma at the very end gives a last empty value")
        << QByteArray("1,2,3,4,5,6,") << Split(u"1|2|3|4|5|6|"_s) << none;
    QTest::newRow("blank lines between records hold no value")
        << QByteArray("\r\n\r\na,b,c,d,e,f,g\r\n\r\n\nh,i,j,k,l,m,n\r\n\r\n\r\n")
        << Split(u"a|b|c|d|e|f|g|h|i|j|k|l|m|n"_s) << none;
    // A book with one value a line: the empty address line 2 and title are blank lines, and
    // the next entry's postal code does not slide into this one's name.
    QTest::newRow("blank line inside a record is an empty value")
        << Cp932(u"100-0005\r\n東京都\r\n\r\n山田商事\r\n営業部\r\n\r\n山田太郎\r\n"
                 u"060-0001\r\n札幌市\r\n\r\n\r\n\r\n\r\n佐藤\r\n\r\n"_s)
        << Split(u"100-0005|東京都||山田商事|営業部||山田太郎|060-0001|札幌市|||||佐藤"_s) << none;
    QTest::newRow("blank lines inside a record, LF and lone CR")
        << QByteArray("a\n\nc,d\r\re,f\n\n") << Split(u"a||c|d||e|f"_s) << none;
    QTest::newRow("blank line after a comma-ended line inside a record")
        << QByteArray("a,b,\r\n\r\ne,f,g,h\r\n") << Split(u"a|b|||e|f|g|h||||||"_s)
        << QStringList{u"short2/1@3"_s};
    QTest::newRow("end-of-file byte at the end is not read")
        << QByteArray("a,b,c,d,e,f,g\r\n\x1a") << Split(u"a|b|c|d|e|f|g"_s) << none;
    QTest::newRow("end-of-file byte right after the last value")
        << QByteArray("a,b,c,d,e,f,g\x1a") << Split(u"a|b|c|d|e|f|g"_s) << none;
    QTest::newRow("run of end-of-file bytes at the end")
        << QByteArray("a,b,c,d,e,f,g\r\n\x1a\x1a\x1a") << Split(u"a|b|c|d|e|f|g"_s) << none;
    QTest::newRow("0x1A inside the text is a character")
        << QByteArray("a\x1a,b,c,d,e,f,g\x1a\x1ah\x1a")
        << Split(u"a\u001a|b|c|d|e|f|g\u001a\u001ah"_s) << none;
    QTest::newRow("control bytes as the platform decodes them")
        << QByteArray("\x1c,\x7f,\x80,\xa0,\xfd,\xfe,\xff")
        << Split(u"\u001c|\u007f|\u0080|\uf8f0|\uf8f1|\uf8f2|\uf8f3"_s) << none;
    QTest::newRow("backslash and wave dash of the Windows table")
        << QByteArray("\x5c,\x81\x60,\xfb\xfc,4,5,6,7") << Split(u"\\|\uff5e|髙|4|5|6|7"_s) << none;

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
    for (const qsizetype chunk : ChunkSizes) {
        const BookRead read = ReadAddressCsv(bytes, chunk);
        QVERIFY(!read.refused);
        QCOMPARE(Values(read.records), values);
        QCOMPARE(Problems(read), problems);
        QCOMPARE(read.labels, Labels(read.records));
    }
    // The settings file is read by the other splitter, on decoded text; both follow one set
    // of rules, and this table holds them to it.
    QCOMPARE(SettingsReaderValues(bytes), values);
}

void CsvReaderTest::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("three records") << Fixture("three_records.csv") << 3 << QStringList();
    QTest::newRow("trailing and inner blank lines")
        << Fixture("blank_lines.csv") << 2 << QStringList();
    QTest::newRow("one value a line, blank lines as empty values")
        << Fixture("one_value_a_line.csv") << 2 << QStringList();
    QTest::newRow("UTF-8 without byte-order mark")
        << Fixture("utf8_no_bom.csv") << 2 << QStringList();
    QTest::newRow("byte not code page 932 on line 3")
        << Fixture("bad_byte.csv") << 0 << QStringList{u"cp932@3"_s};
    QTest::newRow("lead byte cut off at the end")
        << Fixture("cut_lead_byte.csv") << 0 << QStringList{u"cp932@2"_s};
    QTest::newRow("NUL on line 2") << Fixture("nul_byte.csv") << 0 << QStringList{u"nul@2"_s};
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
    QTest::newRow("start of a mark alone is code page 932")
        << QByteArray("\xef\xbb") << 0 << QStringList{u"cp932@1"_s};
    // Lines inside quotes are lines of the file; the quotes themselves are no line ends.
    QTest::newRow("bad byte inside quotes after two line ends")
        << QByteArray("1,2,3,4,5,6,7\r\n8,\"a\r\nb\rc\x81 \",9\r\n") << 0
        << QStringList{u"cp932@4"_s};
    QTest::newRow("bad byte after a CR, a doubled quote and a LF")
        << QByteArray("\"a\r\"\"\nb\x81 \",2,3,4,5,6,7") << 0 << QStringList{u"cp932@3"_s};
    QTest::newRow("bad byte after a closing quote on a later line")
        << QByteArray("\"a\r\nb\"c\x81\r\n") << 0 << QStringList{u"cp932@2"_s};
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
        const BookRead read = ReadAddressCsv(bytes, chunk);
        QCOMPARE(int(read.records.size()), records);
        QCOMPARE(Problems(read), problems);
        QCOMPARE(read.refused, records == 0);
        QCOMPARE(read.labels.size(), qsizetype(records));
    }
}

void CsvReaderTest::longValueKeptWhole()
{
    const QString longName = QString(300000, u'髙') + u"様"_s;
    const QByteArray bytes = Cp932(u"1,2,3,4,5,6,\""_s + longName + u"\"\r\n"_s);
    const BookRead read = ReadAddressCsv(bytes);
    QCOMPARE(read.records.size(), std::size_t(1));
    QCOMPARE(read.records[0].Name, longName);
}

void CsvReaderTest::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QString>("path");
    const QStringList paths = AllSampleFiles();
    QVERIFY(paths.size() > 10);
    for (const QString &path : paths)
        QTest::newRow(qPrintable(QFileInfo(path).fileName() + u'@' + QDir(path).dirName())) << path;
}

void CsvReaderTest::piecesReadAsTheWhole()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const BookRead whole = ReadAddressCsv(bytes);
    QCOMPARE(whole.labels, Labels(whole.records));
    for (const qsizetype chunk : ChunkSizes) {
        const BookRead read = ReadAddressCsv(bytes, chunk);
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
    const BookRead read = ReadAddressCsv(bytes, 3);
    QCOMPARE(read.labels, (QStringList{u"  1 山田 太郎"_s, u"  2 "_s, u"  3 髙橋"_s, u"  4 "_s}));
    for (const std::size_t i : {std::size_t(0), std::size_t(2)}) {
        const AddressRecord &record = read.records[i];
        const QString &label = read.labels[qsizetype(i)];
        QCOMPARE(record.Name.constData(), label.constData() + 4);
        QCOMPARE(record.Name.utf16()[record.Name.size()], u'\0');
    }
    QVERIFY(read.records[1].Name.isNull());
    QVERIFY(read.records[1].PostalCode.isNull());
    QVERIFY(read.records[3].Name.isNull());
    // Changing a name, as the normalisation does, leaves the row as read.
    BookRead changed = ReadAddressCsv(bytes);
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

void CsvReaderTest::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bad");
    QTest::newRow("ASCII and kanji") << QByteArray("a\xe6\x9d\xb1") << -1;
    QTest::newRow("four-byte form") << QByteArray("\xf0\xa0\xae\xb7") << -1;
    QTest::newRow("overlong slash") << QByteArray("ab\xc0\xaf") << 2;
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

namespace {

// One book, to be written in each encoding.
const QString Book =
    u"〒100-0005,東京都千代田区丸の内1-1,\"丸の内ビル, 5階\",\"山田商事\",,部長,𠮷田 太郎\r\n"
    u"060-0001,札幌市中央区北一条西2,,,,,ﾏｷ\r\n"_s;

} // namespace

void CsvReaderTest::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QStringList>("values"); // empty: refused
    QTest::addColumn<QStringList>("problems");

    const QStringList book =
        Split(u"〒100-0005|東京都千代田区丸の内1-1|丸の内ビル, 5階|山田商事||部長|𠮷田 太郎|"
              u"060-0001|札幌市中央区北一条西2|||||ﾏｷ"_s);
    // 𠮷 is beyond code page 932: that book holds 吉 in its place.
    QString cp932Text = Book;
    cp932Text.replace(u"𠮷"_s, u"吉"_s);
    QStringList cp932Book = book;
    cp932Book[6] = u"吉田 太郎"_s;
    const QStringList none;
    QTest::newRow("code page 932") << Cp932(cp932Text) << false << cp932Book << none;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xef\xbb\xbf" + Book.toUtf8()) << true << book << none;
    QTest::newRow("UTF-8 without byte-order mark") << Book.toUtf8() << true << book << none;
    QTest::newRow("UTF-8 with only one character beyond ASCII")
        << QByteArray("1,2,3,4,5,6,caf\xc3\xa9\r\n") << true << Split(u"1|2|3|4|5|6|café"_s)
        << none;
    // ASCII decodes the same either way; 0x5C and 0x7E included.
    QTest::newRow("ASCII alone") << QByteArray("a\\b,~,3,4,5,6,7\x7f\r\n") << false
                                 << Split(u"a\\b|~|3|4|5|6|7\u007f"_s) << none;
    // Half-width katakana pairs (lead 0xC2-0xDF, then 0xA1-0xBF) are also well-formed UTF-8:
    // a file holding nothing else beyond ASCII is read as UTF-8. ﾏｷ is 0xCF 0xB7, U+03F7.
    QTest::newRow("code page 932 that is also well-formed UTF-8")
        << Cp932(u"1,2,3,4,5,6,ﾏｷ\r\n"_s) << true << Split(u"1|2|3|4|5|6|\u03f7"_s) << none;
    // One kanji more, and it is code page 932 again.
    QTest::newRow("the same with one kanji")
        << Cp932(u"1,2,3,4,5,山,ﾏｷ\r\n"_s) << false << Split(u"1|2|3|4|5|山|ﾏｷ"_s) << none;
    // Broken UTF-8 without a mark is code page 932: read as such when its bytes are (东京 cut
    // off in its last character), refused with the code page's message when they are not.
    const QByteArray cut = QByteArray("1,2,3,4,5,6,") + u"東京"_s.toUtf8().chopped(1);
    QTest::newRow("broken UTF-8 read as code page 932")
        << cut << false << (QStringList(6, QString()) << QString()) << none;
    QTest::newRow("broken UTF-8 that is not code page 932 either")
        << QByteArray("1,2,3\r\n4,5,6,\xe6\x9d\xb1\x81\x20\r\n") << false << QStringList()
        << QStringList{u"cp932@2"_s};
    QTest::newRow("broken UTF-8 after the byte-order mark")
        << QByteArray("\xef\xbb\xbf"
                      "1,2,3\r\n4,5,6,\xe6\x9d\r\n")
        << true << QStringList() << QStringList{u"utf8@2"_s};
}

void CsvReaderTest::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QStringList, values);
    QFETCH(QStringList, problems);
    if (values.size() == 7 && values[6].isEmpty())
        values = Split(u"1|2|3|4|5|6|"_s + AnsiToUnicode(bytes.sliced(12)).text);
    for (const qsizetype chunk : ChunkSizes) {
        const BookRead read = ReadAddressCsv(bytes, chunk);
        QCOMPARE(read.utf8, utf8);
        QCOMPARE(read.refused, values.isEmpty());
        QCOMPARE(Values(read.records), values);
        QCOMPARE(Problems(read), problems);
    }
}

void CsvReaderTest::utf8Scan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<bool>("beyondAscii");
    QTest::newRow("empty") << QByteArray() << true << false;
    QTest::newRow("ASCII") << QByteArray("abc,\r\n") << true << false;
    QTest::newRow("kanji") << u"a東京b"_s.toUtf8() << true << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\xa0\xae\xb7") << true << true;
    QTest::newRow("cut off at the end") << QByteArray("ab\xe6\x9d") << false << true;
    QTest::newRow("lead byte alone at the end") << QByteArray("ab\xf0") << false << true;
    QTest::newRow("bad second byte") << QByteArray("\xe6\x41\xb1") << false << false;
    QTest::newRow("overlong in the middle") << QByteArray("a\xc0\xaf"
                                                          "b")
                                            << false << false;
    QTest::newRow("surrogate split anywhere") << QByteArray("ab\xed\xa0\x80"
                                                            "cd")
                                              << false << false;
    QTest::newRow("code page 932") << Cp932(u"山田"_s) << false << false;
}

void CsvReaderTest::utf8Scan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wellFormed);
    QFETCH(bool, beyondAscii);
    // In every piece size, so that each character is split at each of its bytes.
    for (qsizetype chunk = 1; chunk <= std::max<qsizetype>(bytes.size(), 1); ++chunk) {
        Utf8Scan scan;
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            scan.feed(bytes.sliced(at, std::min(chunk, bytes.size() - at)));
        QCOMPARE(scan.wellFormed(), wellFormed);
        if (wellFormed)
            QCOMPARE(scan.beyondAscii(), beyondAscii);
    }
}

void CsvReaderTest::utf8ScanEveryPlace_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("wellFormed");
    const std::pair<const char *, QByteArray> well[] = {
        {"NUL", QByteArray(1, '\0')},
        {"two bytes, least", "\xc2\x80"},
        {"two bytes, most", "\xdf\xbf"},
        {"three bytes, least", "\xe0\xa0\x80"},
        {"kana", "\xe3\x81\x82"},
        {"last before the surrogates", "\xed\x9f\xbf"},
        {"first after the surrogates", "\xee\x80\x80"},
        {"three bytes, most", "\xef\xbf\xbf"},
        {"four bytes, least", "\xf0\x90\x80\x80"},
        {"four bytes, most", "\xf4\x8f\xbf\xbf"},
    };
    const std::pair<const char *, QByteArray> faulty[] = {
        {"lone continuation", "\x80"},
        {"lone last continuation", "\xbf"},
        {"overlong C0", "\xc0\xaf"},
        {"overlong C1", "\xc1\xbf"},
        {"two-byte lead before ASCII", "\xc2"
                                       "A"},
        {"two bytes, a continuation too many", "\xc2\x80\x80"},
        {"overlong three bytes", "\xe0\x80\x80"},
        {"overlong three bytes, most", "\xe0\x9f\xbf"},
        {"first surrogate", "\xed\xa0\x80"},
        {"last surrogate", "\xed\xbf\xbf"},
        {"three bytes cut by ASCII", "\xe3\x81"
                                     "A"},
        {"three bytes cut by a lead", "\xe3\x81\xe3\x81\x82"},
        {"three bytes, a continuation too many", "\xe3\x81\x82\x80"},
        {"overlong four bytes", "\xf0\x80\x80\x80"},
        {"overlong four bytes, most", "\xf0\x8f\xbf\xbf"},
        {"past U+10FFFF", "\xf4\x90\x80\x80"},
        {"F5 lead", "\xf5\x80\x80\x80"},
        {"five bytes", "\xf8\x88\x80\x80\x80"},
        {"FE", "\xfe"},
        {"FF", "\xff"},
        {"four bytes cut by ASCII", "\xf0\x90\x80"
                                    "A"},
    };
    for (const auto &[name, bytes] : well)
        QTest::newRow(name) << bytes << true;
    for (const auto &[name, bytes] : faulty)
        QTest::newRow(name) << bytes << false;
}

void CsvReaderTest::utf8ScanEveryPlace()
{
    // The sequence at every place of a few blocks of sixteen bytes, among ASCII or among kanji,
    // whole or in pieces of seven; and its first bytes alone at the file's end, cut off there.
    QFETCH(QByteArray, sequence);
    QFETCH(bool, wellFormed);
    const QByteArray kanji = u"東京都千代田区丸の内"_s.toUtf8();
    for (const QByteArray &filler : {QByteArray(60, 'a'), kanji + kanji}) {
        // Among kanji, at the start of one.
        const qsizetype step = filler.startsWith('a') ? 1 : 3;
        for (qsizetype at = 0; at <= 45; at += step) {
            const QByteArray bytes = filler.first(at) + sequence + filler.sliced(at).first(15);
            const bool expected = wellFormed;
            for (const qsizetype chunk : {bytes.size(), qsizetype(7)}) {
                Utf8Scan scan;
                for (qsizetype k = 0; k < bytes.size(); k += chunk)
                    scan.feed(bytes.sliced(k, std::min(chunk, bytes.size() - k)));
                QVERIFY2(scan.wellFormed() == expected, bytes.toHex(' ').constData());
                QCOMPARE(scan.wellFormed(), FirstBadUtf8(bytes) < 0);
                if (expected)
                    QCOMPARE(scan.beyondAscii(),
                             std::any_of(bytes.begin(), bytes.end(),
                                         [](char c) { return std::uint8_t(c) >= 0x80; }));
            }
        }
    }
    for (qsizetype cut = 1; cut < sequence.size(); ++cut) {
        Utf8Scan scan;
        scan.feed(QByteArray(20, 'a') + sequence.first(cut));
        QCOMPARE(scan.wellFormed(), FirstBadUtf8(QByteArray(20, 'a') + sequence.first(cut)) < 0);
    }
}

void CsvReaderTest::entryLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("problems");
    const QByteArray entry(",,,,,,\n");
    QTest::newRow("at the limit") << entry.repeated(3) << 3 << QStringList();
    QTest::newRow("at the limit, blank lines after it") << entry.repeated(3) + "\r\n\r\n"
                                                        << 3 << QStringList();
    QTest::newRow("one value past the limit")
        << entry.repeated(3) + "x" << 0 << QStringList{u"many3@4"_s};
    QTest::newRow("a comma-only file past the limit")
        << QByteArray(40, ',') << 0 << QStringList{u"many3@1"_s};
    QTest::newRow("far past the limit, and a bad byte after it")
        << entry.repeated(100) + "\x81\x20" << 0 << QStringList{u"many3@4"_s};
}

void CsvReaderTest::entryLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(QStringList, problems);
    for (const qsizetype chunk : ChunkSizes) {
        const BookRead read = ReadAddressCsv(bytes, chunk, 3);
        QCOMPARE(int(read.records.size()), records);
        QCOMPARE(Problems(read), problems);
    }
}

void CsvReaderTest::separatorCount_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("short") << QByteArray("a,\r\n") << 3;
    QTest::newRow("separators beside every other byte value")
        << QByteArray("\x2b\x2c\x2d\x0c\x0d\x0e\x09\x0a\x0b\xac\x8d\x8a,,,") << 6;
    QTest::newRow("long, ending off the word size")
        << QByteArray("a,b\r\n").repeated(99) + "," << 298;
    // Past 255 rounds of sixteen bytes, where the per-lane counts are summed and restarted.
    QTest::newRow("only separators, longer than one round of lanes")
        << QByteArray(",\r\n").repeated(2000) + "x," << 6001;
}

void CsvReaderTest::separatorCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QCOMPARE(SeparatorCount(bytes), std::uint64_t(count));
    // Whatever the quotes and blank lines, the bound holds every record the file gives.
    for (const QString &path : AllSampleFiles()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray sample = file.readAll();
        CsvPrescan prescan;
        prescan.feed(sample);
        QVERIFY2(prescan.recordBound() >= ReadAddressCsv(sample).records.size(), qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(CsvReaderTest)
#include "tst_csvreader.moc"

// The rows the readers of spreadsheets and vCard make of a file, before the table reader makes
// entries of them: the sheet XML as spreadsheet programs write it (entities, CDATA, character
// references, namespace prefixes, inline and shared strings with runs, self-closing cells),
// parts stored and deflated alike, damaged parts refused; a card's values as phones and contact
// programs write them.
#include "data/tablereader.h"
#include "data/tablerows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The main namespace is bound twice, as the default and to the prefix x, so a test row may write
// its elements as row or x:row and mean the same. Rows are put straight after this text, inside
// sheetData.
const char *const SheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"http://"
    "schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:x=\"http://schemas."
    "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
// Closes what SheetHead opens. The broken sheets go without it, so their XML ends in mid-element.
const char *const SheetTail = "</sheetData></worksheet>";

// Wraps the si items in an sst root. A cell with t="s" holds the position of its item here,
// counted from 0.
QByteArray SharedStrings(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas."
           "openxmlformats.org/spreadsheetml/2006/main\" xmlns:x=\"http://schemas."
           "openxmlformats.org/spreadsheetml/2006/main\">" +
           items + "</sst>";
}

// An .xlsx archive of the sheet and the shared strings (none when empty), each part stored or
// deflated, written by libzip as spreadsheet programs write theirs.
QByteArray Xlsx(const QByteArray &sheet, const QByteArray &shared, bool deflated)
{
    // libzip writes to a path, so the archive goes through a temporary directory. The directory is
    // removed when the function returns, after the bytes have been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        qFatal("cannot write the test archive");
    // The sheet goes in first, which FirstEntryData counts on. The vector must also outlive
    // zip_close: libzip reads the buffers only then, and the byte arrays held here keep them
    // alive.
    std::vector<std::pair<const char *, QByteArray>> parts{{"xl/worksheets/sheet1.xml", sheet}};
    if (!shared.isEmpty())
        parts.emplace_back("xl/sharedStrings.xml", shared);
    for (const auto &[name, bytes] : parts) {
        // The last argument, 0, leaves the buffer in our ownership; libzip would otherwise free
        // memory that belongs to the byte array.
        zip_source_t *source =
            zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // A null source takes the same path as a failed add: both give -1 and end in qFatal below.
        const zip_int64_t index = source ? zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) : -1;
        // The negative index is tested first, so it is never cast to an unsigned one.
        if (index < 0 || zip_set_file_compression(zip, zip_uint64_t(index),
                                                  deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0)
            qFatal("cannot write the test archive");
    }
    // The parts are compressed and written here, so a failure to write shows at this call and not
    // when they were added.
    if (zip_close(zip) != 0)
        qFatal("cannot write the test archive");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the test archive");
    return file.readAll();
}

// Where the data of the archive's first entry begins: after its local header.
qsizetype FirstEntryData(const QByteArray &zip)
{
    // Through std::uint8_t, as char may be signed and a length byte above 127 would come out
    // negative.
    const auto at = [&](qsizetype i) { return qsizetype(std::uint8_t(zip[i])); };
    // A local header is 30 fixed bytes, then the name and the extra field, whose lengths stand at
    // 26 and 28, low byte first. For "xl/worksheets/sheet1.xml", 24 bytes long, and no extra field
    // the data begins at 54.
    return 30 + (at(26) | at(27) << 8) + (at(28) | at(29) << 8);
}

// Each row as its line, a colon and its cells between bars.
QStringList Described(const TableRows &rows)
{
    QStringList described;
    // Empty cells stay visible as neighbouring bars: a row with text in A and D alone reads
    // "1:a|||d".
    for (std::size_t i = 0; i < rows.size(); ++i)
        described << QString::number(rows.line(i)) + u':' + rows.cells(i).join(u'|');
    return described;
}

// The card's row as the columns that hold text, by the header's names.
QString CardCells(const TableRows &rows, std::size_t row)
{
    // Row 0 is the header the reader puts before the cards, so the first card is row 1. A cell is
    // named by the header text at its own position, so the two must line up.
    const QStringList header = rows.cells(0);
    const QStringList cells = rows.cells(row);
    QStringList named;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (!cells[i].isEmpty())
            named << header[i] + u'=' + cells[i];
    return named.join(u'|');
}

// What a read of a book gives, described: the entries, their labels, the problems, the sample.
QStringList Described(const TableRead &read)
{
    // The whole result becomes one flat list, so that two reads can be compared with a single
    // QCOMPARE, which reports the first line that differs.
    QStringList described{read.entries.refused ? u"refused"_s : u"loaded"_s};
    for (const AddressRecord &r : read.entries.records)
        described << QStringList{r.PostalCode, r.Address1, r.Address2, r.Company,
                                 r.Department, r.Title,    r.Name}
                         .join(u'|');
    described << read.entries.labels;
    for (const CsvProblem &p : read.entries.problems)
        described << u"csv %1 %2 %3"_s.arg(int(p.kind)).arg(p.line).arg(p.record);
    // The text is filled in last: a percent marker inside it would otherwise be taken by a later
    // arg().
    for (const TableProblem &p : read.problems)
        described << u"table %1 %2 %3 %4"_s.arg(int(p.kind)).arg(p.line).arg(p.count).arg(p.text);
    for (const QStringList &row : read.sample)
        described << row.join(u'|');
    return described;
}

// Makes count cards that differ by the number in name and street. Every third one has a work
// address and a company and takes 6 lines; the others have a home address and take 5.
QByteArray ManyCards(int count)
{
    QByteArray cards;
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎" + n + ";;;\r\n" +
                 (i % 3 ? "ADR;TYPE=HOME:;;千代田" + n + ";千代田区;東京都;100-0001;\r\n"
                        : "ADR;TYPE=WORK:;;梅田" + n +
                              ";大阪市北区;大阪府;530-0001;\r\nORG:北浜商事\r\n") +
                 "END:VCARD\r\n";
    }
    return cards;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row of it.
class BookRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void sheets_data();
    void sheets();
    void brokenSheets_data();
    void brokenSheets();
    void damagedPart_data();
    void damagedPart();
    void cards_data();
    void cards();
    void lineEnds_data();
    void lineEnds();
    void cardsAsTheyCome_data();
    void cardsAsTheyCome();
    void unclosedCardChoosesNoColumns();
};

void BookRowsTest::sheets_data()
{
    QTest::addColumn<QByteArray>("rows"); // within sheetData
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("shared and inline strings")
        << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>住所"
           "</t></is></c></row>"_ba
        << "<si><t>氏名</t></si>"_ba << QStringList{u"1:氏名|住所"_s};
    // U+20BB7 lies beyond 16 bits and needs a surrogate pair in a QString. The decimal 30000 is
    // 0x7530, 田, so both notations are tried in one cell.
    QTest::newRow("entities and character references")
        << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
           "t=\"inlineStr\"><is><t>&#x20BB7;"
           "&#30000;</t></is></c></row>"_ba
        << "<si><t>&amp;&lt;&gt;&quot;&apos;&#x5C71;</t></si>"_ba
        << QStringList{u"1:&<>\"'山|𠮷田"_s};
    // Inside CDATA nothing is decoded: the five characters of "&amp;" come through as they stand.
    QTest::newRow("CDATA") << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"_ba
                           << "<si><t><![CDATA[a<b&amp;c]]></t></si>"_ba
                           << QStringList{u"1:a<b&amp;c"_s};
    // The runs are joined without a separator, "山" and " 田 ". The guide's text is in a t element
    // too, so the reader has to tell it by the rPh around it.
    QTest::newRow("runs, spaces kept, the phonetic guide left out")
        << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"_ba
        << "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>山</t></r><r><t xml:space=\"preserve\"> 田 "
           "</t></r><rPh sb=\"0\" eb=\"1\"><t>ヤマダ</t></rPh><phoneticPr fontId=\"1\"/></si>"_ba
        << QStringList{u"1:山 田 "_s};
    QTest::newRow("namespace prefixes")
        << "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\">"
           "<x:is><x:t>二</x:t></x:is></x:c></x:row>"_ba
        << "<x:si><x:t>一</x:t></x:si>"_ba << QStringList{u"1:一|二"_s};
    // D1 is placed by its reference, which leaves B and C empty. Row 2 yields nothing, yet row 3
    // keeps its number, and the empty C3 at its end adds no cell.
    QTest::newRow("self-closing cells and rows, columns left out")
        << "<row r=\"1\" spans=\"1:4\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"3\"/><c "
           "r=\"D1\" t=\"s\"><v>1</v></c></row><row r=\"2\"/><row r=\"3\"><c r=\"B3\"><v>600806</v>"
           "</c><c r=\"C3\" s=\"1\"/></row>"_ba
        << "<si><t>a</t></si><si><t>d</t></si>"_ba << QStringList{u"1:a|||d"_s, u"3:|600806"_s};
    // The cell's text is the stored result in v, not the formula in f. The shared strings are
    // empty here, so the archive has no such part at all.
    QTest::newRow("a formula's text, a number as written")
        << "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>CONCAT(\"a\",\"b\")</f><v>ab</v></c><c "
           "r=\"B1\"><v>9.8E+06</v></c><c r=\"C1\" t=\"b\"><v>1</v></c></row>"_ba
        << QByteArray() << QStringList{u"1:ab|9.8E+06|1"_s};
    // Neither the > in the comment nor the one in the attribute value may end the markup. The
    // index " 0 " counts as 0, and the line ends around t are no part of the string.
    QTest::newRow("single quotes, > in a value, comments, instructions")
        << "<row r='1'><!-- a <note> --><?mso-application x?><c r='A1' t='s' "
           "x:note=\"a>b\"><v> 0 </v></c></row>"_ba
        << "<si>\n  <t>一</t>\n</si>"_ba << QStringList{u"1:一"_s};
    // A self-closing <si/> is an empty string, which the strings after it are counted past; a
    // row of no text is no row.
    QTest::newRow("cells and rows without references")
        << "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row><row><c t=\"s\"><v>1</v></c>"
           "</row>"_ba
        << "<si><t>a</t></si><si/><si><t>b</t></si>"_ba << QStringList{u"1:a"_s};
    // Had the later attributes counted, the cell would be the plain value 0 in column D, "1:|||0",
    // instead of the string in column B.
    QTest::newRow("an attribute named twice: the first counts")
        << "<row r=\"1\"><c r=\"B1\" t=\"s\" r=\"D1\" t=\"n\"><v>0</v></c></row>"_ba
        << "<si><t>a</t></si>"_ba << QStringList{u"1:|a"_s};
    // Index 7 with a single string leaves A1 empty without a problem being reported, and B1 still
    // keeps its column.
    QTest::newRow("an index past the strings is no text")
        << "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"_ba
        << "<si><t>a</t></si>"_ba << QStringList{u"1:|a"_s};
}

void BookRowsTest::sheets()
{
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, shared);
    QFETCH(QStringList, expected);
    const QByteArray sheet = SheetHead + rows + SheetTail;
    for (const bool deflated : {false, true}) {
        // Empty shared strings are passed on unwrapped. Within SharedStrings they would no longer
        // be empty, and Xlsx would write a part the case means to do without.
        const TableRows read = SpreadsheetRows(
            Xlsx(sheet, shared.isEmpty() ? shared : SharedStrings(shared), deflated), qint64(1)
                                                                                          << 26);
        QVERIFY(!read.problem);
        QVERIFY(read.even);
        QCOMPARE(Described(read), expected);
    }
}

void BookRowsTest::brokenSheets_data()
{
    QTest::addColumn<QByteArray>("sheet");
    // The row is left open, so each case decides how it goes on. It holds a complete cell, which
    // must not save the sheet from being refused.
    const QByteArray row = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>一</t></is></c>"_ba;
    QTest::newRow("cut inside a tag") << QByteArray(SheetHead) + row + "</row><row r=\"2\"><c r=\"";
    QTest::newRow("cut inside a cell") << QByteArray(SheetHead) + "<row r=\"1\"><c r=\"A1\"><v>1";
    QTest::newRow("CDATA never closed")
        << QByteArray(SheetHead) + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[一";
    QTest::newRow("comment never closed") << QByteArray(SheetHead) + row + "<!-- note";
}

void BookRowsTest::brokenSheets()
{
    QFETCH(QByteArray, sheet);
    for (const bool deflated : {false, true}) {
        // The archive itself is whole in both forms, so the refusal has to come from the XML
        // ending too early.
        const TableRows read = SpreadsheetRows(Xlsx(sheet, {}, deflated), qint64(1) << 26);
        // QVERIFY leaves the function when it fails, so the problem is not dereferenced below
        // while empty.
        QVERIFY(read.problem);
        QCOMPARE(read.problem->kind, RowsProblemKind::BrokenContainer);
    }
}

void BookRowsTest::damagedPart_data()
{
    QTest::addColumn<bool>("deflated");
    QTest::newRow("stored") << false;
    QTest::newRow("deflated") << true;
}

void BookRowsTest::damagedPart()
{
    // A byte of the sheet's data changed: the CRC (or the inflating) tells it.
    QFETCH(bool, deflated);
    QByteArray rows;
    for (int i = 1; i <= 200; ++i)
        rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) +
                "\" t=\"inlineStr\"><is><t>山田 " + QByteArray::number(i * 7) +
                "</t></is></c></row>";
    QByteArray zip = Xlsx(SheetHead + rows + SheetTail, {}, deflated);
    // The undamaged archive has to read well first; otherwise the refusal below would prove
    // nothing about the changed byte.
    QVERIFY(!SpreadsheetRows(zip, qint64(1) << 26).problem);
    // Counted from the data, so the change misses the local header. In the stored form offset 40
    // falls in the XML declaration, on the n of "standalone", and the cells' text stays as it was.
    const qsizetype at = FirstEntryData(zip) + 40;
    // Flipping one bit always gives a different byte, whatever the deflated data holds there.
    zip[at] = char(zip[at] ^ 0x10);
    const TableRows read = SpreadsheetRows(zip, qint64(1) << 26);
    QVERIFY(read.problem);
    QCOMPARE(read.problem->kind, RowsProblemKind::BrokenContainer);
}

void BookRowsTest::cards_data()
{
    QTest::addColumn<QByteArray>("card"); // between BEGIN and END
    QTest::addColumn<QString>("cells");
    // The components are split at bare semicolons and trimmed; the escaped comma stays in the
    // given name as a comma.
    QTest::newRow("escapes and spaces around the components")
        << "N: 山田 ; 太郎\\, ;;;\r\n"_ba << u"姓=山田|名=太郎,"_s;
    QTest::newRow("an escaped line end in the name")
        << "FN: 山田\\n太郎 \r\n"_ba << u"氏名=山田\n太郎"_s;
    // The first unit is the company, the rest are joined by one space into the department. The
    // empty unit must not leave a second space.
    QTest::newRow("units of the company, empty ones passed over")
        << "ORG:北浜商事;;営業部; 第一課 ;\r\n"_ba << u"会社名=北浜商事|部署=営業部 第一課"_s;
    QTest::newRow("an escaped semicolon in the company")
        << "ORG:A\\;B;C\r\n"_ba << u"会社名=A;B|部署=C"_s;
    QTest::newRow("only empty units after the company")
        << "ORG:北浜商事;; ;\r\n"_ba << u"会社名=北浜商事"_s;
    // The group "item1." is dropped, and the case of the letters and the quotes around the type
    // make no difference. The country has a column of its own, not one for work.
    QTest::newRow("a grouped work address, names in small letters")
        << "item1.adr;type=\"work\":;;梅田2-2;大阪市北区;大阪府;530-0001;日本\r\n"_ba
        << u"郵便番号 (会社)=530-0001|都道府県 (会社)=大阪府|市区町村 (会社)=大阪市北区|番地 "
           u"(会社)=梅田2-2|国=日本"_s;
    // A line end followed by a space or tab is taken out, so "千代" and "田区" join into one word. The
    // second fold carries nothing but its tab and adds no text.
    QTest::newRow("a long line folded twice")
        << "ADR;TYPE=HOME:;千代田ハイツ101;千代田1-1;千代\r\n 田区;東京都;100-0001;\r\n\t\r\n"_ba
        << u"郵便番号 (自宅)=100-0001|都道府県 (自宅)=東京都|市区町村 (自宅)=千代田区|番地 "
           u"(自宅)=千代田1-1|建物名 (自宅)=千代田ハイツ101"_s;
    QTest::newRow("the name is N's, FN only without it")
        << "FN:山田 太郎\r\nN:山田;太郎;;;\r\nTITLE:部長\r\n"_ba << u"姓=山田|名=太郎|役職=部長"_s;
    // The last N counts even though it is empty: the names of the first one are gone, and FN fills
    // in.
    QTest::newRow("FN stands when the last N gives no name")
        << "N:山田;太郎;;;\r\nFN:山田 太郎\r\nN:;;;;\r\n"_ba << u"氏名=山田 太郎"_s;
    // Two steps in order: the =XX codes become bytes, and only then are the bytes read as
    // Shift_JIS, two for each character.
    QTest::newRow("FN in quoted-printable Shift_JIS")
        << "FN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63\r\n"_ba << u"氏名=山田"_s;
}

void BookRowsTest::cards()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, cells);
    const TableRows read = VCardRows("BEGIN:VCARD\r\nVERSION:3.0\r\n" + card +
                                     "END:VCARD\r\nBEGIN:VCARD\r\n"
                                     "FN:鈴木 次郎\r\nEND:VCARD\r\n");
    QVERIFY(!read.problem);
    // The header and two cards.
    QCOMPARE(read.size(), std::size_t(3));
    QCOMPARE(CardCells(read, 1), cells);
    // The next card starts from nothing.
    QCOMPARE(CardCells(read, 2), u"氏名=鈴木 次郎"_s);
    QCOMPARE(read.line(2), card.count('\n') + 4);
}

void BookRowsTest::lineEnds_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << "\r\n"_ba;
    QTest::newRow("LF") << "\n"_ba;
    QTest::newRow("CR") << "\r"_ba;
}

void BookRowsTest::lineEnds()
{
    // Lines longer and shorter than sixteen bytes, one folded, ended alike.
    QFETCH(QByteArray, lineEnd);
    // The postal code is cut by the fold, "100-" and "0001", so it comes out whole only if the
    // fold is recognised with each line end. TEL gives no column.
    const QByteArrayList lines{
        "BEGIN:VCARD", "N:山田;太郎;;;", "ADR;TYPE=HOME:;;千代田1-1;千代田区;東京都;100-",
        " 0001;",      "TEL:1",          "END:VCARD",
        "BEGIN:VCARD", "FN:佐藤",        "END:VCARD"};
    const TableRows read = VCardRows(lines.join(lineEnd) + lineEnd);
    QVERIFY(!read.problem);
    QCOMPARE(read.size(), std::size_t(3));
    QCOMPARE(CardCells(read, 1),
             u"姓=山田|名=太郎|郵便番号 (自宅)=100-0001|都道府県 (自宅)=東京都|市区町村 "
             u"(自宅)=千代田区|番地 (自宅)=千代田1-1"_s);
    QCOMPARE(read.line(1), 1);
    QCOMPARE(CardCells(read, 2), u"氏名=佐藤"_s);
    QCOMPARE(read.line(2), 7);
}

void BookRowsTest::cardsAsTheyCome_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<int>("choice"); // 0: none; 1: the names' roles; 2: other roles
    const auto fixture = [](const char *name) {
        QFile file(QStringLiteral(EMBLARO_FIXTURES "/data/tables/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read fixture");
        return file.readAll();
    };
    const std::pair<const char *, QByteArray> books[] = {
        {"2.1", fixture("phone21.vcf")},
        {"3.0", fixture("contacts30.vcf")},
        {"4.0", fixture("contacts40.vcf")},
        {"fewer cards than the rows the header is looked for in", ManyCards(4)},
        {"more cards than those rows", ManyCards(40)},
        {"a card of no text", "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n" + ManyCards(12)},
        {"no card", "BEGIN:VCARD\r\nEND:VCARD\r\n"_ba},
    };
    for (const auto &[name, bytes] : books) {
        // Each book is read with all three choices and room for 1000 entries, then once more with
        // a limit of one, where both ways of reading must treat the cards beyond it alike.
        for (const int choice : {0, 1, 2})
            QTest::addRow("%s, choice %d", name, choice) << bytes << 1000 << choice;
        QTest::addRow("%s, one entry fewer than it has", name) << bytes << 1 << 0;
    }
}

void BookRowsTest::cardsAsTheyCome()
{
    // The cards made into entries as they are read: the book made of all the rows at once.
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxEntries);
    QFETCH(int, choice);
    int asked = 0;
    // Both reads share this callback and its counter. With choice 0 an empty ColumnsFor is passed
    // instead, and the counter stays 0.
    const ColumnsFor columns = [&](const TableHeader &header) {
        ++asked;
        if (choice == 1)
            return std::optional(header.roles);
        // The full name for the name, the home street for the first line of the address.
        std::vector<ColumnField> fields(std::size_t(header.cells.size()), ColumnField::Unused);
        // Positions in the header of the card rows, counted from 0. The header needs at least
        // eleven columns for the second one to be in range.
        fields[3] = ColumnField::Name;
        fields[10] = ColumnField::Address1;
        return std::optional(RolesOfChoice(header.cells, fields));
    };
    std::optional<TableHeader> streamedHeader;
    std::optional<TableHeader> wholeHeader;
    const TableRead streamed = ReadVCardBook(bytes, choice ? columns : ColumnsFor(),
                                             std::size_t(maxEntries), streamedHeader);
    // Kept before the second read adds to the counter, so the two reads' calls can be told apart
    // at the end.
    const int streamedAsked = asked;
    // The reference: all rows are made first and then handed to the table reader, with the same
    // columns and limit.
    const TableRead whole = ReadTableRows(VCardRows(bytes), choice ? columns : ColumnsFor(),
                                          std::size_t(maxEntries), wholeHeader);
    QCOMPARE(Described(streamed), Described(whole));
    QCOMPARE(streamedHeader.has_value(), wholeHeader.has_value());
    // Both are known to be set or unset alike by now, so testing one is enough before using
    // either.
    if (streamedHeader) {
        QCOMPARE(streamedHeader->cells, wholeHeader->cells);
        QVERIFY(streamedHeader->roles == wholeHeader->roles);
    }
    // The total less the first read's calls is the second read's share: one call each gives 1 and
    // 2 - 1.
    QCOMPARE(streamedAsked, asked - streamedAsked);
}

void BookRowsTest::unclosedCardChoosesNoColumns()
{
    // A refused file asks for no columns: the choice is made for a book that opens.
    int asked = 0;
    const ColumnsFor columns = [&](const TableHeader &header) {
        ++asked;
        return std::optional(header.roles);
    };
    std::optional<TableHeader> header;
    // Thirty complete cards come before the open one, so there is plenty to choose columns from
    // before the end of the file shows it must be refused.
    const TableRead read =
        ReadVCardBook(ManyCards(30) + "BEGIN:VCARD\r\nFN:山田\r\n", columns, 1000, header);
    QVERIFY(read.entries.refused);
    // The complete cards are not kept either: a refused book has no entries.
    QVERIFY(read.entries.records.empty());
    QCOMPARE(read.problems.size(), std::size_t(1));
    QCOMPARE(read.problems[0].kind, TableProblemKind::UnclosedCard);
    QCOMPARE(read.problems[0].line, ManyCards(30).count('\n') + 1);
    QCOMPARE(asked, 0);
    QVERIFY(!header);
}

// The tests need no application object. As the class is declared in a .cpp file, its moc output
// has to be included here, after the class.
QTEST_APPLESS_MAIN(BookRowsTest)
#include "tst_bookrows.moc"

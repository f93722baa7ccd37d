// Books with a header row, as other programs and spreadsheets write them: the column names
// recognised, the entries and their marks read from one small file per layout, each bad input
// told, and the same result whatever pieces the file is read in.
#include "data/addressfile.h"
#include "data/csvmessages.h"
#include "data/tablecolumns.h"
#include "data/tablereader.h"
#include "platform/files/ansi.h"

#include <QFile>
#include <QTest>
#include <cerrno>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// EMBLARO_FIXTURES has to be a macro that expands to a string literal, because it is pasted onto
// the literal beside it while compiling. The fixture folder is thus fixed in the test program,
// whatever folder it is started from.
QString TablePath(const QString &name)
{
    return QStringLiteral(EMBLARO_FIXTURES "/data/tables/") + name;
}

// QVERIFY and QCOMPARE leave the function with a bare return, so they cannot stand in one that
// returns a value. A fixture that cannot be opened therefore ends the whole run with qFatal. Data
// functions call this too, before the test they feed has begun.
QByteArray FixtureBytes(const QString &name)
{
    QFile file(TablePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture");
    return file.readAll();
}

// The seven fields, then the table fields, then the joint names, then the mark.
QString Describe(const AddressRecord &r)
{
    // One string stands for a whole record, so a failed comparison shows the entry in full. For
    // example "|東京都千代田区|ビル||||#||#山田//#-" has an empty postal code, two address lines, no company,
    // department, title or name, no name parts or honorific, one joint name with only a family
    // name, and no mark. Nothing is escaped, so expected texts are clearest when their values hold
    // no | or #.
    const TableFields &t = TableFieldsOf(r);
    QStringList joints;
    for (const JointName &j : t.JointNames)
        joints << j.Family + u'/' + j.Given + u'/' + j.Honorific;
    return QStringList{r.PostalCode, r.Address1, r.Address2, r.Company,
                       r.Department, r.Title,    r.Name}
               .join(u'|') +
           u'#' + t.FamilyName + u'|' + t.GivenName + u'|' + t.Honorific + u'#' +
           joints.join(u';') + u'#' + (t.DoNotPrint ? u"marked"_s : u"-"_s);
}

// Feeds bytes in memory to the reader through the same interface a file would use. It keeps a view
// and owns nothing, so the byte array given to it must outlive the source; the callers here hold
// theirs in a local or a parameter for the whole read.
class BufferSource : public BookSource
{
public:
    explicit BufferSource(QByteArrayView bytes) : bytes_(bytes) {}
    qint64 read(char *buffer, qint64 size) override
    {
        // The last piece may be short, and the end is told by 0. With 10 bytes asked for 7 at a
        // time, the calls return 7, 3 and then 0, and at_ stays at 10. memcpy is skipped when
        // nothing is left, since an empty view may have a null data pointer.
        const qint64 got = std::min<qint64>(size, bytes_.size() - at_);
        if (got > 0)
            std::memcpy(buffer, bytes_.data() + at_, std::size_t(got));
        at_ += got;
        return got;
    }
    // Going back to the start means only resetting at_, as the bytes are still in memory, so this
    // cannot fail. After it, read gives the same bytes again from the first.
    bool rewind() override
    {
        at_ = 0;
        return true;
    }

private:
    QByteArrayView bytes_;
    qint64 at_ = 0;
};

// Text in code page 932, with raw bytes where the text holds {hex}.
QByteArray Cp932(const QString &text)
{
    QByteArray bytes;
    qsizetype at = 0;
    // Each round converts the text up to the next { and then appends the bytes written in the
    // braces. For 東{817f}京 the first round adds the two bytes of 東 and then 81 7F, and the second
    // adds 京 and leaves at the break, as no { is left. A text that ends with } ends the loop by
    // its condition instead.
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        const qsizetype upTo = open < 0 ? text.size() : open;
        // The result is taken with value() and no error path, so the text outside braces must
        // consist of characters that can be converted. Bytes that no valid text gives have to be
        // written as hex in braces.
        bytes += UnicodeToAnsi(QStringView(text).sliced(at, upTo - at)).value();
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open);
        // The digits are read in pairs: {817f} gives two bytes, {00} one NUL, and {82} a lead byte
        // with nothing after it. Every { in a test text needs its }, since the next start is set
        // from the place where the } was found.
        bytes += QByteArray::fromHex(text.sliced(open + 1, close - open - 1).toLatin1());
        at = close + 1;
    }
    return bytes;
}

// The book read in pieces of each size the tests use: the whole file at once, and pieces so
// small that every row lies over several of them.
std::vector<AddressFileRead> ReadInPieces(const QByteArray &bytes)
{
    std::vector<AddressFileRead> reads;
    // 1 << 20 is 1048576 bytes, enough to take a small fixture in one read. Pieces of 1 byte part
    // the two bytes of a character and the CR from its LF; 2 and 7 put the cuts elsewhere, and 7,
    // being odd, falls now before and now inside a two-byte character.
    for (qint64 chunk : {qint64(1) << 20, qint64(1), qint64(2), qint64(7)}) {
        // A new source for each size starts at byte 0, so no read depends on where the one before
        // it stopped. The limits passed are the same each time and only chunk differs, so a
        // difference between the results comes from the pieces alone.
        BufferSource source(bytes);
        reads.push_back(
            ReadAddressSource(source, MaxAddressFileBytes, MaxAddressBookEntries, chunk));
    }
    return reads;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first,
// to fill its rows. The four slots without such a partner, from chosenColumns to
// sevenValueFileUntouched, run once. The class has no fields, so tests share nothing and their
// order does not matter. A new test must be declared among the private slots, or it is not run.
class TableBookTest : public QObject
{
    Q_OBJECT
private slots:
    void columnNames_data();
    void columnNames();
    void sections_data();
    void sections();
    void marks_data();
    void marks();
    void markColumns_data();
    void markColumns();
    void jointCells_data();
    void jointCells();
    void nameHonorific_data();
    void nameHonorific();
    void postalCodes_data();
    void postalCodes();
    void headerRows_data();
    void headerRows();
    void fixtures_data();
    void fixtures();
    void formats_data();
    void formats();
    void refusedFormats_data();
    void refusedFormats();
    void samePiecesAnyWay_data();
    void samePiecesAnyWay();
    void chosenColumns();
    void duplicateChosenAway();
    void choiceKeepsFinerRoles();
    void sevenValueFileUntouched();
    void refusedRows_data();
    void refusedRows();
    void rowsAsWritten_data();
    void rowsAsWritten();
    void longCells_data();
    void longCells();
};

void TableBookTest::columnNames_data()
{
    // The names and types given to addColumn must match the QFETCH lines of the test exactly, as
    // they are looked up by name at run time. Enum values are stored as int, which QCOMPARE can
    // print when a row fails.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("joint");
    // joint defaults to 0 and is still compared, so a column that is not a joint name must also
    // come back with joint 0.
    const auto row = [](const char *tag, const QString &name, ColumnField field, int joint = 0) {
        QTest::newRow(tag) << name << int(field) << joint;
    };
    row("plain", u"郵便番号"_s, ColumnField::PostalCode);
    row("full-width digit", u"住所１"_s, ColumnField::Address1);
    row("half-width digit", u"住所1"_s, ColumnField::Address1);
    row("full-width brackets", u"郵便番号（自宅欄）"_s, ColumnField::PostalCode);
    row("spaces around", u"　氏名 "_s, ColumnField::Name);
    row("latin case", u"address 1 - postal code"_s, ColumnField::PostalCode);
    row("full-width latin", u"Ｎａｍｅ"_s, ColumnField::Name);
    row("half-width katakana unknown", u"ﾌﾘｶﾞﾅ"_s, ColumnField::Unused);
    row("phone unknown", u"電話"_s, ColumnField::Unused);
    // The joint index counts from zero: 連名3 gives 3 - 1 = 2 and 連名5 gives 4. Five joint names are
    // the most a record takes, so 連名6 below is expected to be an unused column, not index 5.
    row("kit joint family", u"連名3(姓)"_s, ColumnField::JointFamily, 2);
    row("kit joint whole", u"連名5"_s, ColumnField::JointWhole, 4);
    row("card joint family", u"連姓2"_s, ColumnField::JointFamily, 1);
    row("card joint honorific", u"敬称(連名４)"_s, ColumnField::JointHonorific, 3);
    row("joint cell", u"連名"_s, ColumnField::JointNames);
    row("sixth joint unknown", u"連名6"_s, ColumnField::Unused);
    row("2024 last name", u"Last Name"_s, ColumnField::FamilyName);
    row("old organisation", u"Organization 1 - Department"_s, ColumnField::Department);
    row("remarks", u"備考"_s, ColumnField::Remark);
    row("kit street", u"自宅住所(番地等)"_s, ColumnField::Street);
    row("card postal code", u"自宅 7桁〒"_s, ColumnField::PostalCode);
    row("kit joint of the home section", u"連名2(姓:自宅欄)"_s, ColumnField::JointFamily, 1);
    row("kit joint whole", u"連名3(姓名:会社欄)"_s, ColumnField::JointWhole, 2);
    row("kit company postal code", u"郵便番号(会社欄)"_s, ColumnField::PostalCode);
    row("maker's suffix", u"役職名_カラリオ"_s, ColumnField::Title);
    row("mail program section", u"都道府県 (自宅)"_s, ColumnField::Prefecture);
    row("mail program English", u"Home Street"_s, ColumnField::Street);
    row("numbered address type", u"Address 2 - Type"_s, ColumnField::AddressType);
    row("numbered address whole", u"Address 1 - Formatted"_s, ColumnField::AddressWhole);
    row("destination", u"印刷住所（自宅/会社）"_s, ColumnField::Destination);
    // In this numbering the first person is the addressee, so 敬称1 is the entry's own honorific and
    // the joint names start at number 2. 姓6 is then the fifth joint name, with index 6 - 2 = 4,
    // although 連名6 is unknown.
    row("print service's sixth name", u"姓6"_s, ColumnField::JointFamily, 4);
    row("print service's own name", u"敬称1"_s, ColumnField::Honorific);
    row("joint honorific after the number", u"連名2敬称"_s, ColumnField::JointHonorific, 1);
    row("mourning", u"喪中"_s, ColumnField::Mourning);
    row("numbered memo", u"メモ5"_s, ColumnField::Remark);
    row("print flag", u"印刷フラグ"_s, ColumnField::Mark);
    // A section in brackets does not make an unknown name known: the column stays unused as if 電話
    // stood alone.
    row("unknown with a section", u"電話 (自宅)"_s, ColumnField::Unused);
}

void TableBookTest::sections_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("section");
    const auto row = [](const char *tag, const QString &name, AddressSection section) {
        QTest::newRow(tag) << name << int(section);
    };
    // A name that says nothing of a section counts as Home, so a book with a single set of address
    // columns has them all in one section.
    row("plain", u"住所1"_s, AddressSection::Home);
    row("kit home", u"自宅住所(番地等)"_s, AddressSection::Home);
    row("kit company", u"会社住所(番地等)"_s, AddressSection::Company);
    row("kit company joint", u"連名1(敬称:会社欄)"_s, AddressSection::Company);
    row("kit company postal code", u"郵便番号（会社欄）"_s, AddressSection::Company);
    row("mail program", u"郵便番号 (会社)"_s, AddressSection::Company);
    row("English business", u"Business City"_s, AddressSection::Company);
    row("other", u"その他住所1"_s, AddressSection::Other);
    // Numbered addresses have no enumerator each: the section is Numbered plus an offset, and
    // number 2 is expected at offset 1. The cast therefore gives a value past Numbered itself,
    // which code that switches over sections has to allow for.
    row("second numbered", u"Address 2 - Street"_s,
        AddressSection(int(AddressSection::Numbered) + 1));
    // The company's name belongs to the entry and not to one of its addresses, so its bracketed
    // section is disregarded. Home is also the value a column has when it has no section.
    row("company name has none", u"会社名(会社欄)"_s, AddressSection::Home);
}

void TableBookTest::sections()
{
    QFETCH(QString, name);
    QFETCH(int, section);
    QCOMPARE(int(RoleOfColumn(name).section), section);
}

// Checks what a column holds and which joint name it belongs to. The section that RoleOfColumn
// returns with them is left to the sections test.
void TableBookTest::columnNames()
{
    QFETCH(QString, name);
    QFETCH(int, field);
    QFETCH(int, joint);
    const ColumnRole role = RoleOfColumn(name);
    QCOMPARE(int(role.field), field);
    QCOMPARE(int(role.joint), joint);
}

// The value alone is judged here, as under a column that asks whether to print: a no, a zero, a
// cross or a word such as 喪中 marks the entry, while a circle, a one or an empty cell does not. The
// spaces around 送付済, the full-width zero and the capitals of NO must make no difference.
void TableBookTest::marks_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("marked");
    QTest::newRow("mourning") << u"喪中"_s << true;
    QTest::newRow("sent") << u" 送付済 "_s << true;
    QTest::newRow("cross") << u"×"_s << true;
    QTest::newRow("heavy cross") << u"✕"_s << true;
    QTest::newRow("full-width zero") << u"０"_s << true;
    QTest::newRow("upper NO") << u"NO"_s << true;
    QTest::newRow("False") << u"False"_s << true;
    QTest::newRow("circle") << u"○"_s << false;
    QTest::newRow("one") << u"1"_s << false;
    QTest::newRow("empty") << QString() << false;
    // The whole value has to be a mark: 喪中 inside a longer sentence does not count here. Finding
    // the word inside a text belongs to remark columns, which the markColumns test covers.
    QTest::newRow("remark with the word") << u"喪中のため欠礼"_s << false;
    QTest::newRow("not to print") << u"しない"_s << true;
    QTest::newRow("to print") << u"する"_s << false;
}

// The same value can mean opposite things, so the column decides how it is read. Under 喪中 a circle
// marks the entry and 0 or × does not; under 印刷フラグ it is 0 that marks and 1 that does not. Running
// the whole way through RoleOfColumn and TableRecordOf shows that the sense of the column reaches
// the cell.
void TableBookTest::markColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("marked");
    const auto row = [](const char *tag, const QString &column, const QString &value, bool marked) {
        QTest::newRow(tag) << column << value << marked;
    };
    row("mourning circle", u"喪中"_s, u"○"_s, true);
    // A mourning column need not hold a yes: a year such as 2026 marks the entry as well. The rows
    // below give what leaves it unmarked: a zero, a cross, a no and an empty cell.
    row("mourning year", u"欠礼"_s, u"2026"_s, true);
    row("mourning zero", u"喪中"_s, u"0"_s, false);
    row("mourning cross", u"喪中"_s, u"×"_s, false);
    row("mourning no", u"欠礼"_s, u"いいえ"_s, false);
    row("mourning empty", u"喪中"_s, QString(), false);
    // In a remark or memo the word is looked for inside the text, so 喪中（父） and 今年は欠礼 both mark the
    // entry, while a remark without either word leaves it alone.
    row("remark speaks of it", u"備考"_s, u"喪中（父）"_s, true);
    row("memo speaks of it", u"メモ2"_s, u"今年は欠礼"_s, true);
    row("remark of another thing", u"備考"_s, u"年賀状ありがとう"_s, false);
    row("print, not", u"印刷"_s, u"しない"_s, true);
    row("send, not needed", u"送付"_s, u"不要"_s, true);
    row("print or not", u"印刷する/しない"_s, u"しない"_s, true);
    row("print flag zero", u"印刷フラグ"_s, u"0"_s, true);
    row("print flag false", u"印刷フラグ"_s, u"false"_s, true);
    row("print flag one", u"印刷フラグ"_s, u"1"_s, false);
    row("print, yes", u"印刷"_s, u"する"_s, false);
}

void TableBookTest::markColumns()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, marked);
    // The column under test stands third beside a name and an address, as in a real header. The
    // roles are made in the order of the header, and cell i is read by role i, so the cells passed
    // below must keep the same order.
    const QStringList header{u"氏名"_s, u"住所"_s, column};
    std::vector<ColumnRole> roles;
    for (const QString &cell : header)
        roles.push_back(RoleOfColumn(cell));
    bool overflow = false;
    const AddressRecord record =
        TableRecordOf(QStringList{u"山田 太郎"_s, u"東京都1-1"_s, value}, roles, overflow);
    QCOMPARE(TableFieldsOf(record).DoNotPrint, marked);
}

// Expected joint names are written given/honorific, so a name without an honorific ends in a bare
// slash: 美香/;翔/ is two names with none.
void TableBookTest::jointCells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("honorifics"); // the 連名敬称 cell
    QTest::addColumn<QString>("joints");     // given/honorific of each, ;-separated
    QTest::newRow("ideographic comma") << u"美香、翔"_s << QString() << u"美香/;翔/"_s;
    QTest::newRow("full-width comma") << u"美香，翔"_s << QString() << u"美香/;翔/"_s;
    QTest::newRow("comma") << u"和也,蒼"_s << QString() << u"和也/;蒼/"_s;
    QTest::newRow("slash") << u"修/咲"_s << QString() << u"修/;咲/"_s;
    QTest::newRow("full-width slash") << u"修／咲"_s << QString() << u"修/;咲/"_s;
    QTest::newRow("semicolon") << u"修;咲"_s << QString() << u"修/;咲/"_s;
    // CR LF must count as one separator. Taken as two, it would leave an empty name between 修 and
    // 咲; the row expects three names from the three lines.
    QTest::newRow("line ends") << u"修\r\n咲\n蒼"_s << QString() << u"修/;咲/;蒼/"_s;
    QTest::newRow("middle dot") << u"修・咲"_s << QString() << u"修/;咲/"_s;
    QTest::newRow("honorifics at the ends")
        << u"優子様、健太くん"_s << QString() << u"優子/様;健太/くん"_s;
    // The honorific is taken off the end of each name with or without a space before it: 一 殿 gives
    // the name 一 with 殿, and 三ちゃん gives 三 with ちゃん.
    QTest::newRow("each honorific") << u"一 殿・二先生・三ちゃん・四さん"_s << QString()
                                    << u"一/殿;二/先生;三/ちゃん;四/さん"_s;
    // Taking the honorific off here would leave a name with no text, so the cell is kept whole as
    // the name 様 and has no honorific.
    QTest::newRow("an honorific alone is a name") << u"様"_s << QString() << u"様/"_s;
    // A single value in 連名敬称 goes to all the joint names, and several go to them in order: 様/くん
    // gives 様 to 美香 and くん to 翔. An honorific written on a name itself comes first, so in the last
    // row 美香 keeps ちゃん and only 翔 takes 様 from the column.
    QTest::newRow("one honorific for all") << u"美香/翔"_s << u"様"_s << u"美香/様;翔/様"_s;
    QTest::newRow("honorifics in order") << u"美香/翔"_s << u"様/くん"_s << u"美香/様;翔/くん"_s;
    QTest::newRow("own honorific first") << u"美香ちゃん/翔"_s << u"様"_s << u"美香/ちゃん;翔/様"_s;
}

void TableBookTest::jointCells()
{
    QFETCH(QString, cell);
    QFETCH(QString, honorifics);
    QFETCH(QString, joints);
    std::vector<ColumnRole> roles;
    for (const QString &name : {u"氏名"_s, u"住所"_s, u"連名"_s, u"連名敬称"_s})
        roles.push_back(RoleOfColumn(name));
    bool overflow = false;
    const AddressRecord record = TableRecordOf(
        QStringList{u"山田 太郎"_s, u"東京都1-1"_s, cell, honorifics}, roles, overflow);
    QStringList described;
    for (const JointName &joint : TableFieldsOf(record).JointNames) {
        // The 連名 cell has no place for a family name, so Family has to stay empty and not be
        // filled from the addressee's 山田. As this is checked here, the expected strings can leave
        // the family name out.
        QVERIFY(joint.Family.isEmpty());
        described << joint.Given + u'/' + joint.Honorific;
    }
    QCOMPARE(described.join(u';'), joints);
}

void TableBookTest::nameHonorific_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("honorific");
    // Two layouts are needed because the honorific is found in different cells: at the end of the
    // whole name, or at the end of the given name. With parts, 太郎殿 must lose 殿 before the name is
    // joined, so that 山田 太郎 is the result and not 山田 太郎殿.
    const QStringList whole{u"氏名"_s, u"住所"_s, u"敬称"_s};
    const QStringList parts{u"姓"_s, u"名"_s, u"住所"_s, u"敬称"_s};
    QTest::newRow("whole name") << whole << QStringList{u"山田 太郎様"_s, u"東京"_s, QString()}
                                << u"山田 太郎"_s << u"様"_s;
    QTest::newRow("with a space") << whole << QStringList{u"山田 太郎 先生"_s, u"東京"_s, QString()}
                                  << u"山田 太郎"_s << u"先生"_s;
    QTest::newRow("given name") << parts
                                << QStringList{u"山田"_s, u"太郎殿"_s, u"東京"_s, QString()}
                                << u"山田 太郎"_s << u"殿"_s;
    // With an honorific in its own column, the name is left exactly as written, 様 included. The
    // ending is taken off only when the 敬称 cell is empty, as in the rows above.
    QTest::newRow("the column's honorific stands")
        << whole << QStringList{u"山田 太郎様"_s, u"東京"_s, u"殿"_s} << u"山田 太郎様"_s
        << u"殿"_s;
    QTest::newRow("no honorific") << whole << QStringList{u"山田 太郎"_s, u"東京"_s, QString()}
                                  << u"山田 太郎"_s << QString();
}

void TableBookTest::nameHonorific()
{
    // A name that ends in an honorific has it as its own, so none is added after it.
    QFETCH(QStringList, header);
    QFETCH(QStringList, cells);
    QFETCH(QString, name);
    QFETCH(QString, honorific);
    std::vector<ColumnRole> roles;
    for (const QString &cell : header)
        roles.push_back(RoleOfColumn(cell));
    bool overflow = false;
    const AddressRecord record = TableRecordOf(cells, roles, overflow);
    QCOMPARE(record.Name, name);
    QCOMPARE(TableFieldsOf(record).Honorific, honorific);
}

void TableBookTest::postalCodes_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("doubt");
    const int none = int(PostalDoubt::None);
    // Cleaning takes away what surrounds the code and does not put it into one form: 060-0806
    // keeps its hyphen, 0600806 gets none, and full-width digits stay full-width.
    QTest::newRow("as it should be") << u"060-0806"_s << u"060-0806"_s << none;
    QTest::newRow("spreadsheet formula") << u"=\"0600806\""_s << u"0600806"_s << none;
    QTest::newRow("full-width formula") << u"＝＂0600806＂"_s << u"0600806"_s << none;
    QTest::newRow("apostrophe") << u"'0600806"_s << u"0600806"_s << none;
    QTest::newRow("mark and space") << u"〒 060-0806"_s << u"060-0806"_s << none;
    QTest::newRow("space inside") << u"231 0023"_s << u"2310023"_s << none;
    QTest::newRow("ideographic space") << u"231　0023"_s << u"2310023"_s << none;
    QTest::newRow("full-width digits") << u"〒０６０－０８０６"_s << u"０６０－０８０６"_s << none;
    // A code kept as a number loses its leading zero, as 0600806 becomes 600806. The zero is not
    // put back, because the six digits might be a slip of another kind; they are kept as written
    // and the doubt is reported beside them.
    QTest::newRow("six digits") << u"600806"_s << u"600806"_s << int(PostalDoubt::SixDigits);
    // 9.80E+06 has only three digits of the code left, so the rest cannot be worked out. The
    // result is empty, not 9800000, which would look like a real code, and the doubt tells why.
    QTest::newRow("exponent") << u"9.80E+06"_s << QString() << int(PostalDoubt::Exponent);
    QTest::newRow("exponent, small e") << u"1.5e+06"_s << QString() << int(PostalDoubt::Exponent);
    QTest::newRow("empty") << QString() << QString() << none;
    QTest::newRow("words are kept") << u"不明"_s << u"不明"_s << none;
}

void TableBookTest::postalCodes()
{
    QFETCH(QString, cell);
    QFETCH(QString, code);
    QFETCH(int, doubt);
    // One unit more than the cell keeps the buffer from being empty, so data() points at real
    // storage for the empty cell too. The room is otherwise that of the cell, as cleaning only
    // takes characters away.
    std::vector<char16_t> out(std::size_t(cell.size()) + 1);
    // Starts at a value other than None on purpose: the rows that expect None pass only if
    // CleanPostalCode writes it, not if it leaves the variable untouched.
    PostalDoubt found = PostalDoubt::SixDigits;
    const qsizetype units = CleanPostalCode(cell, out.data(), found);
    QCOMPARE(QStringView(out.data(), units).toString(), code);
    QCOMPARE(int(found), doubt);
}

void TableBookTest::headerRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("rowsAbove");
    QTest::newRow("header first") << u"氏名,住所\r\n山田,東京\r\n"_s << true << 0;
    QTest::newRow("a title cell") << u"住所録\r\n氏名,住所\r\n山田,東京\r\n"_s << true << 1;
    // Three lines stand above the names here, yet rowsAbove is 2: it counts rows as the reader
    // sees them, so it must not be used as a line number.
    QTest::newRow("a title and commas")
        << u"住所録 2026,,,\r\n\r\n,,,\r\n氏名,住所,,\r\n山田,東京,,\r\n"_s << true << 2;
    // With nine rows above, the names are in the tenth row and are found. The next case puts them
    // in the eleventh, where they are no longer looked for, so the two rows together fix the limit
    // at ten.
    QTest::newRow("nine rows above")
        << u"表題\r\n"_s.repeated(9) + u"氏名,住所\r\n山田,東京\r\n"_s << true << 9;
    QTest::newRow("ten rows above: not looked for")
        << u"表題\r\n"_s.repeated(10) + u"氏名,住所\r\n山田,東京\r\n"_s << false << 0;
    // An entry of seven values holds more than a title: no header is looked for below it.
    QTest::newRow("seven values, then names")
        << u"100-0001,東京都,,,,,山田\r\n氏名,住所,,,,,\r\n"_s << false << 0;
    // Seven cells that all read as titles, above rows of another kind, are a header whose
    // columns are to be chosen; a first row of seven that reads as an entry stays one.
    QTest::newRow("seven unknown names")
        << u"あ,い,う,え,お,か,き\r\n1,2,3,4,5,6,7\r\n"_s << true << 0;
    QTest::newRow("seven titles above entries")
        << u"〒番号,ところ,たてもの,つとめ先,所属,肩書き,おなまえ\r\n"
           u"100-0001,東京都千代田区千代田1-1,,,,,山田 太郎\r\n"_s
        << true << 0;
    QTest::newRow("seven titles, digits only further down")
        << u"あ,い,う,え,お,か,き\r\nさ,し,す,せ,そ,た,ち\r\n,東京都港区芝公園4-2-8,,,,,森\r\n"_s
        << true << 0;
    QTest::newRow("seven titles alone") << u"あ,い,う,え,お,か,き\r\n"_s << true << 0;
    // The rows from here to the one without digits below are entries that could be taken for
    // titles: the postal code is empty or a word such as なし or 不明. Taking one for a header would
    // lose that entry and treat the book as a table, so each must stay a book of seven values,
    // whether or not the next row holds digits.
    QTest::newRow("seven values, no postal code")
        << u",東京都千代田区丸の内,,,,,山田 太郎\r\n530-0001,大阪府,,,,,鈴木 花子\r\n"_s << false
        << 0;
    QTest::newRow("seven values, every one filled, no digit")
        << u"なし,東京都千代田区丸の内一丁目,丸の内ビル,山田商事,営業部,部長,山田 太郎\r\n"
           u"530-0001,大阪府,,,,,鈴木 花子\r\n"_s
        << false << 0;
    QTest::newRow("seven values, a house number in kanji")
        << u"なし,千代田区丸の内一丁目,丸の内ビル,山田商事,営業部,部長,山田\r\n"
           u"530-0001,大阪府,,,,,鈴木\r\n"_s
        << false << 0;
    QTest::newRow("seven values, an address at length")
        << u"不明,千代田区丸の内の駅前通りを北へ入った角,丸の内ビル,山田商事,営業部,部長,山田\r\n"
           u"530-0001,大阪府,,,,,鈴木\r\n"_s
        << false << 0;
    QTest::newRow("seven short values, no digit below either")
        << u"不明,千代田区丸の内,丸の内ビル,山田商事,営業部,部長,山田\r\n"
           u"不明,大阪府,,,,,鈴木\r\n"_s
        << false << 0;
    QTest::newRow("three unknown names") << u"お名前,ご住所,メモ欄\r\n森,東京,\r\n"_s << true << 0;
    // One known name, here 氏名, is enough for a row of seven to be a header, though six of its
    // cells are unknown.
    QTest::newRow("one known name of seven")
        << u"氏名,ふりがな,〒番号,所在地,建物,勤め先,メール\r\n山田,やまだ,1,2,3,4,5\r\n"_s << true
        << 0;
    // Three unknown names without digits are a header in the case of お名前, but digits in the cells
    // make the row read as an entry.
    QTest::newRow("a first row with digits")
        << u"宛名1,宛名2,宛名3\r\n山田,東京,\r\n"_s << false << 0;
}

void TableBookTest::headerRows()
{
    QFETCH(QString, text);
    QFETCH(bool, table);
    QFETCH(int, rowsAbove);
    for (const AddressFileRead &read : ReadInPieces(Cp932(text))) {
        // Compared before the table is used: QCOMPARE leaves the test when they differ, so the row
        // count below is read only from a table that exists. For the rows that expect no table,
        // the rowsAbove column is only a filler.
        QCOMPARE(read.table.has_value(), table);
        if (table)
            QCOMPARE(read.table->rowsAbove, rowsAbove);
    }
}

// Asks IsDoNotPrintMark directly, with no column or record around it, so a failure here lies in
// the list of marks and not in how columns are read.
void TableBookTest::marks()
{
    QFETCH(QString, value);
    QFETCH(bool, marked);
    QCOMPARE(IsDoNotPrintMark(value), marked);
}

// Each row gives a file, whether it loads, whether the columns have to be chosen, the first two
// entries in the form of Describe, the second label and the words of the message. Files that do
// not load have empty entries, which the test does not compare.
void TableBookTest::fixtures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("needsColumns");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondLabel");
    QTest::addColumn<QString>("words"); // what the message holds, |-separated; empty: none

    QTest::newRow("postcard kit")
        << u"postcardkit.csv"_s << true << false
        << u"100-0001|東京都千代田区千代田1-1|千代田ハイツ101||||山田 太郎#山田|太郎|様#/花子/様;/一郎/くん#-"_s
        << u"530-0001|大阪府大阪市北区梅田2-2-2||北浜商事株式会社|営業部|部長|鈴木 次郎#鈴木|次郎|先生##marked"_s
        << u"  2 鈴木 次郎（印刷しない）"_s
        << u"「氏名(姓)(フリガナ)」「氏名(名)(フリガナ)」は宛名に使わない列"_s;
    // The postal codes are written without a hyphen and stay so. The joint name has its own family
    // name here, giving 佐藤/和子/様, where the postcard kit above leaves that part empty.
    QTest::newRow("card application")
        << u"cardapp.csv"_s << true << false
        << u"0600001|北海道札幌市中央区北一条西1-1|札幌ビル5F||||佐藤 一郎#佐藤|一郎|様#佐藤/和子/様#-"_s
        << u"9800001|宮城県仙台市青葉区中央3-3|||||高橋 三郎#高橋|三郎|殿##-"_s
        << u"  2 高橋 三郎"_s << u"「フリガナ」「電話」は宛名に使わない列"_s;
    QTest::newRow("contacts before 2024")
        << u"contacts_old.csv"_s << true << false
        << u"460-0001|愛知県名古屋市中区三の丸4-4||中部製作所|総務課|課長|伊藤 四郎#伊藤|四郎|##-"_s
        << u"810-0001|福岡県福岡市中央区天神5-5|天神タワー12F||||渡辺 五郎#渡辺|五郎|##-"_s
        << u"  2 渡辺 五郎"_s << u"「E-mail 1 - Value」は宛名に使わない列"_s;
    QTest::newRow("contacts since 2024")
        << u"contacts_2024.csv"_s << true << false
        << u"231-0001|神奈川県横浜市中区本町6-6|||||中村 六子#中村|六子|##-"_s
        << u"604-0001|京都府京都市中京区烏丸通7-7|烏丸ビル3階|西日本物産|経理部|主任|小林 七海#小林|七海|##-"_s
        << u"  2 小林 七海"_s << u"「Phonetic First Name」は宛名に使わない列"_s;
    // The address stands in one cell and comes out on two lines, the building on the second. The
    // name 木村, 九美 keeps its comma, and with no separate family and given names in the file both of
    // those fields stay empty.
    QTest::newRow("hand-made, whole address")
        << u"handmade.csv"_s << true << false
        << u"150-0001|東京都渋谷区神宮前8-8|神宮前コーポ8||||加藤 八郎#||様#/恵子/;/健太/;/美咲/#-"_s
        << u"060-0002|北海道札幌市中央区北二条西9-9|||||木村, 九美#||様#/一郎/;/二郎/#marked"_s
        << u"  2 木村, 九美（印刷しない）"_s << u"「メール」は宛名に使わない列"_s;
    QTest::newRow("hand-made, address in parts")
        << u"handmade_parts.csv"_s << true << false
        << u"900-0001|沖縄県那覇市泉崎10-10|泉崎荘10||||吉田 十和#吉田|十和|##-"_s
        << u"890-0001|鹿児島県鹿児島市山下町11-11||南国電機|開発部|係長|山口 十一#山口|十一|##marked"_s
        << u"  2 山口 十一（印刷しない）"_s << QString();

    // Both sections of the postcard kit: the first entry is sent home (no company), the second
    // has only the company's address, and takes the company's joint name.
    QTest::newRow("postcard kit, home and company")
        << u"kit_sections.csv"_s << true << false
        << u"100-0001|東京都千代田区千代田1-1|青木荘1||||青木 一郎#青木|一郎|様#青木/花子/様;/青木 翔/くん#-"_s
        << u"530-0001|大阪府大阪市北区梅田2-2|梅田タワー|井上工業|開発部|課長|井上 二郎#井上|二郎|#井上/次郎/様#-"_s
        << u"  2 井上 二郎"_s << u"「カテゴリ」「デザインキット住所ID」は宛名に使わない列"_s;
    QTest::newRow("card application, company columns")
        << u"colorio.csv"_s << true << false
        << u"0600001|北海道札幌市中央区北一条西1-1||上田商会|営業部|主任|上田 三郎#上田|三郎|様##-"_s
        << u"9800001|宮城県仙台市青葉区中央3-3|仙台ハイツ2||||江藤 四郎#江藤|四郎|殿##-"_s
        << u"  2 江藤 四郎"_s << QString();
    // The parts join in address order though the file writes the street first.
    QTest::newRow("mail program, English")
        << u"outlook_en.csv"_s << true << false
        << u"460-0008|愛知県名古屋市中区栄1-1|||||岡田 五郎#岡田|五郎|##-"_s
        << u"810-0001|福岡県福岡市中央区天神5-5||加藤建設|経理部|課長|加藤 六子#加藤|六子|##-"_s
        << u"  2 加藤 六子"_s << u"「E-mail Address」は宛名に使わない列"_s;
    QTest::newRow("mail program, Japanese")
        << u"outlook_ja.csv"_s << true << false
        << u"231-0005|神奈川県横浜市中区本町6-6|||||木下 七海#木下|七海|##-"_s
        << u"604-0001|京都府京都市中京区烏丸通7-7||久保織物|||久保 八郎#久保|八郎|##-"_s
        << u"  2 久保 八郎"_s << QString();
    // 宛先 names the address; joint names in one cell, split on / and line ends, with the
    // cell's honorific or their own; a remark of mourning marks the entry.
    QTest::newRow("card program with 宛先")
        << u"cards_a.csv"_s << true << false
        << u"105-0011|東京都港区芝公園1-1|芝ビル3F|小池商事|営業本部 第一課|部長|小池 九美#小池|九美|様#/美香/様;/翔/様#-"_s
        << u"900-0001|沖縄県那覇市泉崎10-10|泉崎荘10号||||佐野 十和#佐野|十和|#/優子/様;/健太/くん#marked"_s
        << u"  2 佐野 十和（印刷しない）"_s << u"「姓かな」「名かな」「姓名かな」「自宅電話」"_s;
    QTest::newRow("card program with numbered joint names")
        << u"cards_b.csv"_s << true << false
        << u"0600806|北海道札幌市中央区北六条西6-6|||||杉山 十一#||様#/恵子/様;/健太/くん#-"_s
        << u"2310023|神奈川県横浜市中区山下町2-2||田村印刷|制作部|主任|田村 十二#||様##-"_s
        << u"  2 田村 十二"_s << u"「フリガナ」「分類」は宛名に使わない列"_s;
    // The second postal code has six digits: it is kept as 600806 and the message names the entry,
    // so the book loads with a warning and is not refused.
    QTest::newRow("card program with 印刷住所")
        << u"cards_c.csv"_s << true << false
        << u"330-0063|埼玉県さいたま市浦和区高砂3-3||土屋製作所|品質部|課長|土屋 十三#||様##-"_s
        << u"600806|京都府京都市下京区1-1|||||中野 十四#||様#/中野 咲/様#marked"_s
        << u"  2 中野 十四（印刷しない）"_s << u"郵便番号が6桁の宛先が 1 件あります（2件目）"_s;
    // The second postal code was saved as 9.80E+06, so the entry begins with an empty field and
    // the message says which entry it is. The rest of that entry is read as usual, its mark
    // included.
    QTest::newRow("print service sheet")
        << u"print_service.csv"_s << true << false
        << u"0600806|北海道札幌市北区北八条西8-8|||||西田 十五#西田|十五|様#西田/美咲/様#-"_s
        << u"|宮城県仙台市青葉区本町1-1|本町ビル5F|野村銀行|融資部 第二課|部長|野村 十六#野村|十六|様##marked"_s
        << u"  2 野村 十六（印刷しない）"_s
        << u"「9.80E+06」のような数の形|1 件あります（2件目）|郵便番号は空欄|「グループ名」"_s;
    // The home address wherever it stands, its 〒 typed in the street taken into the boxes; an
    // address written only whole.
    QTest::newRow("contacts with address types")
        << u"contacts_types.csv"_s << true << false
        << u"150-0001|東京都渋谷区神宮前1-1|||||橋本 十七#橋本|十七|##-"_s
        << u"604-0001|京都府京都市中京区烏丸通7-7 烏丸ビル3階|||||原 十八#原|十八|##-"_s
        << u"  2 原 十八"_s << QString();
    // An entry with no address or no name is still read, and the message counts it. The third
    // entry, which has no name, is checked through the message alone, since only the first two
    // records are compared.
    QTest::newRow("title rows above the header")
        << u"title_rows.csv"_s << true << false
        << u"100-0001|東京都千代田区1-1|||||福田 十九#||##-"_s << u"||||||松本 二十#||##-"_s
        << u"  2 松本 二十"_s
        << u"初めの2行は見出しより上の行|住所のない宛先が 1 件あります（2件目）|"
           u"氏名のない宛先が 1 件あります（3件目）"_s;
    // Not loaded and needsColumns together mean that the file can still be opened once the user
    // has said which columns hold the name and the address.
    QTest::newRow("header of unknown names")
        << u"unknown_header.csv"_s << false << true << QString() << QString() << QString()
        << u"氏名と住所の列が分かりません"_s;

    // needsColumns is false here, unlike for unknown names: without a row below the header there
    // is nothing to read, whatever columns were chosen.
    QTest::newRow("header only") << u"header_only.csv"_s << false << false << QString() << QString()
                                 << QString()
                                 << u"「header_only.csv」|見出しの行しか|読み込みませんでした"_s;
    // Reading either 氏名 column would be a guess, so the book waits for a choice and the message
    // names both places, 1 and 4. duplicateChosenAway then opens this same file with each of them
    // in turn.
    QTest::newRow("two columns of one name")
        << u"duplicate_column.csv"_s << false << true << QString() << QString() << QString()
        << u"「duplicate_column.csv」|「氏名」が2つ|1列目と4列目|読み込みませんでした"_s;
    // The cells a short row lacks come out empty, so the first entry has a name and a postal code
    // but no address. Rows with the same trouble are told once, with the first line and the count:
    // 2行目など2件.
    QTest::newRow("rows shorter and longer")
        << u"row_lengths.csv"_s << true << false << u"100-0001||||||山田 太郎#||##-"_s
        << u"530-0001|大阪府大阪市北区2-2|||||鈴木 次郎#||##-"_s << u"  2 鈴木 次郎"_s
        << u"2行目など2件|項目が少ない|3行目|項目が多い|読み込みませんでした"_s;
    QTest::newRow("seven names unknown: columns to choose")
        << u"all_unknown.csv"_s << false << true << QString() << QString() << QString()
        << u"氏名と住所の列が分かりません"_s;
    // The sixth name is dropped and the message says so, while the entry itself is kept with the
    // first five. The second entry shows that the count starts afresh with each row.
    QTest::newRow("more than five joint names")
        << u"too_many_joints.csv"_s << true << false
        << u"|東京都千代田区1-1|||||山田 太郎#||#/一/;/二/;/三/;/四/;/五/#-"_s
        << u"|大阪府大阪市北区2-2|||||鈴木 次郎#||#/花子/;/春子/#-"_s << u"  2 鈴木 次郎"_s
        << u"2行目|連名が5名を超えて|初めの5名"_s;
    QTest::newRow("no name column") << u"no_name_column.csv"_s << false << true << QString()
                                    << QString() << QString() << u"氏名の列が分かりません"_s;
    QTest::newRow("no address column") << u"no_address_column.csv"_s << false << true << QString()
                                       << QString() << QString() << u"住所の列が分かりません"_s;
}

void TableBookTest::fixtures()
{
    QFETCH(QString, fixture);
    QFETCH(bool, loaded);
    QFETCH(bool, needsColumns);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, secondLabel);
    QFETCH(QString, words);

    // No way of choosing columns is passed, so a book whose columns are unclear comes back
    // unloaded with needsColumns set.
    const AddressBookRead book = ReadAddressBookFile(TablePath(fixture));
    QCOMPARE(book.loaded, loaded);
    QCOMPARE(book.needsColumns, needsColumns);
    if (words.isEmpty()) {
        QVERIFY2(book.message.isEmpty(), qPrintable(book.message));
    } else {
        // Each piece between the bars has to occur somewhere in the message, in whatever order, so
        // the wording around them can change without breaking the test.
        for (const QString &word : words.split(u'|'))
            QVERIFY2(book.message.contains(word), qPrintable(book.message));
    }
    // A book that did not load must bring no entries at all, not the part read before the trouble.
    // The test ends here because there is nothing to compare with the expected entries.
    if (!loaded) {
        QVERIFY(book.entries.records.empty());
        QVERIFY(book.entries.labels.isEmpty());
        return;
    }
    // Guards the indexing below, as a failed QVERIFY leaves the function. Files may hold more than
    // two entries, but only the first two are compared in full.
    QVERIFY(book.entries.records.size() >= 2);
    QCOMPARE(qsizetype(book.entries.records.size()), book.entries.labels.size());
    QCOMPARE(Describe(book.entries.records[0]), first);
    QCOMPARE(Describe(book.entries.records[1]), second);
    QCOMPARE(book.entries.labels[1], secondLabel);
}

void TableBookTest::formats_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("words"); // what the message holds, |-separated; empty: none
    // The same two entries are saved in several formats, so one expected text serves them all and
    // a difference points to the format's reader. The company's quotes in suzuki check that a
    // quoted value with quotes inside survives each text format.
    const QString yamada = u"100-0001|東京都千代田区千代田1-1|千代田ハイツ101||||山田 太郎#||##-"_s;
    const QString suzuki = u"530-0001|大阪府大阪市北区梅田2-2-2||\"北浜\"商事|||鈴木 次郎#||##-"_s;
    QTest::newRow("Unicode text") << u"unicode_text.txt"_s << yamada << suzuki << QString();
    QTest::newRow("tab-separated") << u"tabs.txt"_s << yamada << suzuki << QString();
    QTest::newRow("semicolon-separated") << u"semicolons.csv"_s << yamada << suzuki << QString();
    // Shift_JIS in quoted-printable over a soft line break; a work address alone.
    QTest::newRow("vCard 2.1")
        << u"phone21.vcf"_s
        << u"100-0001|東京都千代田区千代田1-1|千代田ハイツ101||||山田 太郎#山田|太郎|##-"_s
        << u"530-0001|大阪府大阪市北区梅田2-2||北浜商事|営業部|部長|鈴木 次郎#鈴木|次郎|##-"_s
        << QString();
    // Folded lines, escapes, a grouped work address beside the home one: sent home.
    QTest::newRow("vCard 3.0")
        << u"contacts30.vcf"_s
        << u"100-0001|東京都千代田区千代田1-1|千代田ハイツ, 101||||山田 太郎#山田|太郎|##-"_s
        << u"060-0001|北海道札幌市中央区北一条西1-1|||||佐藤 花子#||##-"_s << QString();
    QTest::newRow("vCard 4.0")
        << u"contacts40.vcf"_s
        << u"980-0001|宮城県仙台市青葉区中央3-3||東北物産||課長|高橋 三郎#高橋|三郎|##-"_s
        << u"460-0001|愛知県名古屋市中区三の丸4-4|||||伊藤 四郎#||##-"_s << QString();
    // A title row, a phonetic guide, a formula's text, a postal code kept as a number, an
    // inline string, an empty column between cells; the first sheet though the second is
    // listed first.
    QTest::newRow("xlsx")
        << u"book.xlsx"_s << yamada
        << u"600806|大阪府大阪市北区梅田2-2-2||北浜商事|||鈴木 次郎#||##-"_s
        << u"初めの1行は見出しより上|郵便番号が6桁の宛先が 1 件あります（2件目）"_s;
    // Repeated cells and rows, a space element, a span, a comment in a cell.
    QTest::newRow("ods") << u"book.ods"_s << yamada
                         << u"530-0001|大阪府大阪市北区梅田2-2-2||北浜商事|||鈴木 次郎#||##-"_s
                         << QString();
}

void TableBookTest::formats()
{
    QFETCH(QString, fixture);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, words);
    const QByteArray bytes = FixtureBytes(fixture);
    for (const AddressFileRead &read : ReadInPieces(bytes)) {
        // vCards and spreadsheets are expected to carry a table as well, as the text files do, so
        // the code after the read need not know which format the file had.
        QVERIFY(read.table.has_value());
        QStringList described;
        for (const AddressRecord &record : read.entries.records)
            described << Describe(record);
        QVERIFY(!read.entries.refused);
        // The whole list is compared, so an entry too many fails as surely as one missing. A title
        // row or a contact read twice would show here.
        QCOMPARE(described, (QStringList{first, second}));
        QCOMPARE(read.entries.labels.size(), 2);
        const QString message =
            BookProblemsMessage(fixture, read.entries.problems, read.tableProblems);
        if (words.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            for (const QString &word : words.split(u'|'))
                QVERIFY2(message.contains(word), qPrintable(message));
        }
    }
}

void TableBookTest::refusedFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words"); // what the message holds, |-separated
    // The fixtures are read while the rows are being made, because the cut-off cases are built
    // from whole, valid files and no broken copies are kept.
    const QByteArray xlsx = FixtureBytes(u"book.xlsx"_s);
    const QByteArray ods = FixtureBytes(u"book.ods"_s);
    QTest::newRow("xlsx cut off") << xlsx.first(xlsx.size() / 2)
                                  << u"途中で切れているか壊れている|読み込みませんでした"_s;
    // Both spreadsheet formats are ZIP files, whose list of contents stands at the end. Losing the
    // last 30 bytes leaves nearly all the data in place, and the file must still be refused as cut
    // off, not read in part.
    QTest::newRow("ods cut off") << ods.chopped(30)
                                 << u"途中で切れているか壊れている|読み込みませんでした"_s;
    // A row repeated a million times, a hundred cells each: refused before they are made.
    QTest::newRow("ods of too many cells")
        << FixtureBytes(u"many_cells.ods"_s) << u"中身が大きすぎる|読み込みませんでした"_s;
    QTest::newRow("vCard without END") << FixtureBytes(u"unclosed.vcf"_s)
                                       << u"6行目で始まる連絡先|END:VCARD で閉じられていません"_s;
    QTest::newRow("PDF") << FixtureBytes(u"not_a_book.pdf"_s)
                         << u"「x」は PDF ファイルのようです|「CSV（コンマ区切り）」の形式で保存"_s;
    // The length 12 is given because the literal holds NUL bytes: without it the array would end
    // at the first \0 and keep only the eight bytes before.
    QTest::newRow("old Excel") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
                               << u"古い形式の Excel（.xls）|読み込みませんでした"_s;
    // The blank line before the tag is part of the case: the page has to be recognised though its
    // first bytes are CR LF.
    QTest::newRow("web page") << "\r\n<!DOCTYPE html><html><body>住所録</body></html>"_ba
                              << u"Web ページ（HTML）のようです"_s;
    QTest::newRow("tab-separated, bad byte")
        << Cp932(u"氏名\t住所\r\n山田\t東{817f}京\r\n"_s) << u"2行目|Shift_JIS"_s;
}

void TableBookTest::refusedFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    for (const AddressFileRead &read : ReadInPieces(bytes)) {
        // A refused file gives no records, however much was read before the fault, and this must
        // hold for each size of piece. The book is called x in the messages, which is why one of
        // the expected texts quotes 「x」.
        QVERIFY(read.entries.refused);
        QVERIFY(read.entries.records.empty());
        const QString message =
            BookProblemsMessage(u"x"_s, read.entries.problems, read.tableProblems);
        for (const QString &word : words.split(u'|'))
            QVERIFY2(message.contains(word), qPrintable(message));
    }
}

void TableBookTest::samePiecesAnyWay_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char *name :
         {"postcardkit.csv", "cardapp.csv", "contacts_old.csv", "contacts_2024.csv", "handmade.csv",
          "handmade_parts.csv", "row_lengths.csv", "too_many_joints.csv", "kit_sections.csv",
          "cards_a.csv", "print_service.csv", "contacts_types.csv", "title_rows.csv"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TableBookTest::samePiecesAnyWay()
{
    QFETCH(QString, fixture);
    const QByteArray bytes = FixtureBytes(fixture);
    // Filled by the first round, which reads the file in one large piece, and compared with in the
    // rounds after it. The message is added to the list even when it is empty, so the list is
    // never empty after the first round and cannot be taken for unset again.
    QStringList whole;
    for (qint64 chunk : {qint64(1) << 20, qint64(1), qint64(2), qint64(7)}) {
        BufferSource source(bytes);
        const AddressFileRead read =
            ReadAddressSource(source, MaxAddressFileBytes, MaxAddressBookEntries, chunk);
        QVERIFY(read.table.has_value());
        QStringList described;
        for (const AddressRecord &record : read.entries.records)
            described << Describe(record);
        // Labels and messages are compared along with the entries, as line numbers and counts in
        // them could also go wrong where a row is parted between pieces.
        described << read.entries.labels;
        described << BookProblemsMessage(u"x"_s, read.entries.problems, read.tableProblems);
        if (whole.isEmpty())
            whole = described;
        else
            QCOMPARE(described, whole);
    }
}

void TableBookTest::chosenColumns()
{
    // お名前 is no name of the table: chosen as 氏名, the book opens with its marks.
    const ColumnsFor choose = [](const TableHeader &header) {
        // RolesOfChoice takes one field per header cell, in the order of the file. 備考 is chosen
        // here as Mark and not left as a remark, so its cell is judged by itself: 喪中 in the second
        // row marks that entry.
        return std::optional(
            RolesOfChoice(header.cells, {ColumnField::PostalCode, ColumnField::Address1,
                                         ColumnField::Name, ColumnField::Mark}));
    };
    const AddressBookRead book = ReadAddressBookFile(TablePath(u"no_name_column.csv"_s), choose);
    QVERIFY2(book.loaded, qPrintable(book.message));
    QCOMPARE(book.entries.records.size(), std::size_t(2));
    QCOMPARE(Describe(book.entries.records[0]),
             u"100-0001|東京都千代田区1-1|||||山田 太郎#||##-"_s);
    QCOMPARE(Describe(book.entries.records[1]),
             u"530-0001|大阪府大阪市北区2-2|||||鈴木 次郎#||##marked"_s);

    // Unchosen, the first entries are still there for the dialog to show.
    const AddressBookRead asked = ReadAddressBookFile(TablePath(u"no_name_column.csv"_s));
    QVERIFY(asked.needsColumns);
    QVERIFY(asked.table.has_value());
    QCOMPARE(asked.table->cells, (QStringList{u"郵便番号"_s, u"住所"_s, u"お名前"_s, u"備考"_s}));
    // The sample holds the cells as they stand in the file, in file order and before a role is
    // applied, so 喪中 is still text in it and お名前 is still shown under its own heading.
    QCOMPARE(asked.sample.size(), std::size_t(2));
    QCOMPARE(asked.sample[1],
             (QStringList{u"530-0001"_s, u"大阪府大阪市北区2-2"_s, u"鈴木 次郎"_s, u"喪中"_s}));
}

void TableBookTest::duplicateChosenAway()
{
    // Two columns named 氏名: the first rows are there for the dialog, and choosing either of
    // them for nothing reads the book by the other.
    const AddressBookRead asked = ReadAddressBookFile(TablePath(u"duplicate_column.csv"_s));
    QVERIFY(!asked.loaded);
    QVERIFY(asked.needsColumns);
    QCOMPARE(asked.sample.size(), std::size_t(2));
    QCOMPARE(asked.sample[0].last(), u"山田 花子"_s);
    // The positions count from zero, so 0 and 3 are the columns the message calls 1 and 4. With 0
    // set aside the name comes from the fourth column, 山田 花子; with 3 set aside it comes from the
    // first, 山田 太郎.
    for (const int unused : {0, 3}) {
        std::vector<ColumnField> choice{ColumnField::Name, ColumnField::PostalCode,
                                        ColumnField::Address1, ColumnField::Name};
        choice[std::size_t(unused)] = ColumnField::Unused;
        // The choice is captured by reference, which holds because the read below finishes within
        // the same round, while choice still exists.
        const ColumnsFor choose = [&](const TableHeader &header) {
            return std::optional(RolesOfChoice(header.cells, choice));
        };
        const AddressBookRead book =
            ReadAddressBookFile(TablePath(u"duplicate_column.csv"_s), choose);
        QVERIFY2(book.loaded, qPrintable(book.message));
        QCOMPARE(book.entries.records[0].Name, unused == 0 ? u"山田 花子"_s : u"山田 太郎"_s);
    }
}

void TableBookTest::choiceKeepsFinerRoles()
{
    const QStringList cells{u"自宅住所(市区町村)"_s, u"自宅住所(都道府県)"_s, u"連名2(姓)"_s,
                            u"メモ"_s};
    // The user picks from broad fields, but a column's own name may say more. A column chosen as
    // Address1 that is named as a city or a prefecture keeps that finer role, and 連名2(姓) chosen as
    // a joint name stays the family name of the second one, index 1. メモ is no part of an address,
    // so there the choice replaces its role.
    const std::vector<ColumnRole> roles =
        RolesOfChoice(cells, {ColumnField::Address1, ColumnField::Address1, ColumnField::JointNames,
                              ColumnField::Address2});
    QCOMPARE(int(roles[0].field), int(ColumnField::City));
    QCOMPARE(int(roles[1].field), int(ColumnField::Prefecture));
    QCOMPARE(int(roles[2].field), int(ColumnField::JointFamily));
    QCOMPARE(int(roles[2].joint), 1);
    QCOMPARE(int(roles[3].field), int(ColumnField::Address2));
    // Starts as true so that TableRecordOf has to clear it itself; a value left untouched would
    // fail the check below.
    bool overflow = true;
    // The finer roles matter for the order: the file has the city before the prefecture, yet the
    // address must come out as 東京都千代田区. With both columns as plain Address1, nothing would tell
    // which part goes first.
    const AddressRecord record = TableRecordOf(
        QStringList{u"千代田区"_s, u"東京都"_s, u"山田"_s, u"ビル"_s}, roles, overflow);
    QVERIFY(!overflow);
    QCOMPARE(Describe(record), u"|東京都千代田区|ビル||||#||#山田//#-"_s);
}

void TableBookTest::sevenValueFileUntouched()
{
    // A seven-value book whose first entry holds one name of the table is not a table book.
    const QByteArray bytes = "100-0001,住所,,,,,山田 太郎\r\n530-0001,大阪,,,,,鈴木\r\n"_ba;
    // The word 住所 stands where an address belongs, beside a postal code and a name, so it is data
    // and not a heading. The entry keeps 住所 as Address1, and Table stays unset, which is how a
    // record of a seven-value book differs from one of a table.
    BufferSource source(bytes);
    const AddressFileRead read = ReadAddressSource(source);
    QVERIFY(!read.table.has_value());
    QCOMPARE(read.entries.records.size(), std::size_t(2));
    QCOMPARE(read.entries.records[0].Address1, u"住所"_s);
    QVERIFY(!read.entries.records[0].Table);
    QCOMPARE(read.entries.labels[0], u"  1 山田 太郎"_s);
}

void TableBookTest::refusedRows_data()
{
    QTest::addColumn<QString>("rows"); // after the header 氏名,住所,フリガナ on line 1
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");
    const int bad = int(CsvProblemKind::NotCodePage932);
    const int nul = int(CsvProblemKind::NulByte);
    const QString sample = u"山田 太郎,東京都1-1,ヤマダ\r\n"_s.repeated(3);
    QTest::newRow("a taken cell, after the sample")
        << sample + u"鈴木,大阪{817f}府,スズキ\r\n"_s << bad << 5;
    // フリガナ is not used for an entry, yet its bytes are checked all the same. The next case does so
    // for a cell past the last column of the header.
    QTest::newRow("a cell no field takes") << sample + u"鈴木,大阪府,ス{817f}\r\n"_s << bad << 5;
    QTest::newRow("a cell beyond the header")
        << sample + u"鈴木,大阪府,スズキ,{817f}\r\n"_s << bad << 5;
    QTest::newRow("in the sample") << u"山田,東京都,ヤマダ\r\n山{817f},東京都,\r\n"_s << bad << 3;
    // 82 is the first byte of a two-byte character, and the comma after it cannot be the second.
    // The comma must not be swallowed into the character, nor the lone byte let through; the case
    // below does the same with the CR at the end of a line.
    QTest::newRow("a lead byte cut off by the comma")
        << sample + u"鈴木{82},大阪府,スズキ\r\n"_s << bad << 5;
    QTest::newRow("a lead byte cut off by the line end")
        << sample + u"鈴木,大阪府,スズキ{82}\r\n佐藤,福岡県,サトウ\r\n"_s << bad << 5;
    QTest::newRow("NUL in a taken cell") << sample + u"鈴木,大阪{00}府,スズキ\r\n"_s << nul << 5;
    QTest::newRow("NUL in a cell no field takes")
        << sample + u"鈴木,大阪府,ス{00}ズキ\r\n"_s << nul << 5;
    // With two faults in one row, the one in the earlier cell is told, whatever its kind. The case
    // below swaps the two kinds, so that a fixed preference for either would fail.
    QTest::newRow("the first cell's fault is told: a bad byte")
        << sample + u"鈴{817f}木,大阪府,ス{00}\r\n"_s << bad << 5;
    QTest::newRow("the first cell's fault is told: NUL")
        << sample + u"鈴{00}木,大阪府,ス{817f}\r\n"_s << nul << 5;
    QTest::newRow("in quotes, on the value's second line")
        << sample + u"\"鈴木\r\n次{817f}郎\",大阪府,スズキ\r\n"_s << bad << 6;
    QTest::newRow("after a value in quotes over two lines")
        << sample + u"\"鈴木\r\n次郎\",大阪府,スズキ\r\n佐藤,福{817f}岡県,\r\n"_s << bad << 7;
    QTest::newRow("after blank lines and lone CRs")
        << sample + u"\r\n\r\n鈴木,大阪府,\r佐藤,福岡県,\r伊{817f}藤,愛知県,\r\n"_s << bad << 9;
    // The file stops inside the row, so the last cell is ended by the end of the data and not by a
    // comma or line end, and it still has to be checked.
    QTest::newRow("in the last row, without a line end")
        << sample + u"鈴木,大阪府,スズキ\r\n佐藤,福岡{817f}"_s << bad << 6;
}

void TableBookTest::refusedRows()
{
    // A fault anywhere in a row refuses the file, named on the line where it stands, whether
    // the row is read where it stands or over several pieces.
    QFETCH(QString, rows);
    QFETCH(int, kind);
    QFETCH(int, line);
    const QByteArray bytes = Cp932(u"氏名,住所,フリガナ\r\n"_s + rows);
    for (const AddressFileRead &read : ReadInPieces(bytes)) {
        QVERIFY(read.table.has_value());
        QVERIFY(read.entries.refused);
        QVERIFY(read.entries.records.empty());
        // Reading stops with one problem: later faults are not gathered, so the message always
        // speaks of the first.
        QCOMPARE(read.entries.problems.size(), std::size_t(1));
        QCOMPARE(int(read.entries.problems[0].kind), kind);
        QCOMPARE(read.entries.problems[0].line, qsizetype(line));
    }
}

namespace {

// The header and the three rows the column dialog shows, which are always read value by value:
// the rows after them are those the reader may take a whole line at a time.
const QString RowsHeader =
    u"氏名(姓),氏名(名),フリガナ,自宅住所(都道府県),自宅住所(番地等),連名1,備考\r\n"_s
    u"伊藤,一,イトウ,愛知県,1-1,,\r\n伊藤,二,イトウ,愛知県,2-2,,\r\n伊藤,三,イトウ,愛知県,3-3,,\r\n"_s;
// What the three rows of RowsHeader become: family and given name joined with a space, prefecture
// and street joined without one, and フリガナ left out. A change to those rows needs the same change
// here, as the test puts these in front of the entries it expects.
const QStringList RowsHeaderEntries{u"|愛知県1-1|||||伊藤 一#伊藤|一|##-"_s,
                                    u"|愛知県2-2|||||伊藤 二#伊藤|二|##-"_s,
                                    u"|愛知県3-3|||||伊藤 三#伊藤|三|##-"_s};

} // namespace

void TableBookTest::rowsAsWritten_data()
{
    QTest::addColumn<QString>("rows");         // after the header and the dialog's rows
    QTest::addColumn<QStringList>("entries");  // Describe of each entry after those
    QTest::addColumn<QStringList>("problems"); // kind, first line, count of each problem told

    QTest::newRow("plain rows, CR LF")
        << u"山田,太郎,ヤマダ,東京都,千代田1-1,花子,\r\n鈴木,次郎,,大阪府,北区2-2,,喪中\r\n"_s
        << QStringList{u"|東京都千代田1-1|||||山田 太郎#山田|太郎|#/花子/#-"_s,
                       u"|大阪府北区2-2|||||鈴木 次郎#鈴木|次郎|##marked"_s}
        << QStringList();
    // One file mixes all three line ends, and its last row has none, so the end of the data must
    // close that row as well.
    QTest::newRow("LF and lone CR")
        << u"山田,太郎,,東京都,1-1,,\n鈴木,次郎,,大阪府,2-2,,\r佐藤,三郎,,福岡県,3-3,,"_s
        << QStringList{u"|東京都1-1|||||山田 太郎#山田|太郎|##-"_s,
                       u"|大阪府2-2|||||鈴木 次郎#鈴木|次郎|##-"_s,
                       u"|福岡県3-3|||||佐藤 三郎#佐藤|三郎|##-"_s}
        << QStringList();
    // A quote opens a quoted value only at the value's start, so the one in 次"郎 is kept as text.
    // Inside quotes the comma and line break belong to the value, and a doubled quote gives one.
    // The first row has eight cells for seven columns, but the eighth is empty, so no problem is
    // told.
    QTest::newRow("quotes at a value's start, and inside one")
        << u"\"山田\",太郎,,東京都,\"1-1,\r\n\"\"A\"\"棟\",,,\r\n鈴木,次\"郎,,大阪府,2-2,,\r\n"_s
        << QStringList{u"|東京都1-1,\r\n\"A\"棟|||||山田 太郎#山田|太郎|##-"_s,
                       u"|大阪府2-2|||||鈴木 次\"郎#鈴木|次\"郎|##-"_s}
        << QStringList();
    // Lines that are blank or hold only commas make no entry and no problem, even ,,, which has
    // fewer cells than the header. The entries on both sides must still be numbered one after the
    // other.
    QTest::newRow("rows of commas and blank lines between entries")
        << u"\r\n,,,,,,\r\n山田,太郎,,東京都,1-1,,\r\n\r\n,,,\r\n鈴木,次郎,,大阪府,2-2,,\r\n"_s
        << QStringList{u"|東京都1-1|||||山田 太郎#山田|太郎|##-"_s,
                       u"|大阪府2-2|||||鈴木 次郎#鈴木|次郎|##-"_s}
        << QStringList();
    QTest::newRow("short and long rows among whole lines")
        << u"山田,太郎,,東京都,1-1,,\r\n鈴木,次郎\r\n佐藤,三郎,,福岡県,3-3,,,余り\r\n"_s
           u"渡辺,四郎,,京都府,4-4,,,,\r\n"_s
        << QStringList{u"|東京都1-1|||||山田 太郎#山田|太郎|##-"_s,
                       u"||||||鈴木 次郎#鈴木|次郎|##-"_s,
                       u"|福岡県3-3|||||佐藤 三郎#佐藤|三郎|##-"_s,
                       u"|京都府4-4|||||渡辺 四郎#渡辺|四郎|##-"_s}
        << QStringList{QString::number(int(TableProblemKind::ShortRow)) + u" 6 1"_s,
                       QString::number(int(TableProblemKind::NoAddress)) + u" 6 1"_s,
                       QString::number(int(TableProblemKind::LongRow)) + u" 7 1"_s};
    // The space before 太郎 is an ideographic one and has to go like the plain ones. Left in, it
    // would stand beside the space put between the two parts of the name.
    QTest::newRow("spaces around the parts of a name")
        << u" 山田 ,　太郎,,東京都,1-1, 花子 ,\r\n"_s
        << QStringList{u"|東京都1-1|||||山田 太郎#山田|太郎|#/花子/#-"_s} << QStringList();
    // Half-width katakana, which take one byte each in code page 932, and the symbols must come
    // back as they were written, without being turned into other forms of the same character.
    QTest::newRow("half-width katakana and symbols")
        << u"ﾔﾏﾀﾞ,ﾀﾛｳ,,東京都,1-1 ① Ⅱ ～ ＡＢ,,\r\n"_s
        << QStringList{u"|東京都1-1 ① Ⅱ ～ ＡＢ|||||ﾔﾏﾀﾞ ﾀﾛｳ#ﾔﾏﾀﾞ|ﾀﾛｳ|##-"_s} << QStringList();
    // 3000 characters make 6000 bytes in code page 932. The street is expected whole with no
    // problem told, so the line has to outgrow the reader's room for a row without being cut, and
    // the plain row after it must still be read properly.
    const QString longStreet(3000, u'住');
    QTest::newRow("a line longer than the room of a row")
        << u"山田,太郎,,東京都,"_s + longStreet + u",,\r\n鈴木,次郎,,大阪府,2-2,,\r\n"_s
        << QStringList{u"|東京都"_s + longStreet + u"|||||山田 太郎#山田|太郎|##-"_s,
                       u"|大阪府2-2|||||鈴木 次郎#鈴木|次郎|##-"_s}
        << QStringList();
}

void TableBookTest::rowsAsWritten()
{
    // Each row is one entry, read the same whether the reader takes its line at once or value
    // by value over pieces.
    QFETCH(QString, rows);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    // フリガナ holds text in every row and gives nothing: it is named last, once.
    problems << QString::number(int(TableProblemKind::UnusedColumns)) + u" 1 1"_s;
    for (const AddressFileRead &read : ReadInPieces(Cp932(RowsHeader + rows))) {
        QVERIFY(read.table.has_value());
        QVERIFY(!read.entries.refused);
        QStringList described;
        for (const AddressRecord &record : read.entries.records)
            described << Describe(record);
        // The rows shown in the dialog are entries like the others, so they come first in the
        // list. A reader that lost them or gave them twice would fail here.
        QCOMPARE(described, RowsHeaderEntries + entries);
        QCOMPARE(read.entries.labels.size(), described.size());
        // Labels count from 1, with the number set to the right in three places, so the first
        // begins with two spaces, 1, a space and the name. Only the beginning is compared, because
        // a marked entry has more text after its name.
        for (qsizetype i = 0; i < read.entries.labels.size(); ++i)
            QVERIFY(read.entries.labels[i].startsWith(QString::number(i + 1).rightJustified(3) +
                                                      u' ' +
                                                      read.entries.records[std::size_t(i)].Name));
        QVERIFY(read.entries.problems.empty());
        QStringList told;
        // Kind, line and count are compared as a list, so the order in which the problems are told
        // is part of the result, as is the absence of others.
        for (const TableProblem &problem : read.tableProblems)
            told << QString::number(int(problem.kind)) + u' ' + QString::number(problem.line) +
                        u' ' + QString::number(problem.count);
        QCOMPARE(told, problems);
    }
}

void TableBookTest::longCells_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");    // the first entry's name as kept
    QTest::addColumn<QString>("joints");  // its joint names' given names, /-separated
    QTest::addColumn<QList<int>>("told"); // the kinds of problem told, in their order
    const int cut = int(TableProblemKind::LongCell);
    const int joints = int(TableProblemKind::TooManyJointNames);
    const int beyond = int(TableProblemKind::LongRow);
    // The limit counts UTF-16 units and not bytes: 山 takes three bytes in UTF-8 and two in code
    // page 932, yet the same number of characters must be kept from both. The name is three times
    // the limit, so the cut falls well inside it.
    const QString kept(MaxCellUnits, u'山');
    const QString longName = QString(3 * MaxCellUnits, u'山');
    const QString rows = u"氏名,住所\r\n"_s + longName + u",東京都\r\n"_s;
    QTest::newRow("UTF-8") << rows.toUtf8() << kept << QString() << QList<int>{cut};
    QTest::newRow("code page 932") << Cp932(rows) << kept << QString() << QList<int>{cut};
    // Past the rows the column dialog shows, a line of code page 932 is read at once once the
    // row's room is large enough for it (the long address makes it so): cut the same way.
    const QString body = u"氏名,住所\r\n"_s + u"佐藤,"_s + QString(6 * MaxCellUnits, u'住') +
                         u"\r\n"_s + u"鈴木,大阪府\r\n"_s.repeated(3) +
                         QString(MaxCellUnits + 9, u'山') + u",東京都\r\n"_s;
    // Two cells are too long here, the address in the first row and the name in the last, but the
    // kind is expected once: cells cut short are gathered into one problem. The name passes the
    // limit by only 9 units, which a check that was too generous would miss.
    QTest::newRow("code page 932, a line read at once")
        << Cp932(body) << kept << QString() << QList<int>{cut};
    // A pair of surrogates across the cut is left out whole.
    QTest::newRow("a pair of surrogates at the cut")
        << (u"氏名,住所\r\n"_s + QString(MaxCellUnits - 1, u'a') + u"𠮷"_s.repeated(8) +
            u",東京都\r\n"_s)
               .toUtf8()
        << QString(MaxCellUnits - 1, u'a') << QString() << QList<int>{cut};
    // Joint names in one cell: cut first, and then the first five of what is kept.
    QTest::newRow("a cell of joint names")
        << (u"氏名,住所,連名\r\n山田 太郎,東京都,\""_s + u"花子、"_s.repeated(4 * MaxCellUnits) +
            u"\"\r\n"_s)
               .toUtf8()
        << u"山田 太郎"_s << u"花子/花子/花子/花子/花子"_s << QList<int>{cut, joints};
    // Cells past the header are not kept, however many: the entry is read, the user told.
    QTest::newRow("many cells past the header")
        << (u"氏名,住所\r\n山田,東京都"_s + u",x"_s.repeated(100000) + u"\r\n"_s).toUtf8()
        << u"山田"_s << QString() << QList<int>{beyond};
    // UTF-16 and tabs between the cells, as spreadsheets save text.
    const QString tabs = u"氏名\t住所\r\n"_s + longName + u"\t東京都\r\n"_s;
    // The same long name after another separator: the cut must not depend on how the cells are
    // parted.
    QTest::newRow("tabs") << tabs.toUtf8() << kept << QString() << QList<int>{cut};
    // FF FE says that the low byte of each unit comes first. The units are then copied as they lie
    // in memory, so this row needs a machine of that byte order, and the size is doubled because
    // each unit is two bytes.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE") +
                                   QByteArray(reinterpret_cast<const char *>(tabs.utf16()),
                                              tabs.size() * 2)
                            << kept << QString() << QList<int>{cut};
    QTest::newRow("a long name in a vCard")
        << (u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:"_s + longName +
            u"\r\nADR:;;1-1;千代田区;東京都;100-0001;\r\nEND:VCARD\r\n"_s)
               .toUtf8()
        << kept << QString() << QList<int>{cut};
}

// The cut must give a usable entry and a message, not a refusal. Labels get MaxCellUnits + 16
// because they add to the name: a number in three places and a space make 4 units and （印刷しない）
// makes 7, which fits within the 16.
void TableBookTest::longCells()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, joints);
    QFETCH(QList<int>, told);
    for (const AddressFileRead &read : ReadInPieces(bytes)) {
        QVERIFY(read.table.has_value());
        QVERIFY(!read.entries.refused);
        QVERIFY(!read.entries.records.empty());
        // The last entry is the one compared, because in the case of a line read at once the long
        // name stands in the last row. The other cases have a single entry, so there it is also
        // the first.
        const AddressRecord &last = read.entries.records.back();
        QCOMPARE(last.Name, name);
        QStringList given;
        for (const JointName &joint : TableFieldsOf(last).JointNames)
            given << joint.Given;
        QCOMPARE(given.join(u'/'), joints);
        // No kept text is longer than a cell may be: the labels neither.
        for (const QString &label : read.entries.labels)
            QVERIFY(label.size() <= MaxCellUnits + 16);
        // Unused columns and missing addresses are left out of the comparison, since they come
        // from how the test rows are built and not from the length of their cells. The kinds that
        // remain must match in number and order.
        QList<int> kinds;
        for (const TableProblem &problem : read.tableProblems)
            if (problem.kind != TableProblemKind::UnusedColumns &&
                problem.kind != TableProblemKind::NoAddress)
                kinds << int(problem.kind);
        QCOMPARE(kinds, told);
        const QString message =
            BookProblemsMessage(u"book"_s, read.entries.problems, read.tableProblems);
        // The message has to say how many characters were kept, with the number taken from
        // MaxCellUnits, so a change of the limit changes the text the test looks for. Only the
        // first 300 characters are printed on failure, as a message could be long.
        if (told.contains(int(TableProblemKind::LongCell)))
            QVERIFY2(message.contains(u"初めの"_s + QString::number(MaxCellUnits) + u"文字だけ"_s),
                     qPrintable(message.left(300)));
    }
}

// Makes a main function with a QCoreApplication, so the tests run without a display. The .moc file
// is included after it because the Q_OBJECT class is defined in this source file: the generated
// code needs to see the whole class first.
QTEST_GUILESS_MAIN(TableBookTest)
#include "tst_tablebook.moc"

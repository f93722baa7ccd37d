// The record of cards sent and received: the year a card is for, how entries find their
// history again, and the file that keeps it.
#include "data/addressfile.h"
#include "data/sentrecord.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

AddressRecord Entry(const QString &name, const QString &postal, const QString &address,
                    const QStringList &joints = {})
{
    AddressRecord entry;
    entry.Name = name;
    entry.PostalCode = postal;
    entry.Address1 = address;
    if (!joints.isEmpty()) {
        auto table = std::make_shared<TableFields>();
        for (const QString &joint : joints)
            table->JointNames.push_back({QString(), joint, QString()});
        entry.Table = table;
    }
    return entry;
}

const CardSent Card{QDate(2026, 11, 20), 0.5f, CardSide::Addressee};

// Which entry (by name and address) each entry of `after` got its history from, as the names
// of the marks' entries in `before`: the mark of entry n of `before` is a received card in
// year 2000 + n.
QStringList Carried(const std::vector<AddressRecord> &before,
                    const std::vector<AddressRecord> &after, const QString &folder)
{
    SentRecord first = SentRecord::Open(folder + u"/book.csv"_s, before, folder);
    for (std::int32_t n = 1; n <= first.EntryCount(); ++n)
        first.SetReceived(n, 2000 + n, true);
    QString problem;
    if (!first.Save(problem))
        return {u"save failed: "_s + problem};
    const SentRecord second = SentRecord::Open(folder + u"/book.csv"_s, after, folder);
    QStringList carried;
    for (std::int32_t n = 1; n <= second.EntryCount(); ++n) {
        QString from = u"-"_s;
        for (std::int32_t k = 1; k <= std::int32_t(before.size()); ++k)
            if (second.MarksOf(n, 2000 + k).received)
                from = from == u"-"_s ? QString::number(k) : from + u'+' + QString::number(k);
        carried << from;
    }
    return carried;
}

// The ten entries the tests of a moved book move.
std::vector<AddressRecord> TenEntries()
{
    std::vector<AddressRecord> book;
    for (int k = 0; k < 10; ++k)
        book.push_back(Entry(u"名前%1"_s.arg(k), u"100-000%1"_s.arg(k), u"住所"_s));
    return book;
}

} // namespace

class SentRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cardYear_data();
    void cardYear();
    void matching_data();
    void matching();
    void identityFoldsEveryCharacter();
    void largeBookMatchesInParts();
    void marksSurviveAReopen();
    void movedBookFindsItsRecord();
    void copiedBookStartsAfresh();
    void searchDecidesByTheStart_data();
    void searchDecidesByTheStart();
    void recordWithoutDigestsIsFound();
    void damagedFileIsPutAside();
    void failedSyncKeepsTheFormerRecord_data();
    void failedSyncKeepsTheFormerRecord();
    void killedSaveLeavesOldOrNew();
    void bookHistory_data();
    void bookHistory();
    void bookHistoryStartsTheRecord();
    void writtenAsJson_data();
    void writtenAsJson();

private:
    // A book file of the test's own (what it holds is not read), and where records go.
    QString MakeBook(const QString &name);
    // A book file `name` whose record is saved with a card of 2027 for entries first…last;
    // the record's file, or nothing when it could not be made.
    QString SaveMarked(const QString &name, const std::vector<AddressRecord> &book,
                       std::int32_t first, std::int32_t last);
    QString Records() const { return dir_->filePath(u"records"_s); }
    std::unique_ptr<QTemporaryDir> dir_;
};

QString SentRecordTest::MakeBook(const QString &name)
{
    const QString path = dir_->filePath(name);
    return WriteFile(path, "x") ? path : QString();
}

QString SentRecordTest::SaveMarked(const QString &name, const std::vector<AddressRecord> &book,
                                   std::int32_t first, std::int32_t last)
{
    const QString path = MakeBook(name);
    if (path.isEmpty())
        return {};
    SentRecord record = SentRecord::Open(path, book, Records());
    for (std::int32_t n = first; n <= last; ++n)
        record.AddSent(n, 2027, Card);
    QString problem;
    return record.Save(problem) ? record.FilePath() : QString();
}

void SentRecordTest::init()
{
    qunsetenv("EMBLARO_TEST_FAIL_SYNC");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void SentRecordTest::cardYear_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("year");
    QTest::newRow("1 January") << QDate(2027, 1, 1) << 2027;
    QTest::newRow("30 September") << QDate(2026, 9, 30) << 2026;
    QTest::newRow("1 October") << QDate(2026, 10, 1) << 2027;
    QTest::newRow("31 December") << QDate(2026, 12, 31) << 2027;
    QTest::newRow("31 December 9998") << QDate(9998, 12, 31) << 9999;
}

void SentRecordTest::cardYear()
{
    QFETCH(QDate, day);
    QFETCH(int, year);
    QCOMPARE(CardYear(day), year);
}

void SentRecordTest::matching_data()
{
    QTest::addColumn<std::vector<AddressRecord>>("before");
    QTest::addColumn<std::vector<AddressRecord>>("after");
    QTest::addColumn<QStringList>("carried"); // per entry of after: the entry of before, or -

    const AddressRecord a = Entry(u"山田 太郎"_s, u"100-0001"_s, u"東京都千代田区1-1"_s);
    const AddressRecord b = Entry(u"佐藤 花子"_s, u"530-0001"_s, u"大阪府大阪市北区2-2"_s);
    const AddressRecord c = Entry(u"鈴木 一郎"_s, u"460-0001"_s, u"愛知県名古屋市3-3"_s);
    QTest::newRow("re-sorted") << std::vector{a, b, c} << std::vector{c, a, b}
                               << QStringList{u"3"_s, u"1"_s, u"2"_s};
    QTest::newRow("new row in the middle")
        << std::vector{a, b} << std::vector{a, c, b} << QStringList{u"1"_s, u"-"_s, u"2"_s};
    QTest::newRow("moved house") << std::vector{a, b}
                                 << std::vector{Entry(u"山田 太郎"_s, u"060-0001"_s,
                                                      u"北海道札幌市5-5"_s),
                                                b}
                                 << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("written in full width, other spaces")
        << std::vector{a} << std::vector{Entry(u"山田　太郎"_s, u"１００－０００１"_s, u"x"_s)}
        << QStringList{u"1"_s};
    QTest::newRow("a removed entry gives nothing to the others")
        << std::vector{a, b, c} << std::vector{a, c} << QStringList{u"1"_s, u"3"_s};

    // One family, two cards: told apart by the joint names, in any order.
    const AddressRecord family1 =
        Entry(u"田中 誠"_s, u"100-0002"_s, u"東京都1"_s, {u"洋子"_s, u"健"_s});
    const AddressRecord family2 = Entry(u"田中 誠"_s, u"100-0002"_s, u"東京都1"_s);
    QTest::newRow("joint names tell apart")
        << std::vector{family1, family2}
        << std::vector{family2,
                       Entry(u"田中 誠"_s, u"100-0002"_s, u"東京都1"_s, {u"健"_s, u"洋子"_s})}
        << QStringList{u"2"_s, u"1"_s};

    // Two of one name: the postal code, then the address tell them apart.
    const AddressRecord tokyo = Entry(u"高橋 学"_s, u"100-0003"_s, u"東京都9"_s);
    const AddressRecord osaka = Entry(u"高橋 学"_s, u"530-0003"_s, u"大阪府9"_s);
    QTest::newRow("namesakes, re-sorted")
        << std::vector{tokyo, osaka} << std::vector{osaka, tokyo} << QStringList{u"2"_s, u"1"_s};
    QTest::newRow("namesakes, one moved within its postal code")
        << std::vector{tokyo, osaka}
        << std::vector{osaka, Entry(u"高橋 学"_s, u"100-0003"_s, u"東京都10"_s)}
        << QStringList{u"2"_s, u"1"_s};
    QTest::newRow("namesakes, one moved away")
        << std::vector{tokyo, osaka}
        << std::vector{Entry(u"高橋 学"_s, u"060-0003"_s, u"北海道9"_s), osaka}
        << QStringList{u"1"_s, u"2"_s};
    // Both moved: nothing tells which is which, so neither is given the other's cards.
    QTest::newRow("namesakes, both moved")
        << std::vector{tokyo, osaka}
        << std::vector{Entry(u"高橋 学"_s, u"060-0003"_s, u"北海道9"_s),
                       Entry(u"高橋 学"_s, u"900-0003"_s, u"沖縄県9"_s)}
        << QStringList{u"-"_s, u"-"_s};
    // A name with a company and no person's name is known by the company.
    AddressRecord firm = Entry(QString(), u"100-0004"_s, u"東京都4"_s);
    firm.Company = u"株式会社見本"_s;
    AddressRecord firmMoved = firm;
    firmMoved.Address1 = u"東京都44"_s;
    QTest::newRow("a company without a name")
        << std::vector{firm, a} << std::vector{a, firmMoved} << QStringList{u"2"_s, u"1"_s};
}

void SentRecordTest::matching()
{
    QFETCH(std::vector<AddressRecord>, before);
    QFETCH(std::vector<AddressRecord>, after);
    QFETCH(QStringList, carried);
    QCOMPARE(Carried(before, after, dir_->path()), carried);
}

void SentRecordTest::identityFoldsEveryCharacter()
{
    // Each character of the basic plane, alone and between spaces of both widths, is keyed as
    // its compatibility form, case folded, without spaces.
    const auto folded = [](const QString &text) {
        QString key = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
        key.removeIf([](QChar c) { return c.isSpace(); });
        return key + u'\x1f';
    };
    for (char32_t u = 0x20; u <= 0xffff; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QString alone{QChar(char16_t(u))};
        for (const QString &name : {alone, u" "_s + alone + u"　山田 "_s}) {
            const QString key = IdentityKey(PersonIdentity{name, {}, {}, {}});
            if (key != folded(name))
                QFAIL(qPrintable(u"U+%1: %2"_s.arg(quint32(u), 4, 16, QChar(u'0')).arg(key)));
        }
    }
    // Marks that combine with the character before them, and forms that are only folded.
    for (const QString &name :
         {u"か\u3099"_s, u"ｶﾞｸ"_s, u"ﾊﾟﾝ山田"_s, u"ＹＡＭＡＤＡ"_s, u"Yamada Taro"_s, u"e\u0301"_s,
          u"㈱山田"_s, u"髙橋"_s, u"ﾔﾏﾀﾞ\u3000ﾀﾛｳ"_s})
        QCOMPARE(IdentityKey(PersonIdentity{name, {}, {}, {}}), folded(name));
}

void SentRecordTest::largeBookMatchesInParts()
{
    // A book large enough to be matched on several threads: the marks land on the same persons
    // after a reopen of the book re-sorted, and on no one else.
    constexpr std::int32_t Entries = 60000;
    std::vector<AddressRecord> book;
    for (std::int32_t n = 1; n <= Entries; ++n)
        book.push_back(Entry(u"宛先 %1"_s.arg(n), u"100-%1"_s.arg(n % 10000, 4, 10, QChar(u'0')),
                             u"東京都千代田区%1"_s.arg(n)));
    const QString bookPath = MakeBook(u"large.csv"_s);
    SentRecord record = SentRecord::Open(bookPath, book, Records());
    QCOMPARE(record.EntryCount(), Entries);
    const std::vector<std::int32_t> marked{1, 19999, 20001, 40000, 45001, Entries};
    for (const std::int32_t n : marked)
        record.SetReceived(n, 2026, true);
    QString problem;
    QVERIFY2(record.Save(problem), qPrintable(problem));

    std::reverse(book.begin(), book.end());
    const SentRecord reopened = SentRecord::Open(bookPath, book, Records());
    std::vector<std::int32_t> expected;
    for (auto n = marked.rbegin(); n != marked.rend(); ++n)
        expected.push_back(Entries + 1 - *n);
    QCOMPARE(EntriesWhere(reopened, 2026, [](const YearMarks &marks) { return marks.received; }),
             expected);
    for (const std::int32_t n : expected)
        QCOMPARE(reopened.Record().persons[std::size_t(reopened.PersonOf(n))].identity.name,
                 book[std::size_t(n - 1)].Name);
}

void SentRecordTest::marksSurviveAReopen()
{
    const std::vector book{Entry(u"山田 太郎"_s, u"100-0001"_s, u"東京都1"_s),
                           Entry(u"佐藤 花子"_s, u"530-0001"_s, u"大阪府2"_s)};
    const QString bookPath = dir_->filePath(u"book.csv"_s);
    QVERIFY(WriteFile(bookPath, "x"));
    SentRecord record = SentRecord::Open(bookPath, book, dir_->path());
    QVERIFY(record.Notice().isEmpty());
    record.AddSent(2, 2027, Card);
    record.SetMourning(1, 2027, true);
    record.SetReceived(2, 2026, true);
    QString problem;
    QVERIFY2(record.Save(problem), qPrintable(problem));

    const SentRecord again = SentRecord::Open(bookPath, {book[1], book[0]}, dir_->path());
    QCOMPARE(again.MarksOf(1, 2027).sent, std::vector{Card});
    QVERIFY(again.MarksOf(1, 2026).received);
    QVERIFY(!again.MarksOf(1, 2027).received);
    QVERIFY(again.MarksOf(2, 2027).mourning);
    QVERIFY(again.MarksOf(2, 2027).sent.empty());
    QVERIFY(again.MarksOf(2, 2026).Empty());
    QCOMPARE(EntriesWhere(again, 2027, NotSent), std::vector<std::int32_t>{2});
    QCOMPARE(EntriesWhere(again, 2026, ReceivedNotSent), std::vector<std::int32_t>{1});
}

void SentRecordTest::movedBookFindsItsRecord()
{
    std::vector<AddressRecord> book = TenEntries();
    const QString records = Records();
    const QString oldPath = MakeBook(u"old.csv"_s);
    QVERIFY(!oldPath.isEmpty());
    SentRecord record = SentRecord::Open(oldPath, book, records);
    record.AddSent(4, 2027, Card);
    QString problem;
    QVERIFY2(record.Save(problem), qPrintable(problem));

    // Moved, one entry added on the way.
    QVERIFY(QDir().mkpath(dir_->filePath(u"elsewhere"_s)));
    const QString newPath = dir_->filePath(u"elsewhere/renamed.csv"_s);
    QVERIFY(QFile::rename(oldPath, newPath));
    book.insert(book.begin(), Entry(u"新しい人"_s, u"100-0100"_s, u"住所"_s));
    SentRecord moved = SentRecord::Open(newPath, book, records);
    QCOMPARE(moved.MarksOf(5, 2027).sent, std::vector{Card});
    QCOMPARE(moved.FilePath(), record.FilePath());
    QVERIFY2(moved.Save(problem), qPrintable(problem));
    // Found again from its new place the next time, and still one file for the book.
    const SentRecord reopened = SentRecord::Open(newPath, book, records);
    QCOMPARE(reopened.MarksOf(5, 2027).sent, std::vector{Card});
    QCOMPARE(reopened.Record().bookPath, QFileInfo(newPath).canonicalFilePath());
    QCOMPARE(QDir(records).entryList(QDir::Files).size(), 1);
}

void SentRecordTest::copiedBookStartsAfresh()
{
    const std::vector book{Entry(u"山田 太郎"_s, u"100-0001"_s, u"東京都1"_s)};
    const QString records = Records();
    const QString original = MakeBook(u"a.csv"_s);
    QVERIFY(!original.isEmpty());
    SentRecord record = SentRecord::Open(original, book, records);
    record.AddSent(1, 2027, Card);
    QString problem;
    QVERIFY(record.Save(problem));
    // The original still stands: the copy is another book, with no cards of its own.
    const QString copy = dir_->filePath(u"b.csv"_s);
    QVERIFY(QFile::copy(original, copy));
    const SentRecord ofCopy = SentRecord::Open(copy, book, records);
    QVERIFY(ofCopy.MarksOf(1, 2027).Empty());
    QVERIFY(ofCopy.FilePath() != record.FilePath());
}

void SentRecordTest::searchDecidesByTheStart_data()
{
    // Another record beside the moved book's, under a name read first. In it, %GONE% is a
    // book no longer there, %HERE% one still in place, %OURS% the digests of the moved book's
    // entries, %OTHERS% those of other people, %PERSONS% the moved book's entries as persons
    // marked received in 2001.
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<bool>("otherFound");
    const QByteArray start = R"({"book":"%GONE%","emblaro-sent-record":1,"fingerprint":)";
    QTest::newRow("book in place, persons damaged")
        << QByteArray(R"({"book":"%HERE%","emblaro-sent-record":1,"fingerprint":[],)"
                      R"("identities":%OURS%,"persons":[{"name":"山)")
        << false;
    QTest::newRow("book gone, its start of other people")
        << start + R"(%OTHERS%,"identities":[],"persons":%PERSONS%})" << false;
    QTest::newRow("book gone, its start beyond the first read of other people")
        << start + R"(%MANY%,"identities":[],"persons":%PERSONS%})" << false;
    QTest::newRow("book gone, its start of this book, persons damaged")
        << start + R"([],"identities":%OURS%,"persons":[{"name":"山田",)" << false;
    QTest::newRow("book gone, start damaged")
        << start + R"(["a",,"identities":%OURS%,"persons":%PERSONS%})" << false;
    QTest::newRow("book gone, another version")
        << QByteArray(R"({"book":"%GONE%","emblaro-sent-record":2,"fingerprint":[],)"
                      R"("identities":%OURS%,"persons":%PERSONS%})")
        << false;
    // A start of a shape the program does not write: the whole file tells.
    QTest::newRow("book gone, a key of its own at the start")
        << start + R"(%OTHERS%,"identities":[],"notes":"x","persons":%PERSONS%})" << true;
    QTest::newRow("book gone, written with spaces")
        << start + R"( %OTHERS%, "identities": [], "persons": %PERSONS%})" << true;
    QTest::newRow("book gone, persons first")
        << QByteArray(R"({"persons":%PERSONS%,"book":"%GONE%","emblaro-sent-record":1})") << true;
}

void SentRecordTest::searchDecidesByTheStart()
{
    QFETCH(QByteArray, other);
    QFETCH(bool, otherFound);
    const std::vector<AddressRecord> book = TenEntries();
    const QString records = Records();
    const QString file = SaveMarked(u"old.csv"_s, book, 4, 4);
    const QString here = MakeBook(u"here.csv"_s);
    QVERIFY(!file.isEmpty() && !here.isEmpty());
    const QString newPath = dir_->filePath(u"moved.csv"_s);
    QVERIFY(QFile::rename(dir_->filePath(u"old.csv"_s), newPath));

    BookRecord persons;
    QStringList ours;
    for (const AddressRecord &entry : book) {
        PersonRecord person{IdentityOf(entry), {}};
        person.years[2001].received = true;
        persons.persons.push_back(person);
        ours << IdentityHash(person.identity);
    }
    const QByteArray written = SerializeBookRecord(persons);
    const qsizetype at = written.indexOf(",\"persons\":") + 11;
    const auto list = [](const QStringList &texts) {
        return "[\"" + texts.join(u"\",\""_s).toUtf8() + "\"]";
    };
    QStringList others, many;
    for (int k = 0; k < 20000; ++k)
        (k < 10 ? others : many) << u"%1"_s.arg(k, 16, 10, QLatin1Char('f'));
    other.replace("%GONE%", dir_->filePath(u"gone.csv"_s).toUtf8())
        .replace("%HERE%", here.toUtf8())
        .replace("%OURS%", list(ours))
        .replace("%OTHERS%", list(others))
        .replace("%MANY%", list(many))
        .replace("%PERSONS%", written.mid(at, written.size() - at - 1));
    const QString otherFile = records + u"/0.json"_s;
    QVERIFY(WriteFile(otherFile, other));

    const SentRecord moved = SentRecord::Open(newPath, book, records);
    QCOMPARE(moved.Notice(), QString());
    QCOMPARE(moved.FilePath(), otherFound ? otherFile : file);
    QCOMPARE(moved.MarksOf(4, 2001).received, otherFound);
    QCOMPARE(moved.MarksOf(4, 2027).sent, otherFound ? std::vector<CardSent>{} : std::vector{Card});
    QCOMPARE(ReadFile(otherFile), other);
}

// A record as the program wrote it before the persons' digests were kept ahead of them.
void SentRecordTest::recordWithoutDigestsIsFound()
{
    const std::vector<AddressRecord> book = TenEntries();
    const QString file = SaveMarked(u"old.csv"_s, book, 1, 6);
    QVERIFY(!file.isEmpty());
    QJsonObject root = QJsonDocument::fromJson(ReadFile(file)).object();
    QVERIFY(root.contains(u"identities"_s));
    root.remove(u"identities"_s);
    QVERIFY(WriteFile(file, QJsonDocument(root).toJson(QJsonDocument::Compact)));

    const QString newPath = dir_->filePath(u"moved.csv"_s);
    QVERIFY(QFile::rename(dir_->filePath(u"old.csv"_s), newPath));
    SentRecord moved = SentRecord::Open(newPath, book, Records());
    QCOMPARE(moved.Notice(), QString());
    QCOMPARE(moved.FilePath(), file);
    for (std::int32_t n = 1; n <= 10; ++n)
        QCOMPARE(moved.MarksOf(n, 2027).sent.size(), std::size_t(n <= 6 ? 1 : 0));
    QString problem;
    QVERIFY2(moved.Save(problem), qPrintable(problem));
    QVERIFY(ReadFile(file).contains("\"identities\":["));
}

void SentRecordTest::damagedFileIsPutAside()
{
    const std::vector book{Entry(u"山田 太郎"_s, u"100-0001"_s, u"東京都1"_s)};
    const QString records = Records();
    const QString bookPath = MakeBook(u"book.csv"_s);
    QVERIFY(!bookPath.isEmpty());
    const QString file = SentRecord::Open(bookPath, book, records).FilePath();
    QVERIFY(QDir().mkpath(records));
    const QByteArray damaged = "{\"emblaro-sent-record\": 1, \"persons\": [{\"name\": \"山";
    QVERIFY(WriteFile(file, damaged));

    SentRecord record = SentRecord::Open(bookPath, book, records);
    QVERIFY2(record.Notice().contains(u"壊れていた"_s), qPrintable(record.Notice()));
    QVERIFY(record.MarksOf(1, 2027).Empty());
    const QStringList aside = QDir(records).entryList({u"*.damaged-*"_s}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(record.Notice().contains(aside.front()), qPrintable(record.Notice()));
    QCOMPARE(ReadFile(records + u'/' + aside.front()), damaged);
    QVERIFY(!QFile::exists(file));

    record.SetReceived(1, 2027, true);
    QString problem;
    QVERIFY2(record.Save(problem), qPrintable(problem));
    QVERIFY(SentRecord::Open(bookPath, book, records).MarksOf(1, 2027).received);
    QCOMPARE(ReadFile(records + u'/' + aside.front()), damaged);
}

void SentRecordTest::failedSyncKeepsTheFormerRecord_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<bool>("newStands");
    QTest::newRow("file") << QByteArray("file") << false;
    QTest::newRow("folder") << QByteArray("folder") << true;
}

void SentRecordTest::failedSyncKeepsTheFormerRecord()
{
    QFETCH(QByteArray, failing);
    QFETCH(bool, newStands);
    QVERIFY2(!qEnvironmentVariableIsEmpty("LD_PRELOAD"), "the failing sync is not preloaded");
    const std::vector book{Entry(u"山田 太郎"_s, u"100-0001"_s, u"東京都1"_s)};
    const QString records = Records();
    const QString bookPath = MakeBook(u"book.csv"_s);
    QVERIFY(!bookPath.isEmpty());
    SentRecord record = SentRecord::Open(bookPath, book, records);
    record.SetReceived(1, 2027, true);
    QString problem;
    QVERIFY2(record.Save(problem), qPrintable(problem));
    const QByteArray former = ReadFile(record.FilePath());

    record.AddSent(1, 2027, Card);
    qputenv("EMBLARO_TEST_FAIL_SYNC", failing);
    const bool saved = record.Save(problem);
    qunsetenv("EMBLARO_TEST_FAIL_SYNC");
    QVERIFY(!saved);
    QVERIFY2(problem.contains(newStands ? u"以前の記録に戻ることがあります"_s
                                        : u"以前の記録はそのまま残っています"_s),
             qPrintable(problem));
    const SentRecord after = SentRecord::Open(bookPath, book, records);
    QVERIFY(after.Notice().isEmpty());
    QCOMPARE(after.MarksOf(1, 2027).sent.size(), std::size_t(newStands ? 1 : 0));
    if (!newStands)
        QCOMPARE(ReadFile(record.FilePath()), former);
    // Nothing half-made is left beside it.
    QCOMPARE(QDir(records).entryList(QDir::Files).size(), 1);
}

void SentRecordTest::killedSaveLeavesOldOrNew()
{
    // A child saves one growing record over and over; killed at random moments, it leaves a
    // file that is always one of the records it saved, whole.
    std::vector<AddressRecord> book;
    for (int k = 0; k < 300; ++k)
        book.push_back(
            Entry(u"名前%1"_s.arg(k), u"100-%1"_s.arg(k, 4, 10, QChar(u'0')), u"住所"_s));
    const QString records = Records();
    const QString bookPath = MakeBook(u"book.csv"_s);
    QVERIFY(!bookPath.isEmpty());
    QString problem;
    SentRecord first = SentRecord::Open(bookPath, book, records);
    QVERIFY(first.Save(problem));
    const QString file = first.FilePath();
    int kills = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SentRecord record = SentRecord::Open(bookPath, book, records);
            std::size_t cards = 0;
            for (std::int32_t n = 1; n <= record.EntryCount(); ++n)
                cards += record.MarksOf(n, 2027).sent.size();
            for (std::size_t k = cards;; ++k) {
                record.AddSent(std::int32_t(1 + k % 300), 2027, Card);
                QString ignored;
                record.Save(ignored);
            }
        }
        ::usleep(useconds_t(2000 + QRandomGenerator::global()->bounded(20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;
        const SentRecord after = SentRecord::Open(bookPath, book, records);
        QVERIFY2(after.Notice().isEmpty(), qPrintable(after.Notice()));
        QCOMPARE(after.FilePath(), file);
        // Every save adds one card to the next entry in turn: a whole record has counts that
        // never rise from one entry to the next, and fall by at most one.
        for (std::int32_t n = 2; n <= after.EntryCount(); ++n) {
            const std::size_t previous = after.MarksOf(n - 1, 2027).sent.size();
            const std::size_t here = after.MarksOf(n, 2027).sent.size();
            QVERIFY2(here == previous || here + 1 == previous, qPrintable(QString::number(n)));
        }
    }
    QCOMPARE(kills, 12);
}

// The record's file is JSON as Qt writes it compact, whatever the texts hold, and reads back as
// it was.
void SentRecordTest::writtenAsJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"山田　太郎"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("quotes and backslashes") << u"\"株\" \\ C:\\本社\\"_s;
    QTest::newRow("control characters") << u"a\tb\nc\rd\be\ff\x01g\x1fh\x7fi"_s;
    QTest::newRow("beyond the BMP") << u"𠮷野家　髙橋"_s;
    QTest::newRow("slash and unicode escapes as text") << u"/\\u0041/ü"_s;
}

void SentRecordTest::writtenAsJson()
{
    QFETCH(QString, text);
    BookRecord record;
    record.bookPath = u"/home/someone/"_s + text + u".csv"_s;
    record.fingerprint = {u"abc"_s, text};
    for (int k = 0; k < 3; ++k) {
        PersonRecord person;
        person.identity.name = text + QString::number(k);
        person.identity.postalCode = k ? u"100-0001"_s : text;
        person.identity.address = text;
        if (k == 1)
            person.identity.joints = {text, u"花子"_s};
        if (k != 2) {
            person.years[2026].sent.push_back(Card);
            person.years[2026].sent.push_back({QDate(2027, 1, 3), 1.25f, CardSide::Sender});
            person.years[999].received = true;
            person.years[2027].mourning = true;
            person.years[2027].received = true;
            person.years[2030]; // nothing marked: not written
        }
        record.persons.push_back(person);
    }
    const QByteArray bytes = SerializeBookRecord(record);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.toJson(QJsonDocument::Compact), bytes);

    BookRecord read;
    QString problem;
    QVERIFY2(ParseBookRecord(bytes, read, problem), qPrintable(problem));
    QCOMPARE(read.bookPath, record.bookPath);
    QCOMPARE(read.fingerprint, record.fingerprint);
    QCOMPARE(read.persons.size(), record.persons.size());
    for (std::size_t i = 0; i < read.persons.size(); ++i) {
        const PersonRecord &a = read.persons[i];
        const PersonRecord &b = record.persons[i];
        QCOMPARE(a.identity.name, b.identity.name);
        QCOMPARE(a.identity.postalCode, b.identity.postalCode);
        QCOMPARE(a.identity.address, b.identity.address);
        QCOMPARE(a.identity.joints, b.identity.joints);
        QCOMPARE(a.HasMarks(), b.HasMarks());
        for (const auto &[year, marks] : b.years) {
            const YearMarks got = a.years.count(year) ? a.years.at(year) : YearMarks{};
            QCOMPARE(got.received, marks.received);
            QCOMPARE(got.mourning, marks.mourning);
            QCOMPARE(got.sent.size(), marks.sent.size());
            for (std::size_t c = 0; c < got.sent.size(); ++c) {
                QCOMPARE(got.sent[c].date, marks.sent[c].date);
                QCOMPARE(got.sent[c].envelopeSize, marks.sent[c].envelopeSize);
                QCOMPARE(int(got.sent[c].side), int(marks.sent[c].side));
            }
        }
    }
}

QTEST_GUILESS_MAIN(SentRecordTest)
#include "tst_sentrecord.moc"

namespace {

// What SentHistoryOf gives, year by year, as 「year:marks」 (送 受 喪 in this order) joined by
// spaces, with each card's day and side checked on the way.
QString HistoryText(const std::map<int, YearMarks> &years)
{
    QStringList parts;
    for (const auto &[year, marks] : years) {
        QString text = QString::number(year) + u':';
        for (const CardSent &card : marks.sent)
            text += card.date == QDate(year, 1, 1) && card.side == CardSide::Addressee ? u"送"_s
                                                                                       : u"送?"_s;
        if (marks.received)
            text += u'受';
        if (marks.mourning)
            text += u'喪';
        parts << text;
    }
    return parts.join(u' ');
}

} // namespace

void SentRecordTest::bookHistory_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("colon and comma") << u"2025:送受,2026:送"_s << u"2025:送受 2026:送"_s;
    QTest::newRow("year with 年, spaced marks") << u"2026年 送 受 喪"_s << u"2026:送受喪"_s;
    QTest::newRow("words") << u"2025年 送った 受け取った、2026年 喪中"_s << u"2025:送受 2026:喪"_s;
    QTest::newRow("令和") << u"令和7年 受／令和8年 送"_s << u"2025:受 2026:送"_s;
    QTest::newRow("令和元年") << u"令和元年:送"_s << u"2019:送"_s;
    QTest::newRow("full-width digits") << u"２０２６：受"_s << u"2026:受"_s;
    QTest::newRow("line ends and semicolons")
        << u"2024 送\n2025 受;2026 送受"_s << u"2024:送 2025:受 2026:送受"_s;
    QTest::newRow("one card a year however often written") << u"2026 送 送った"_s << u"2026:送"_s;
    QTest::newRow("marks before any year") << u"送受 2026 喪"_s << u"2026:喪"_s;
    QTest::newRow("year without marks") << u"2025,2026:受"_s << u"2026:受"_s;
    QTest::newRow("no year: a five-digit number") << u"20261 送"_s << QString();
    QTest::newRow("no year: three digits") << u"202 受"_s << QString();
    QTest::newRow("a later year keeps its marks") << u"12 送 2026 受"_s << u"2026:受"_s;
}

void SentRecordTest::bookHistory()
{
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    QCOMPARE(HistoryText(SentHistoryOf(cell)), expected);
}

void SentRecordTest::bookHistoryStartsTheRecord()
{
    // A book of the postcard kit's kind, with its 送受履歴 column.
    const QString bookPath = dir_->filePath(u"kit.csv"_s);
    QVERIFY(WriteFile(bookPath, u"氏名,郵便番号,住所,送受履歴\n"
                                "山田 太郎,100-0001,東京都千代田区1,\"2025:送受,2026:送\"\n"
                                "佐藤 花子,530-0001,大阪府大阪市北区2,2026年 受 喪\n"
                                "鈴木 一郎,060-0001,北海道札幌市中央区3,\n"_s.toUtf8()));
    const AddressBookRead book = ReadAddressBookFile(bookPath);
    QVERIFY2(book.loaded, qPrintable(book.message));
    QCOMPARE(book.entries.records.size(), std::size_t(3));

    const SentRecord fresh = SentRecord::Open(bookPath, book.entries.records, Records());
    QVERIFY(fresh.Notice().isEmpty());
    QCOMPARE(fresh.MarksOf(1, 2025).sent.size(), std::size_t(1));
    QVERIFY(fresh.MarksOf(1, 2025).received);
    QVERIFY(CardSentTo(fresh.MarksOf(1, 2026)));
    QVERIFY(!fresh.MarksOf(1, 2026).received);
    QVERIFY(fresh.MarksOf(2, 2026).received && fresh.MarksOf(2, 2026).mourning);
    QVERIFY(!CardSentTo(fresh.MarksOf(2, 2026)));
    QVERIFY(fresh.MarksOf(3, 2026).Empty());
    QCOMPARE(EntriesWhere(fresh, 2026, NotSent), (std::vector<std::int32_t>{2, 3}));

    // What the record already holds for a year stays: 山田 太郎's 2026 is kept as received and
    // not sent, while 2025, which the record knows nothing of, comes from the book.
    SentRecord own = SentRecord::Open(
        bookPath, {Entry(u"山田 太郎"_s, u"100-0001"_s, u"東京都千代田区1"_s)}, Records());
    QVERIFY(own.MarksOf(1, 2026).Empty());
    own.SetReceived(1, 2026, true);
    QString problem;
    QVERIFY2(own.Save(problem), qPrintable(problem));
    const SentRecord held = SentRecord::Open(bookPath, book.entries.records, Records());
    QVERIFY(held.MarksOf(1, 2026).received);
    QVERIFY(!CardSentTo(held.MarksOf(1, 2026)));
    QVERIFY(CardSentTo(held.MarksOf(1, 2025)));
    QCOMPARE(EntriesWhere(held, 2026, NotSent), (std::vector<std::int32_t>{1, 2, 3}));
    // The book is read, never written.
    QVERIFY(ReadFile(bookPath).contains("2025:送受,2026:送"));

    // Columns of one year each, beside a 送受履歴 column: every year is read.
    const QString yearsPath = dir_->filePath(u"years.csv"_s);
    QVERIFY(WriteFile(yearsPath, u"氏名,住所,送受履歴,2025年,令和8年,２０２７\n"
                                 "高橋 三郎,東京都港区4,2024 受,送受,喪,受\n"
                                 "田中 四郎,東京都港区5,,,送,\n"_s.toUtf8()));
    const AddressBookRead years = ReadAddressBookFile(yearsPath);
    QVERIFY2(years.loaded, qPrintable(years.message));
    const SentRecord byYear = SentRecord::Open(yearsPath, years.entries.records, Records());
    QVERIFY(byYear.MarksOf(1, 2024).received && !CardSentTo(byYear.MarksOf(1, 2024)));
    QVERIFY(byYear.MarksOf(1, 2025).received && CardSentTo(byYear.MarksOf(1, 2025)));
    QVERIFY(byYear.MarksOf(1, 2026).mourning && !byYear.MarksOf(1, 2026).received);
    QVERIFY(byYear.MarksOf(1, 2027).received && !byYear.MarksOf(1, 2027).mourning);
    QVERIFY(CardSentTo(byYear.MarksOf(2, 2026)));
    QVERIFY(byYear.MarksOf(2, 2025).Empty() && byYear.MarksOf(2, 2027).Empty());
}

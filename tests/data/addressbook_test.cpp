// The open, load and edit commands of the address book, through the scripted platform: the
// dialog's request, what reaches AddressBook and List1, the messages, and the shell call.
#include "data/addressbook.h"
#include "data/csvmessages.h"
#include "data/settings.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"
#include "platform/screen.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

QString FixturePath(const QString &name)
{
    return QStringLiteral(EMBLARO_FIXTURES "/data/") + name;
}

// A copy of a fixture under another name, in the test's own folder.
QString CopyAs(const QTemporaryDir &dir, const QString &fixture, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    if (!QFile::copy(FixturePath(fixture), target))
        qFatal("cannot copy fixture");
    return target;
}

QStringList Rows(const ListBox &list)
{
    QStringList rows;
    for (int r = 0; r < list.ListCount(); ++r)
        rows << list.List(r);
    return rows;
}

// One message box, naming the file in 「」 and holding each of the |-separated words.
void CheckOneMessage(const QString &fixture, const QString &words,
                     QStringList messages = PlatformScript::TakeMessages())
{
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"「"_s + fixture + u"」"_s), qPrintable(messages[0]));
    for (const QString &word : words.split(u'|'))
        QVERIFY2(messages[0].contains(word), qPrintable(messages[0]));
}

} // namespace

class AddressBookTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void recordLabel_data();
    void recordLabel();
    void dialogRequest();
    void choice_data();
    void choice();
    void loadsThreeRecords();
    void cancelAfterLoadKeepsBook();
    void badFile_data();
    void badFile();
    void tolerableFile_data();
    void tolerableFile();
    void tooLargeFileRefused();
    void fileIsNeverWritten();
    void editCommand();

private:
    void loadFixture(const QString &fixture);
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ListBox> list_;
};

void AddressBookTest::init()
{
    PlatformScript::Enable();
    Screen.SetTwipsPerPixelForTest(15);
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    Module1::SetAppFolderForTest(dir_->path());
    Module1::StoreAddressBook({});
    Module1::AddressFilePath.clear();
    list_ = std::make_unique<ListBox>();
    list_->hide();
}

void AddressBookTest::loadFixture(const QString &fixture)
{
    PlatformScript::QueueOpenFileAnswer(CopyAs(*dir_, fixture, fixture));
    QVERIFY(Module1::LoadAddressBook(*list_));
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
}

void AddressBookTest::recordLabel_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("label");
    QTest::newRow("1") << 1 << u"  1 山田"_s;
    QTest::newRow("7") << 7 << u"  7 山田"_s;
    QTest::newRow("9") << 9 << u"  9 山田"_s;
    QTest::newRow("10") << 10 << u" 10 山田"_s;
    QTest::newRow("99") << 99 << u" 99 山田"_s;
    QTest::newRow("100") << 100 << u"100 山田"_s;
    QTest::newRow("123") << 123 << u"123 山田"_s;
    QTest::newRow("1000") << 1000 << u"1000 山田"_s;
    QTest::newRow("32768") << 32768 << u"32768 山田"_s;
}

void AddressBookTest::recordLabel()
{
    QFETCH(int, n);
    QFETCH(QString, label);
    QCOMPARE(Module1::RecordLabel(n, u"山田"_s), label);
    // The name stands exactly as read, spaces and all.
    QCOMPARE(Module1::RecordLabel(n, u" a "_s), label.chopped(2) + u" a "_s);
}

void AddressBookTest::dialogRequest()
{
    QCOMPARE(Module1::ChooseAddressFile(), QString());
    const OPENFILENAME ofn = PlatformScript::LastOpenFileRequest();
    QCOMPARE(ofn.lStructSize, 76u);
    const QChar nul(0);
    QCOMPARE(ofn.lpstrFilter, u"CSVファイル(*.csv)"_s + nul + u"*.csv"_s + nul +
                                  u"すべてのファイル(*.*)"_s + nul + u"*.*"_s + nul + nul);
    QCOMPARE(ofn.nFilterIndex, 1u);
    QCOMPARE(ofn.lpstrFile, u"*.csv"_s + QString(256, nul));
    QCOMPARE(ofn.nMaxFile, 256u);
    QCOMPARE(ofn.lpstrFileTitle, QString(256, nul));
    QCOMPARE(ofn.nMaxFileTitle, 256u);
    QCOMPARE(ofn.lpstrInitialDir, Module1::AppFolder());
    QVERIFY(ofn.lpstrInitialDir.endsWith(u'/'));
    QCOMPARE(ofn.lpstrTitle, u"ファイルを開く"_s);
    QCOMPARE(ofn.Flags, 530436u);
}

void AddressBookTest::choice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lower case") << u"book.csv"_s << true;
    QTest::newRow("capitals") << u"BOOK.CSV"_s << true;
    QTest::newRow("mixed case") << u"住所録.Csv"_s << true;
    QTest::newRow("text file") << u"notes.txt"_s << false;
    QTest::newRow("csv inside the name") << u"book.csv.bak"_s << false;
    QTest::newRow("no dot") << u"bookcsv"_s << false;
}

void AddressBookTest::choice()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QString path = CopyAs(*dir_, u"three_records.csv"_s, name);
    PlatformScript::QueueOpenFileAnswer(path);
    QCOMPARE(Module1::ChooseAddressFile(), accepted ? path : QString());

    PlatformScript::QueueOpenFileAnswer(path);
    QCOMPARE(Module1::LoadAddressBook(*list_), accepted);
    QCOMPARE(Module1::AddressFilePath, accepted ? path : QString());
    QCOMPARE(Module1::BookCount(), accepted ? 3 : 0);
    QCOMPARE(PlatformScript::TakeMessages(),
             accepted ? QStringList() : QStringList{u"正しいファイル名を指定して下さい。"_s});
    QCOMPARE(list_->isHidden(), !accepted);
}

void AddressBookTest::loadsThreeRecords()
{
    loadFixture(u"three_records.csv"_s);
    QCOMPARE(Module1::BookCount(), 3);
    const AddressRecord &r1 = *Module1::BookEntry(1);
    QCOMPARE(r1.PostalCode, u"〒100-0005"_s);
    QCOMPARE(r1.Address2, u"丸の内ビル, 5階"_s);
    QCOMPARE(r1.Company, u"（株）山田商事"_s);
    QCOMPARE(r1.Name, u"山田 太郎"_s);
    QCOMPARE(Module1::BookEntry(2)->Company, u"髙橋工業"_s);
    QCOMPARE(Module1::BookEntry(2)->Title, QString());
    QCOMPARE(Module1::BookEntry(3)->PostalCode, u"060-0001"_s);
    QCOMPARE(Module1::BookEntry(3)->Name, u"佐藤 \"サトウ\" 次郎～"_s);
    QCOMPARE(Rows(*list_), (QStringList{u"  1 山田 太郎"_s, u"  2 髙橋 花子"_s,
                                        u"  3 佐藤 \"サトウ\" 次郎～"_s}));
    QVERIFY(!list_->isHidden());
    QCOMPARE(list_->geometry(), Screen.PixelRect(200, 3400, 4000, 5400));
}

void AddressBookTest::cancelAfterLoadKeepsBook()
{
    loadFixture(u"three_records.csv"_s);
    PlatformScript::QueueOpenFileAnswer(QString()); // the user cancels
    QVERIFY(!Module1::LoadAddressBook(*list_));
    QCOMPARE(PlatformScript::TakeMessages(), QStringList{u"正しいファイル名を指定して下さい。"_s});
    QCOMPARE(Module1::AddressFilePath, QString());
    QCOMPARE(Module1::BookCount(), 3);
    QCOMPARE(list_->ListCount(), 3);
    QCOMPARE(list_->List(0), u"  1 山田 太郎"_s);
    QVERIFY(!list_->isHidden());

    Module1::EditAddressBook(nullptr);
    QCOMPARE(PlatformScript::TakeShellOpens(), QStringList());
}

void AddressBookTest::badFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("words"); // what the message must say besides the file's name
    QTest::newRow("not code page 932") << u"bad_byte.csv"_s << u"3行目|Shift_JIS"_s;
    QTest::newRow("lead byte cut off") << u"cut_lead_byte.csv"_s << u"2行目|Shift_JIS"_s;
    QTest::newRow("NUL byte") << u"nul_byte.csv"_s << u"2行目|NUL"_s;
    QTest::newRow("bad UTF-8") << u"utf8_bom_bad.csv"_s << u"2行目|UTF-8"_s;
    QTest::newRow("empty") << u"empty.csv"_s << u"データがありません"_s;
    QTest::newRow("only blank lines") << u"only_blank_lines.csv"_s << u"データがありません"_s;
}

void AddressBookTest::badFile()
{
    QFETCH(QString, fixture);
    QFETCH(QString, words);
    loadFixture(u"three_records.csv"_s);
    const QString path = CopyAs(*dir_, fixture, fixture);
    PlatformScript::QueueOpenFileAnswer(path);
    QVERIFY(!Module1::LoadAddressBook(*list_));

    CheckOneMessage(fixture, words);
    if (QTest::currentTestFailed())
        return;
    // Nothing of the refused file reached the book or the list.
    QCOMPARE(Module1::BookCount(), 3);
    QCOMPARE(Module1::BookEntry(1)->Name, u"山田 太郎"_s);
    QCOMPARE(list_->ListCount(), 3);
    QCOMPARE(list_->List(2), u"  3 佐藤 \"サトウ\" 次郎～"_s);
    QVERIFY(!list_->isHidden());
    // The path is kept, so the edit command can open the file for mending.
    QCOMPARE(Module1::AddressFilePath, path);
}

void AddressBookTest::tolerableFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("words");
    QTest::newRow("unclosed quote")
        << u"unclosed_quote.csv"_s << 2 << QString() << u"2行目|引用符|2件目"_s;
    QTest::newRow("ends inside a record")
        << u"short_record.csv"_s << 3 << QString() << u"3件目（3行目から）|3項目"_s;
    QTest::newRow("UTF-8 with mark") << u"utf8_bom.csv"_s << 1 << u"𠮷田 一郎"_s << QString();
    QTest::newRow("blank lines") << u"blank_lines.csv"_s << 2 << u"二郎"_s << QString();
    QTest::newRow("LF line ends") << u"lf_only.csv"_s << 2 << u"二郎"_s << QString();
}

void AddressBookTest::tolerableFile()
{
    QFETCH(QString, fixture);
    QFETCH(int, records);
    QFETCH(QString, lastName);
    QFETCH(QString, words);
    PlatformScript::QueueOpenFileAnswer(CopyAs(*dir_, fixture, fixture));
    QVERIFY(Module1::LoadAddressBook(*list_));
    QCOMPARE(Module1::BookCount(), records);
    QCOMPARE(list_->ListCount(), records);
    QCOMPARE(Module1::BookEntry(records)->Name, lastName);
    const QStringList messages = PlatformScript::TakeMessages();
    if (words.isEmpty()) {
        QCOMPARE(messages, QStringList());
        return;
    }
    CheckOneMessage(fixture, words, messages);
}

void AddressBookTest::tooLargeFileRefused()
{
    loadFixture(u"three_records.csv"_s);
    const QString path = dir_->filePath(u"huge.csv"_s);
    {
        // Sparse: no block of it is ever written or read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(MaxAddressFileBytes + 1));
    }
    PlatformScript::QueueOpenFileAnswer(path);
    QVERIFY(!Module1::LoadAddressBook(*list_));
    const QStringList messages = PlatformScript::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"「huge.csv」は大きすぎる"_s), qPrintable(messages[0]));
    QCOMPARE(Module1::BookCount(), 3);
    QCOMPARE(list_->ListCount(), 3);
}

void AddressBookTest::fileIsNeverWritten()
{
    const QString path = CopyAs(*dir_, u"three_records.csv"_s, u"book.csv"_s);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1000000000, QTimeZone::utc());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QFile original(FixturePath(u"three_records.csv"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    for (int i = 0; i < 2; ++i) {
        PlatformScript::QueueOpenFileAnswer(path);
        QVERIFY(Module1::LoadAddressBook(*list_));
    }
    Module1::BookEntry(1)->Name = u"changed in memory"_s;
    Module1::EditAddressBook(nullptr);

    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    QCOMPARE(QFileInfo(path).lastModified().toUTC(), stamp);
}

void AddressBookTest::editCommand()
{
    // Before any open: nothing.
    Module1::EditAddressBook(nullptr);
    QCOMPARE(PlatformScript::TakeShellOpens(), QStringList());

    const QString path = CopyAs(*dir_, u"three_records.csv"_s, u"住所録, 2024.CSV"_s);
    PlatformScript::QueueOpenFileAnswer(path);
    QVERIFY(Module1::LoadAddressBook(*list_));
    QWidget window;
    Module1::EditAddressBook(&window);
    QCOMPARE(PlatformScript::TakeShellOpens(), QStringList{u"Open|"_s + path + u"|3"_s});
    QCOMPARE(Module1::BookCount(), 3);
}

QTEST_MAIN(AddressBookTest)
#include "addressbook_test.moc"

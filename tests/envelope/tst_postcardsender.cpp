// The postcard's sender as the user configuration file keeps it: every field comes back as it
// was typed, the card kind and the frames option with it, and a file edited by hand or written
// by an older copy reads as no sender on a 通常はがき.
#include "data/userconfig.h"
#include "envelope/postcardsender.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

Q_DECLARE_METATYPE(PostcardSender)

class PostcardSenderTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keptInUserConfig_data();
    void keptInUserConfig();
    void missingOrEditedFile();
    void chosenMeansSomethingToPrint();
    void unwritableFile();

private:
    QTemporaryDir dir_;
};

void PostcardSenderTest::init()
{
    QVERIFY(dir_.isValid());
    QFile::remove(dir_.filePath(u"emblaro.conf"_s));
    SetUserConfigPathForTest(dir_.filePath(u"emblaro.conf"_s));
}

void PostcardSenderTest::keptInUserConfig_data()
{
    QTest::addColumn<PostcardSender>("sender");
    PostcardSender home;
    home.Entry.PostalCode = u"100-0001"_s;
    home.Entry.Address1 = u"東京都千代田区千代田１－１"_s;
    home.Entry.Address2 = u"青空ハイツ２０１号"_s;
    home.Entry.Name = u"山田 太郎"_s;
    home.Kind = PostcardKind::Nenga;
    QTest::newRow("年賀はがき") << home;

    PostcardSender office = home;
    office.Entry.Company = u"株式会社\"青空\", 東京"_s; // the INI file's quote and separator
    office.Entry.Department = u"営業部;第一課"_s;
    office.Entry.Title = u"部長=代理"_s;
    office.Kind = PostcardKind::Ordinary;
    QTest::newRow("通常はがき, characters INI files treat specially") << office;

    PostcardSender blank = home;
    blank.Entry.Address2.clear();
    blank.Entry.Name = u"𠮷野 花子"_s; // beyond the BMP
    blank.Kind = PostcardKind::Plain;
    blank.PrintFrames = true;
    QTest::newRow("私製はがき with frames") << blank;
}

void PostcardSenderTest::keptInUserConfig()
{
    QFETCH(PostcardSender, sender);
    QString problem;
    QVERIFY2(StorePostcardSender(sender, problem), qPrintable(problem));
    const PostcardSender back = ReadStoredPostcardSender();
    QVERIFY(back == sender);
    QCOMPARE(back.Entry.Company, sender.Entry.Company);
    QCOMPARE(back.Entry.Name, sender.Entry.Name);
    QVERIFY(!back.Entry.Table);
    // The other groups of the file are left alone.
    QSettings file(UserConfigPath(), QSettings::IniFormat);
    file.setValue(u"Layout/Honorific"_s, u"様"_s);
    file.sync();
    QVERIFY2(StorePostcardSender(sender, problem), qPrintable(problem));
    QCOMPARE(QSettings(UserConfigPath(), QSettings::IniFormat).value(u"Layout/Honorific"_s),
             QVariant(u"様"_s));
}

void PostcardSenderTest::missingOrEditedFile()
{
    const PostcardSender none = ReadStoredPostcardSender();
    QVERIFY(!none.IsChosen());
    QCOMPARE(none.Kind, PostcardKind::Ordinary);
    QVERIFY(!none.PrintFrames);
    {
        QSettings file(UserConfigPath(), QSettings::IniFormat);
        file.setValue(u"Postcard/Kind"_s, u"官製"_s);
        file.setValue(u"Postcard/Name"_s, u"山田"_s);
    }
    const PostcardSender edited = ReadStoredPostcardSender();
    QCOMPARE(edited.Kind, PostcardKind::Ordinary);
    QCOMPARE(edited.Entry.Name, u"山田"_s);
    QCOMPARE(PostcardKindNames(), (QStringList{u"年賀はがき"_s, u"通常はがき"_s, u"私製はがき"_s}));
}

void PostcardSenderTest::chosenMeansSomethingToPrint()
{
    PostcardSender sender;
    QVERIFY(!sender.IsChosen());
    sender.Entry.Title = u"　 "_s; // spaces only, full-width included
    QVERIFY(!sender.IsChosen());
    sender.Entry.Department = u"総務部"_s;
    QVERIFY(sender.IsChosen());
    // The frames are printed on a blank card only.
    sender.PrintFrames = true;
    sender.Kind = PostcardKind::Nenga;
    QVERIFY(!sender.DrawsFrames());
    sender.Kind = PostcardKind::Plain;
    QVERIFY(sender.DrawsFrames());
}

void PostcardSenderTest::unwritableFile()
{
    // A regular file where the folder should be: no user, root included, can write below it.
    QFile blocker(dir_.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetUserConfigPathForTest(dir_.filePath(u"file/emblaro.conf"_s));
    PostcardSender sender;
    sender.Entry.Name = u"山田"_s;
    QString problem;
    QVERIFY(!StorePostcardSender(sender, problem));
    QVERIFY2(problem.contains(u"保存できませんでした"_s), qPrintable(problem));
}

QTEST_GUILESS_MAIN(PostcardSenderTest)
#include "tst_postcardsender.moc"

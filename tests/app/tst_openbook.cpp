// Opening a book from the window: a book loaded with a problem is on view before its message
// is raised, and a book named without the dialog (on the command line) opens as the open
// command opens it.
#include "app/form1.h"
#include "data/addressbook.h"
#include "formfixture.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"
#include "platform/picturebox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Status(int n, int count)
{
    return QString::number(n) + u'/' + QString::number(count) + u"のデータを表示しています。"_s;
}

// What the window shows: its rows, the entry on view, the status line and the preview.
struct View
{
    int rows = -1;
    int selected = -1;
    int current = -1;
    QString status;
    QImage preview;
};

View Look(const Form1 &form)
{
    return View{form.List1->ListCount(), form.List1->ListIndex(), form.CurrentRecord(),
                form.Label2->text(), form.Picture1->Image()};
}

} // namespace

class TestOpenBook : public QObject
{
    Q_OBJECT
private slots:
    void messageOverTheNewBook_data();
    void messageOverTheNewBook();
    void givenPathOpensWithoutDialog();
    void givenRelativePath();
    void givenPathRefused();
};

void TestOpenBook::messageOverTheNewBook_data()
{
    QTest::addColumn<bool>("throughDialog");
    QTest::newRow("open command") << true;
    QTest::newRow("path given") << false;
}

void TestOpenBook::messageOverTheNewBook()
{
    QFETCH(bool, throughDialog);
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    f.Open(AppFixture(u"book25.csv"_s));
    form.List1->SetListIndex(5);
    const View old = Look(form);
    QCOMPARE(old.status, Status(6, 25));

    // Three entries, the last one cut off: loaded, and told.
    std::vector<View> atMessage;
    QStringList messages;
    PlatformScript::OnMessage([&](const QString &message) {
        messages << message;
        atMessage.push_back(Look(form));
    });
    const QString book = QStringLiteral(EMBLARO_FIXTURES "/data/short_record.csv");
    if (throughDialog)
        f.Open(book);
    else
        form.OpenAddressBook(book);
    PlatformScript::OnMessage(nullptr);

    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"「short_record.csv」はデータの途中で終わっています"_s),
             qPrintable(messages[0]));
    // While the message was up, the new book was on view, entry 1 previewed: exactly what
    // the window shows once it is closed, and not what it showed before.
    const View seen = atMessage.at(0);
    const View after = Look(form);
    QCOMPARE(seen.rows, 3);
    QCOMPARE(seen.selected, 0);
    QCOMPARE(seen.current, 1);
    QCOMPARE(seen.status, Status(1, 3));
    QVERIFY(!seen.preview.isNull());
    QVERIFY(seen.preview == after.preview);
    QVERIFY(seen.preview != old.preview);
    QCOMPARE(after.status, seen.status);
}

void TestOpenBook::givenPathOpensWithoutDialog()
{
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    const QString book = AppFixture(u"book25.csv"_s);
    form.OpenAddressBook(book);
    QCOMPARE(PlatformScript::LastOpenFileRequest().lpstrTitle, QString()); // no dialog
    QCOMPARE(PlatformScript::TakeMessages(), QStringList());
    QVERIFY(form.List1->isVisible());
    QVERIFY(form.Picture1->isVisible());
    QCOMPARE(form.List1->ListCount(), 25);
    QCOMPARE(form.CurrentRecord(), 1);
    QCOMPARE(form.Label2->text(), Status(1, 25));
    // The book given is the one the edit command hands to the desktop.
    form.mnuEditAddres->trigger();
    QCOMPARE(PlatformScript::TakeShellOpens(), QStringList{u"Open|"_s + book + u"|3"_s});

    // The same window and book as through the open command.
    FormFixture g;
    QVERIFY(g.ShowAndWait());
    g.Open(book);
    QVERIFY(g.Preview() == f.Preview());
    QCOMPARE(g.form().Label2->text(), form.Label2->text());
}

void TestOpenBook::givenRelativePath()
{
    FormFixture f;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(EMBLARO_SOURCE_DIR "/tests/app/fixtures")));
    f.form().OpenAddressBook(u"book3.csv"_s);
    QDir::setCurrent(before);
    QCOMPARE(PlatformScript::TakeMessages(), QStringList());
    QCOMPARE(f.form().List1->ListCount(), 3);
    // Kept whole, so the edit command still finds it from any folder.
    QCOMPARE(Module1::AddressFilePath, AppFixture(u"book3.csv"_s));
}

void TestOpenBook::givenPathRefused()
{
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    f.Open(AppFixture(u"book25.csv"_s));
    const QImage preview = f.Preview();
    form.OpenAddressBook(QStringLiteral(EMBLARO_FIXTURES "/data/bad_byte.csv"));
    const QStringList messages = PlatformScript::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"「bad_byte.csv」の3行目"_s), qPrintable(messages[0]));
    // As after a refused open: the old book stays, on entry 1.
    QCOMPARE(form.List1->ListCount(), 25);
    QCOMPARE(form.CurrentRecord(), 1);
    QCOMPARE(form.Label2->text(), Status(1, 25));
    QVERIFY(f.Preview() == preview);

    form.OpenAddressBook(f.folder() + u"missing.csv"_s);
    const QStringList missing = PlatformScript::TakeMessages();
    QCOMPARE(missing.size(), 1);
    QVERIFY2(
        missing[0].contains(u"「missing.csv」を読み込めませんでした（ファイルまたはフォルダーが"
                            u"見つかりません）"_s),
        qPrintable(missing[0]));
}

QTEST_MAIN(TestOpenBook)
#include "tst_openbook.moc"

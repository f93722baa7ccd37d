// The list of recently opened books in the user configuration file.
#include "data/recentbooks.h"
#include "data/userconfig.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Each test works on a configuration file of its own. init points Module1 at a path in a fresh
// temporary folder, the tests then change the list through RememberRecentBook and ForgetRecentBook
// and read it through RecentBooks, and cleanup takes the path away. Qt Test runs init and cleanup
// around each data row as well, so no row sees what another one stored.
class RecentBooksTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void remembered_data();
    void remembered();
    void keptAcrossAReopen();
    void forgotten();
    void handEditedListIsCleaned();
    void unwritableFileKeepsTheList();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void RecentBooksTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    Module1::SetUserConfigPathForTest(dir_->filePath(u"emblaro.conf"_s));
}

void RecentBooksTest::cleanup()
{
    // The path is changed before the folder is deleted, so Module1 is not left pointing into a
    // folder that is gone.
    Module1::SetUserConfigPathForTest(QString());
    dir_.reset();
}

void RecentBooksTest::remembered_data()
{
    QTest::addColumn<QStringList>("opened"); // in this order
    QTest::addColumn<QStringList>("list");   // newest first
    QTest::newRow("one") << QStringList{u"/a.csv"_s} << QStringList{u"/a.csv"_s};
    QTest::newRow("newest first") << QStringList{u"/a.csv"_s, u"/b.csv"_s}
                                  << QStringList{u"/b.csv"_s, u"/a.csv"_s};
    // A repeated name is moved, not added: a, b, a gives two entries, not three.
    QTest::newRow("opened again moves to the top")
        << QStringList{u"/a.csv"_s, u"/b.csv"_s, u"/a.csv"_s}
        << QStringList{u"/a.csv"_s, u"/b.csv"_s};
    // The sixth name pushes out /1.csv, the one opened longest ago.
    QTest::newRow("five kept, the oldest dropped")
        << QStringList{u"/1.csv"_s, u"/2.csv"_s, u"/3.csv"_s, u"/4.csv"_s, u"/5.csv"_s, u"/6.csv"_s}
        << QStringList{u"/6.csv"_s, u"/5.csv"_s, u"/4.csv"_s, u"/3.csv"_s, u"/2.csv"_s};
    QTest::newRow("a Japanese name")
        << QStringList{u"/住所録/年賀状.csv"_s} << QStringList{u"/住所録/年賀状.csv"_s};
}

void RecentBooksTest::remembered()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, list);
    for (const QString &path : opened) {
        QString problem;
        QVERIFY(Module1::RememberRecentBook(path, problem));
        QVERIFY(problem.isEmpty());
    }
    QCOMPARE(Module1::RecentBooks(), list);
}

void RecentBooksTest::keptAcrossAReopen()
{
    QString problem;
    QVERIFY(Module1::RememberRecentBook(u"/a.csv"_s, problem));
    // Read by another program's view of the file: it is really written, in its group.
    QSettings file(Module1::UserConfigPath(), QSettings::IniFormat);
    // QSettings stores a list of one entry as a plain string, and toStringList turns it back into
    // a list of one.
    QCOMPARE(file.value(u"Recent/Books"_s).toStringList(), QStringList{u"/a.csv"_s});
}

void RecentBooksTest::forgotten()
{
    QString problem;
    for (const QString &path : {u"/a.csv"_s, u"/b.csv"_s, u"/c.csv"_s})
        QVERIFY(Module1::RememberRecentBook(path, problem));
    QVERIFY(Module1::ForgetRecentBook(u"/b.csv"_s, problem));
    QCOMPARE(Module1::RecentBooks(), (QStringList{u"/c.csv"_s, u"/a.csv"_s}));
    // A name that is not listed changes nothing.
    QVERIFY(Module1::ForgetRecentBook(u"/x.csv"_s, problem));
    QCOMPARE(Module1::RecentBooks(), (QStringList{u"/c.csv"_s, u"/a.csv"_s}));
}

void RecentBooksTest::handEditedListIsCleaned()
{
    {
        // The inner block matters: the destructor of QSettings writes the file, which must happen
        // before RecentBooks reads it.
        QSettings file(Module1::UserConfigPath(), QSettings::IniFormat);
        // Eight entries go in. Without the empty one and the second /a.csv six remain, and the
        // limit of five then drops /f.csv.
        file.setValue(u"Recent/Books"_s,
                      QStringList{u"/a.csv"_s, QString(), u"/a.csv"_s, u"/b.csv"_s, u"/c.csv"_s,
                                  u"/d.csv"_s, u"/e.csv"_s, u"/f.csv"_s});
    }
    QCOMPARE(Module1::RecentBooks(),
             (QStringList{u"/a.csv"_s, u"/b.csv"_s, u"/c.csv"_s, u"/d.csv"_s, u"/e.csv"_s}));
}

void RecentBooksTest::unwritableFileKeepsTheList()
{
    // A regular file where the folder should be: no user, root included, can write below it.
    QFile blocker(dir_->filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Module1::SetUserConfigPathForTest(dir_->filePath(u"file/emblaro.conf"_s));
    QString problem;
    QVERIFY(!Module1::RememberRecentBook(u"/a.csv"_s, problem));
    QVERIFY2(problem.contains(u"保存できませんでした"_s), qPrintable(problem));
    // A book that could not be stored is not listed from memory either.
    QVERIFY(Module1::RecentBooks().isEmpty());
}

QTEST_GUILESS_MAIN(RecentBooksTest)
#include "tst_recentbooks.moc"

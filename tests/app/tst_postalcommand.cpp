// `emblaro check` and the warnings of `emblaro print`, run as the user runs them, against the
// tests' own list of postal codes.
#include "platform/files/ansi.h"
#include "tests/support/pdfread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

const QString OwnList = QStringLiteral(EMBLARO_SOURCE_DIR "/tests/fixtures/postal");

const QStringList FaultyBook = {
    u"600001,札幌市中央区北一条西2丁目,,,,,山田　太郎"_s,
    u"100-0001,東京都千代田区千代田1-1,,,,,佐藤　一郎"_s,
    u"5300001,東京都千代田区丸の内1-1,,,,,鈴木　花子"_s,
    u",札幌市北区麻生町5丁目,,,,,高橋　健"_s,
};

const QStringList RightBook = {
    u"〒100-0001,千代田区千代田1-1,,,,,佐藤　一郎"_s,
    u"0600001,札幌市中央区北一条西二丁目,,,,,山田　太郎"_s,
    u"004-0805,札幌市清田区里塚緑ヶ丘3-1,,,,,中村　修"_s,
};

} // namespace

class TestPostalCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checkExitStatus_data();
    void checkExitStatus();
    void checkReportsEachEntry();
    void printWarnsAndPrints();
    void printWithoutTheList();
    void oddLinesOfTheListAreCounted();
    void theSameReportFromTheCache();

private:
    QString Book(const QString &name, const QStringList &lines);
    Run Emblaro(const QStringList &arguments, const QString &listFolder = OwnList,
                const QString &cacheHome = QString());
    QTemporaryDir dir_;
};

void TestPostalCommand::initTestCase()
{
    QVERIFY(dir_.isValid());
}

QString TestPostalCommand::Book(const QString &name, const QStringList &lines)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(*UnicodeToAnsi(lines.join(u"\r\n"_s) + u"\r\n"_s));
    return path;
}

Run TestPostalCommand::Emblaro(const QStringList &arguments, const QString &listFolder,
                               const QString &cacheHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!cacheHome.isEmpty())
        environment.insert(u"XDG_CACHE_HOME"_s, cacheHome);
    environment.insert(u"EMBLARO_POSTAL_CHECK"_s, u"on"_s);
    environment.insert(u"EMBLARO_POSTAL_CODE_DIR"_s, listFolder);
    environment.insert(u"XDG_CONFIG_HOME"_s, dir_.filePath(u"config"_s));
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    // The program runs from its build folder, where it would keep a record of the cards it
    // prints beside itself: these prints keep none.
    QStringList given = arguments;
    if (given.value(0) == u"print"_s)
        given << u"--no-record"_s;
    process.start(QStringLiteral(EMBLARO_PROGRAM), given);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void TestPostalCommand::checkExitStatus_data()
{
    QTest::addColumn<QStringList>("book"); // empty: no such file
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // what standard error holds, in part; empty: nothing
    QTest::newRow("nothing suspicious") << RightBook << OwnList << 0 << QString();
    QTest::newRow("something suspicious") << FaultyBook << OwnList << 4 << QString();
    // The list is Japan's: a code abroad is no code of it, and is not checked against it.
    QTest::newRow("addresses abroad beside right ones")
        << RightBook + QStringList{u"NW1 6XE,Flat 4 Baker Row,London,,,,Emily Clarke"_s,
                                   u"62704,123 Main Street,Springfield IL,,,,John Smith"_s}
        << OwnList << 0 << QString();
    QTest::newRow("only the numbers asked, all right")
        << FaultyBook + QStringList{u"--records"_s, u"2"_s} << OwnList << 0 << QString();
    QTest::newRow("no list") << RightBook << dir_.filePath(u"nowhere"_s) << 6 << u"skkdic-extra"_s;
    QTest::newRow("no book") << QStringList() << OwnList << 2 << u"「missing.csv」"_s;
}

void TestPostalCommand::checkExitStatus()
{
    QFETCH(QStringList, book);
    QFETCH(QString, list);
    QFETCH(int, status);
    QFETCH(QString, err);
    QStringList arguments{u"check"_s};
    const qsizetype options = book.indexOf(u"--records"_s);
    if (book.isEmpty())
        arguments << dir_.filePath(u"missing.csv"_s);
    else
        arguments << Book(u"book.csv"_s, options < 0 ? book : book.mid(0, options))
                  << (options < 0 ? QStringList() : book.mid(options));
    const Run run = Emblaro(arguments, list);
    QCOMPARE(run.status, status);
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
    // The report alone: it names the entries it checked, or nothing when it could not.
    QCOMPARE(run.out.contains(u"件"_s), status == 0 || status == 4);
}

void TestPostalCommand::checkReportsEachEntry()
{
    const QString path = Book(u"faulty.csv"_s, FaultyBook);
    const QByteArray before = *UnicodeToAnsi(FaultyBook.join(u"\r\n"_s) + u"\r\n"_s);
    const Run run = Emblaro({u"check"_s, path});
    QCOMPARE(run.status, 4);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(u"番号 1（山田　太郎）: 郵便番号「600001」は6桁です。"_s) &&
                 lines[0].contains(u"060-0001"_s),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(u"番号 3（鈴木　花子）: "_s) &&
                 lines[1].contains(u"都道府県が違います"_s) && lines[1].contains(u"100-0005"_s),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(u"番号 4（高橋　健）: 郵便番号がありません。"_s) &&
                 lines[2].contains(u"001-0045"_s),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], u"4 件のうち 3 件の郵便番号が疑わしいです。住所録は書き換えていません。"_s);
    // The book is never written.
    QFile book(path);
    QVERIFY(book.open(QIODevice::ReadOnly));
    QCOMPARE(book.readAll(), before);
}

void TestPostalCommand::printWarnsAndPrints()
{
    const QString book = Book(u"print.csv"_s, FaultyBook);
    const QString pdf = dir_.filePath(u"out.pdf"_s);
    const Run run = Emblaro({u"print"_s, book, u"--output"_s, pdf});
    QCOMPARE(run.status, 0);
    for (const QString &told : {u"警告: 番号 1（山田　太郎）: "_s,
                                u"警告: 番号 3（鈴木　花子）: "_s, u"警告: 番号 4（高橋　健）: "_s})
        QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"番号 2"_s), qPrintable(run.err));
    QCOMPARE(PdfPageCount(pdf), 4);

    // The sender side carries no entry's code: the run checks nothing, and does not even look
    // for the list (a missing one would be told).
    const QString sender = dir_.filePath(u"sender.pdf"_s);
    const Run senderRun = Emblaro(
        {u"print"_s, book, u"--side"_s, u"sender"_s, u"--size"_s, u"0"_s, u"--output"_s, sender},
        dir_.filePath(u"nowhere"_s));
    QCOMPARE(senderRun.status, 0);
    QVERIFY2(!senderRun.err.contains(u"郵便番号"_s), qPrintable(senderRun.err));
    QCOMPARE(PdfPageCount(sender), 4);
}

// A missing or damaged list: one message, and the envelopes print.
void TestPostalCommand::printWithoutTheList()
{
    const QString book = Book(u"nolist.csv"_s, FaultyBook);
    const QString damaged = dir_.filePath(u"damaged"_s);
    QVERIFY(QDir().mkpath(damaged));
    for (const QString &name : {u"SKK-JISYO.zipcode"_s, u"SKK-JISYO.office.zipcode"_s}) {
        QFile file(damaged + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a list\n");
    }
    for (const QString &folder : {dir_.filePath(u"nowhere"_s), damaged}) {
        const QString pdf = dir_.filePath(u"nolist.pdf"_s);
        QFile::remove(pdf);
        const Run run = Emblaro({u"print"_s, book, u"--output"_s, pdf}, folder);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err.count(u"郵便番号簿"_s), 1);
        QVERIFY2(!run.err.contains(u"番号 1"_s), qPrintable(run.err));
        QCOMPARE(PdfPageCount(pdf), 4);
    }
}

// A list with lines not of its form: they are skipped, the run says how many, and the codes
// are checked by the rest.
void TestPostalCommand::oddLinesOfTheListAreCounted()
{
    const QString folder = dir_.filePath(u"oddlist"_s);
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : {u"SKK-JISYO.zipcode"_s, u"SKK-JISYO.office.zipcode"_s}) {
        QFile source(OwnList + u'/' + name);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        if (name == u"SKK-JISYO.zipcode"_s)
            bytes += "10000 /too short/\n1000002 /\xff/\n";
        QFile copy(folder + u'/' + name);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(bytes), bytes.size());
    }
    const Run run = Emblaro({u"check"_s, Book(u"odd.csv"_s, FaultyBook)}, folder);
    QCOMPARE(run.status, 4);
    QCOMPARE(run.err, u"警告: 郵便番号簿の 2 行は読めない形だったため、使いませんでした。\n"_s);
    QCOMPARE(run.out.count(u'\n'), 4);
}

// The first run keeps the list's index in the user's cache folder, the next reads it from
// there; where no cache can be kept, each run reads the list. Every run reports alike.
void TestPostalCommand::theSameReportFromTheCache()
{
    const QString book = Book(u"cached.csv"_s, FaultyBook);
    const QString cacheHome = dir_.filePath(u"cachehome"_s);
    const QString cacheFolder = cacheHome + u"/emblaro"_s;
    const Run first = Emblaro({u"check"_s, book}, OwnList, cacheHome);
    QCOMPARE(first.status, 4);
    QVERIFY(first.out.contains(u"4 件のうち 3 件"_s));
    const QStringList made = QDir(cacheFolder).entryList(QDir::Files);
    QCOMPARE(made.size(), 1);
    const QFileInfo before(cacheFolder + u'/' + made.first());
    const QDateTime madeAt = before.lastModified();

    const Run second = Emblaro({u"check"_s, book}, OwnList, cacheHome);
    QCOMPARE(second.status, first.status);
    QCOMPARE(second.out, first.out);
    QCOMPARE(second.err, first.err);
    QCOMPARE(QDir(cacheFolder).entryList(QDir::Files), made);
    QCOMPARE(QFileInfo(before.filePath()).lastModified(), madeAt);

    // A cache folder that cannot be made: its parent is a file.
    const QString blocked = dir_.filePath(u"blockedcache"_s);
    {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const Run alone = Emblaro({u"check"_s, book}, OwnList, blocked);
    QCOMPARE(alone.status, first.status);
    QCOMPARE(alone.out, first.out);
    QCOMPARE(alone.err, first.err);
}

QTEST_GUILESS_MAIN(TestPostalCommand)
#include "tst_postalcommand.moc"

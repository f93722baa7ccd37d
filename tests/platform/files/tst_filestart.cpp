// The start of a file: its first bytes up to a limit, the whole file when shorter, and never
// anything but a regular file, without waiting on a FIFO.
#include "platform/files/safefile.h"
#include "tests/support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

class TestFileStart : public QObject
{
    Q_OBJECT

private slots:
    void firstBytes_data();
    void firstBytes();
    void noRegularFile();
};

void TestFileStart::firstBytes_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("empty") << qsizetype(0) << qint64(100);
    QTest::newRow("shorter") << qsizetype(99) << qint64(100);
    QTest::newRow("as long") << qsizetype(100) << qint64(100);
    QTest::newRow("one byte longer") << qsizetype(101) << qint64(100);
    QTest::newRow("far longer") << qsizetype(3 << 20) << qint64(65536);
    QTest::newRow("no bytes wanted") << qsizetype(10) << qint64(0);
}

void TestFileStart::firstBytes()
{
    QFETCH(qsizetype, size);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    const QString path = dir.filePath(u"file"_s);
    QVERIFY(WriteFile(path, bytes));
    const SafeFileRead start = ReadRegularFileStart(path, limit);
    QCOMPARE(start.status, SafeFileRead::Read);
    QCOMPARE(start.bytes, bytes.left(qsizetype(limit)));
    // The whole-file read of the same limit refuses what is longer.
    QCOMPARE(ReadRegularFile(path, limit).status,
             size > limit ? SafeFileRead::Failed : SafeFileRead::Read);
}

void TestFileStart::noRegularFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(u"fifo"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(ReadRegularFileStart(fifo, 100).status, SafeFileRead::NotRegular);
    QCOMPARE(ReadRegularFileStart(dir.path(), 100).status, SafeFileRead::NotRegular);
    QCOMPARE(ReadRegularFileStart(dir.filePath(u"none"_s), 100).status, SafeFileRead::Missing);
}

QTEST_GUILESS_MAIN(TestFileStart)
#include "tst_filestart.moc"

// File names kept as the bytes the system holds: any name read from the system opens the same
// file again, and a message shows a byte that is no text in a form a person can read.
#include "platform/files/filename.h"
#include "platform/files/regularfile.h"

#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class TestFileName : public QObject
{
    Q_OBJECT

private slots:
    void bytesAndBack_data();
    void bytesAndBack();
    void opensTheFileOfThoseBytes();
};

void TestFileName::bytesAndBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("undecoded");
    QTest::newRow("ASCII") << QByteArray("book.csv") << u"book.csv"_s << false;
    QTest::newRow("UTF-8 Japanese") << QByteArray("住所録.csv") << u"住所録.csv"_s << false;
    QTest::newRow("beyond the BMP") << QByteArray("\xF0\xA0\xAE\xB7.csv") << u"𠮷.csv"_s << false;
    // 住所録 in code page 932, as a Windows zip leaves it.
    QTest::newRow("code page 932")
        << QByteArray("\x8F\x5A\x8F\x8A\x98\x5E.csv") << u"\\x8FZ\\x8F\\x8A\\x98^.csv"_s << true;
    QTest::newRow("a lone 0xFF") << QByteArray("x\xFF.pdf") << u"x\\xFF.pdf"_s << true;
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                  "b")
                                    << u"a\\xC0\\xAFb"_s << true;
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xB3\xBF") << u"\\xED\\xB3\\xBF"_s << true;
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << u"\\xF4\\x90\\x80\\x80"_s << true;
    QTest::newRow("cut short at the end")
        << QByteArray("abc\xE3\x81") << u"abc\\xE3\\x81"_s << true;
    QTest::newRow("text around a bad byte")
        << QByteArray("年賀\x82\xA0状") << u"年賀\\x82\\xA0状"_s << true;
    QTest::newRow("path with folders")
        << QByteArray("/tmp/\x81\x40/a.pdf") << u"/tmp/\\x81@/a.pdf"_s << true;
}

void TestFileName::bytesAndBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, undecoded);
    const QString name = FileNameFromBytes(bytes);
    QCOMPARE(FileNameBytes(name), bytes);
    QCOMPARE(ShownFileName(name), shown);
    QCOMPARE(HoldsUndecodedBytes(name), undecoded);
    if (!undecoded)
        QCOMPARE(name, QString::fromUtf8(bytes));
}

void TestFileName::opensTheFileOfThoseBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = dir.path().toUtf8() + "/\x8F\x5A\x8F\x8A\x98\x5E.csv";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "a,b\r\n", 5), ssize_t(5));
    ::close(fd);
    const OpenedFile opened = OpenRegularFile(FileNameFromBytes(path));
    QCOMPARE(opened.kind, FileKind::Regular);
    QCOMPARE(opened.size, qint64(5));
    // Qt's own decoding loses the bytes: that name opens nothing.
    QCOMPARE(OpenRegularFile(QString::fromUtf8(path)).kind, FileKind::Failed);
}

QTEST_GUILESS_MAIN(TestFileName)
#include "tst_filename.moc"

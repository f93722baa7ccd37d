#include "platform/files/oserror.h"

#include <QSet>
#include <QTest>
#include <cerrno>

// The reasons quoted in messages are the program's own Japanese, whatever errno holds.
class TestOsError : public QObject
{
    Q_OBJECT
private slots:
    void commonCausesHaveTheirOwnWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no space") << ENOSPC << QStringLiteral("ディスクの空き容量が足りません");
        QTest::newRow("no permission") << EACCES << QStringLiteral("アクセスする権限がありません");
        QTest::newRow("read-only") << EROFS << QStringLiteral("書き込みのできないディスクです");
        QTest::newRow("not a folder") << ENOTDIR << QStringLiteral("フォルダーではありません");
        QTest::newRow("not found")
            << ENOENT << QStringLiteral("ファイルまたはフォルダーが見つかりません");
        QTest::newRow("a folder") << EISDIR << QStringLiteral("ファイルではなくフォルダーです");
    }
    void commonCausesHaveTheirOwnWords()
    {
        QFETCH(int, error);
        QFETCH(QString, expected);
        QCOMPARE(SystemErrorText(error), expected);
    }

    void noErrnoGivesEnglish()
    {
        // Every errno the C library knows, and some it does not: no Latin letter reaches a user.
        for (int error = 0; error < 200; ++error) {
            const QString text = SystemErrorText(error);
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(error)));
            for (const QChar c : text)
                QVERIFY2(!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z'), qPrintable(text));
        }
        QVERIFY(SystemErrorText(9999).contains(QStringLiteral("9999")));
    }

    void lastErrorReadsErrno()
    {
        errno = EROFS;
        QCOMPARE(LastSystemErrorText(), SystemErrorText(EROFS));
    }
};

QTEST_GUILESS_MAIN(TestOsError)
#include "tst_oserror.moc"

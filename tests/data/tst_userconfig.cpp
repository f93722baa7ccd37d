#include "data/userconfig.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class UserConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultPlaceIsTheConfigurationFolder();
    void valuesSurviveAReopen();
    void unwritablePlaceIsTold();
    void cleanup();
};

void UserConfigTest::cleanup()
{
    Module1::SetUserConfigPathForTest(QString());
}

void UserConfigTest::defaultPlaceIsTheConfigurationFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication::setApplicationName(u"Emblaro"_s);
    QCOMPARE(Module1::UserConfigPath(), home.path() + u"/Emblaro/emblaro.conf"_s);
    qunsetenv("XDG_CONFIG_HOME");
}

void UserConfigTest::valuesSurviveAReopen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + u"/sub/emblaro.conf"_s;
    Module1::SetUserConfigPathForTest(path);
    {
        auto config = Module1::OpenUserConfig();
        config->setValue(u"Layout/Honorific"_s, u"様"_s);
        QString problem;
        QVERIFY(Module1::SaveUserConfig(*config, problem));
        QVERIFY(problem.isEmpty());
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(Module1::OpenUserConfig()->value(u"Layout/Honorific"_s).toString(), u"様"_s);
}

void UserConfigTest::unwritablePlaceIsTold()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A regular file where the folder should be: no user, root included, can write below it.
    QFile blocker(dir.path() + u"/file"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Module1::SetUserConfigPathForTest(dir.path() + u"/file/emblaro.conf"_s);
    auto config = Module1::OpenUserConfig();
    config->setValue(u"Layout/Honorific"_s, u"様"_s);
    QString problem;
    QVERIFY(!Module1::SaveUserConfig(*config, problem));
    QVERIFY2(problem.contains(u"保存できませんでした"_s), qPrintable(problem));
}

QTEST_GUILESS_MAIN(UserConfigTest)
#include "tst_userconfig.moc"

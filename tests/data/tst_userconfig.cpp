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
    void flapIsKeptPerPrinter();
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

// 「封筒の差し込み」 is each printer's own: setting one leaves the others as they were, a name
// with the characters QSettings reads as separators is still one printer, and a value edited
// into something else is the default, ふたを開いて.
void UserConfigTest::flapIsKeptPerPrinter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + u"/emblaro.conf"_s;
    Module1::SetUserConfigPathForTest(path);
    QString problem;
    QVERIFY(!Module1::FlapClosedFor(u"Office"_s));
    QVERIFY(Module1::StoreFlapClosed(u"Office"_s, true, problem));
    QVERIFY(Module1::StoreFlapClosed(u"Home"_s, false, problem));
    QVERIFY(Module1::StoreFlapClosed(u"a/b"_s, true, problem));
    QVERIFY(Module1::FlapClosedFor(u"Office"_s));
    QVERIFY(!Module1::FlapClosedFor(u"Home"_s));
    QVERIFY(!Module1::FlapClosedFor(u"Other"_s));
    QVERIFY(Module1::FlapClosedFor(u"a/b"_s));
    QVERIFY(!Module1::FlapClosedFor(u"a"_s));
    QVERIFY(Module1::StoreFlapClosed(u"Office"_s, false, problem));
    QVERIFY(!Module1::FlapClosedFor(u"Office"_s));
    QVERIFY(Module1::FlapClosedFor(u"a/b"_s));
    {
        auto config = Module1::OpenUserConfig();
        config->setValue(u"Flap/Home"_s, u"yes"_s);
        QVERIFY(Module1::SaveUserConfig(*config, problem));
    }
    QVERIFY(!Module1::FlapClosedFor(u"Home"_s));
    // Kept in the one configuration file, under its group.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("[Flap]"));
}

QTEST_GUILESS_MAIN(UserConfigTest)
#include "tst_userconfig.moc"

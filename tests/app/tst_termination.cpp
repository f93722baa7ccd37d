// The real program, ended by a signal the way a desktop ends it at logout, still writes its
// settings: the signal closes the window, and closing the window saves.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void signalSavesSettings_data();
    void signalSavesSettings();
};

void TestTermination::signalSavesSettings_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void TestTermination::signalSavesSettings()
{
    QFETCH(int, signal);
    // A copy of the program in a folder of its own: redo.dat lives beside the program.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(u"emblaro"_s);
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_PROGRAM), program));
    const QString settings = folder.filePath(u"redo.dat"_s);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, folder.path());
    process.setProcessEnvironment(environment);
    process.start(program, {});
    QVERIFY(process.waitForStarted());

    // Start-up creates the file; take it away, so only the save at the end can bring it back.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 20000);
    QTest::qWait(300); // let the window finish loading
    QVERIFY(QFile::remove(settings));

    QCOMPARE(::kill(process.processId(), signal), 0);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QFile saved(settings);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().endsWith("\r\n"));
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"

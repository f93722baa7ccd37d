// The real program, ended by a signal the way a desktop ends it at logout, still writes its
// settings: the signal closes the window, and closing the window saves. A save that fails then
// is told on standard error, and the program still ends: nobody is left to close a message box.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void signalSavesSettings_data();
    void signalSavesSettings();
    void signalEndsItBehindAMessageBox_data();
    void signalEndsItBehindAMessageBox();

private:
    // Starts a copy of the program in `folder` and waits until start-up has created redo.dat.
    static bool StartCopy(const QTemporaryDir &folder, QProcess &process,
                          const QStringList &arguments = {});
};

bool TestTermination::StartCopy(const QTemporaryDir &folder, QProcess &process,
                                const QStringList &arguments)
{
    // A copy of the program in a folder of its own: redo.dat lives beside the program.
    const QString program = folder.filePath(u"emblaro"_s);
    if (!QFile::copy(QStringLiteral(EMBLARO_PROGRAM), program))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, folder.path());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    const QString settings = folder.filePath(u"redo.dat"_s);
    if (!QTest::qWaitFor([&] { return QFile::exists(settings); }, 20000))
        return false;
    QTest::qWait(300); // let the window finish loading
    return true;
}

void TestTermination::signalSavesSettings_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("underTheName"); // what replaces redo.dat before the signal
    QTest::addColumn<QString>("reason");       // part of the message on standard error, or none
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM) << QString() << QString();
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP) << QString() << QString();
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << QString() << QString();
    QTest::newRow("SIGTERM, failed save: redo.dat a folder")
        << int(SIGTERM) << u"folder"_s << u"フォルダー"_s;
    QTest::newRow("SIGHUP, failed save: redo.dat a FIFO")
        << int(SIGHUP) << u"fifo"_s << u"名前付きパイプ"_s;
    QTest::newRow("SIGINT, failed save: redo.dat a folder")
        << int(SIGINT) << u"folder"_s << u"フォルダー"_s;
}

void TestTermination::signalSavesSettings()
{
    QFETCH(int, signal);
    QFETCH(QString, underTheName);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString settings = folder.filePath(u"redo.dat"_s);
    const QByteArray native = QFile::encodeName(settings);
    QProcess process;
    QVERIFY(StartCopy(folder, process));
    // Take the file away, so only the save at the end can bring it back; or put something in
    // its place that the save must not replace.
    QVERIFY(QFile::remove(settings));
    if (underTheName == u"fifo"_s)
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (underTheName == u"folder"_s)
        QVERIFY(QDir().mkdir(settings));

    QCOMPARE(::kill(process.processId(), signal), 0);
    // A message box would keep the program waiting for an OK that never comes.
    QVERIFY2(process.waitForFinished(20000), "the program did not end after the signal");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (reason.isEmpty()) {
        QVERIFY2(!errors.contains(u"設定ファイル"_s), qPrintable(errors));
        QFile saved(settings);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().endsWith("\r\n"));
        return;
    }
    QVERIFY2(errors.contains(u"設定ファイル"_s), qPrintable(errors));
    QVERIFY2(errors.contains(u"保存できませんでした"_s), qPrintable(errors));
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    // What stood under the name is still there, untouched.
    struct stat st = {};
    QCOMPARE(::lstat(native.constData(), &st), 0);
    QVERIFY(underTheName == u"fifo"_s ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
}

void TestTermination::signalEndsItBehindAMessageBox_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

// A book that cannot be read puts up a message box; the signal still saves the settings and
// ends the process, without anybody pressing OK.
void TestTermination::signalEndsItBehindAMessageBox()
{
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString settings = folder.filePath(u"redo.dat"_s);
    QProcess process;
    QVERIFY(StartCopy(folder, process, {folder.filePath(u"nothere.csv"_s)}));
    QTest::qWait(500); // the box is up once the open has run
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(QFile::remove(settings));

    QCOMPARE(::kill(process.processId(), signal), 0);
    QVERIFY2(process.waitForFinished(20000), "the program stayed behind its message box");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QFile saved(settings);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().endsWith("\r\n"));
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"

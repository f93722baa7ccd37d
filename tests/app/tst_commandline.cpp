// The real program given a book on its command line, as the desktop starts it for a CSV file
// opened with it: the book is opened and read at start-up, with no dialog in the way.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Waits up to timeoutMs for the file under watch to be closed after reading.
bool WaitForReadAndClose(int inotify, int timeoutMs)
{
    pollfd pfd{inotify, POLLIN, 0};
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (poll(&pfd, 1, int(timeoutMs - timer.elapsed())) <= 0)
            return false;
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_CLOSE_NOWRITE)
                return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void bookOnTheCommandLine_data();
    void bookOnTheCommandLine();
};

void TestCommandLine::bookOnTheCommandLine_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("full path") << false;
    QTest::newRow("name in the working folder") << true;
}

void TestCommandLine::bookOnTheCommandLine()
{
    QFETCH(bool, relative);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(u"emblaro"_s);
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_PROGRAM), program));
    const QString book = folder.filePath(u"住所録.csv"_s);
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_SOURCE_DIR "/tests/app/fixtures/book3.csv"), book));

    const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(inotify >= 0);
    QVERIFY(inotify_add_watch(inotify, QFile::encodeName(book).constData(),
                              IN_OPEN | IN_CLOSE_NOWRITE) >= 0);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, folder.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(program, {relative ? u"住所録.csv"_s : book});
    QVERIFY(process.waitForStarted());

    // Nothing but the program opens the book; with the open dialog up instead, it never would.
    const bool read = WaitForReadAndClose(inotify, 20000);
    ::close(inotify);
    QCOMPARE(::kill(process.processId(), SIGTERM), 0);
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(read);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

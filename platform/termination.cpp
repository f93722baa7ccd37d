#include "platform/termination.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may do almost nothing; it writes one byte, and the window's event loop
// reads it and closes the window.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalCame = 0;

void OnTerminationSignal(int)
{
    signalCame = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void CloseOnTerminationSignals(QWidget *window)
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window,
                     [window = QPointer<QWidget>(window)] {
                         char byte;
                         [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
                         if (window)
                             window->close();
                         // A message box up at that moment runs an event loop of its own,
                         // which would keep the process alive behind the closed window until
                         // somebody presses OK. The window has saved what it keeps: every loop
                         // ends, and any box shown from now on returns at once.
                         if (QWidget *modal = QApplication::activeModalWidget()) {
                             if (auto *dialog = qobject_cast<QDialog *>(modal))
                                 dialog->reject();
                             else
                                 modal->close();
                         }
                         QCoreApplication::exit(0);
                     });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

bool EndingBySignal()
{
    return signalCame != 0;
}

void ReportOnStandardError(const QString &message)
{
    QString line = message;
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "Emblaro: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// The program's window start, as its main makes it, with one difference: it ends as soon as the
// window has first been painted, without tearing anything down. Timing its whole run from
// outside gives the time from starting the program to its window on screen. With
// EMBLARO_PROBE_STEPS set it also writes, on standard error, the milliseconds since the process
// started at each step.
#include "app/form1.h"
#include "app/translations.h"
#include "platform/termination.h"
#include "platform/type/fonts.h"
#include "platform/waitnotice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

bool steps = false;

void Step(const char *what)
{
    if (!steps)
        return;
    // Since the process started: CLOCK_MONOTONIC against the start time /proc gives.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE *stat = std::fopen("/proc/self/stat", "r");
    unsigned long long startTicks = 0;
    if (stat) {
        // Field 22 is the start time in clock ticks after boot.
        char buffer[1024];
        const size_t read = std::fread(buffer, 1, sizeof buffer - 1, stat);
        buffer[read] = 0;
        std::fclose(stat);
        const char *p = buffer;
        for (int field = 1; field < 22 && *p; ++p)
            if (*p == ' ')
                ++field;
        startTicks = std::strtoull(p, nullptr, 10);
    }
    const double started = double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    const double ms = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - started;
    std::fprintf(stderr, "%s %.1f\n", what, ms);
}

// Set once the window's client area has had its first paint event.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    steps = qEnvironmentVariableIsSet("EMBLARO_PROBE_STEPS");
    Step("main");
    FontConfigurationAhead fontConfiguration;
    QApplication app(argc, argv);
    Step("application");
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    InstallQtTranslations(app);
    ShowWaitNotices();
    RemoveOldBoldFaceCopies();
    fontConfiguration.Wait();
    Step("translations");
    Form1 form;
    Step("window made");
    CloseOnTerminationSignals(&form);
    FirstPaint first;
    form.centralWidget()->installEventFilter(&first);
    form.show();
    Step("shown");
    while (!first.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Step("painted");
    std::fflush(stderr);
    std::_Exit(0);
}

#include "app/form1.h"
#include "app/printcommand.h"
#include "platform/termination.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before any window system is needed, so they work on a machine without one.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Emblaro %s\n", EMBLARO_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintCommandLineHelp();
        return 0;
    }
    // The command-line printer: no window, no display needed.
    if (argc >= 2 && std::strcmp(argv[1], "print") == 0)
        return RunPrintCommand(argc, argv, EMBLARO_VERSION);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    QApplication::setApplicationVersion(QStringLiteral(EMBLARO_VERSION));
    Form1 form;
    CloseOnTerminationSignals(&form);
    form.show();
    return QApplication::exec();
}

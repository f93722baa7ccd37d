#include "app/form1.h"
#include "app/printcommand.h"
#include "app/translations.h"
#include "app/windowstart.h"
#include "platform/files/filename.h"
#include "platform/termination.h"
#include "platform/type/fonts.h"
#include "platform/waitnotice.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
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
        WriteCommandLineHelp();
        return 0;
    }
    // The command-line printer: no window, no display needed.
    if (argc >= 2 && std::strcmp(argv[1], "print") == 0)
        return RunCommandLinePrint(argc, argv, EMBLARO_VERSION);
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0)
        return RunCheckCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "history") == 0)
        return RunHistoryCommand(argc, argv);
    // Everything else is for the window, which needs a desktop.
    if (!ReadyForWindow(argc, argv))
        return 1;

    // The system's font configuration is read while Qt starts; the window's first text waits
    // for it.
    FontConfigurationAhead fontConfiguration;
    WatchWindowSystemStart();
    QApplication app(argc, argv);
    WindowSystemStarted();
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    QApplication::setApplicationVersion(QStringLiteral(EMBLARO_VERSION));
    InstallQtTranslations(app);
    ShowWaitNotices();
    RemoveOldBoldFaceCopies();
    fontConfiguration.Wait();
    Form1 form;
    CloseOnTerminationSignals(&form);
    form.show();
    // One argument that is not an option is a book to open, as the desktop passes a CSV file
    // opened with the program (QApplication has taken its own options out of argv). Opened
    // from the event loop: a signal that closes the window while the open lets events run
    // then ends the loop, instead of coming before it and leaving it running with no window.
    if (argc == 2 && argv[1][0] != '-') {
        const QString book = FileNameFromBytes(argv[1]);
        QTimer::singleShot(0, &form, [&form, book] { form.OpenAddressBook(book); });
    }
    return QApplication::exec();
}

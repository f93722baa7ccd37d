#include "app/form1.h"
#include "app/translations.h"
#include "platform/termination.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before any window system is needed, so it works on a machine without one.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Emblaro %s\n", EMBLARO_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    QApplication::setApplicationVersion(QStringLiteral(EMBLARO_VERSION));
    InstallQtTranslations(app);
    Form1 form;
    CloseOnTerminationSignals(&form);
    form.show();
    return QApplication::exec();
}

// The program's main with one difference: it quits as soon as its window is first exposed.
// Timing its whole run from outside bounds the time from starting the program to its window.
#include "app/form1.h"

#include <QApplication>
#include <QWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    Form1 form;
    form.show();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

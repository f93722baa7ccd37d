#include "app/form1.h"
#include "platform/termination.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    Form1 form;
    CloseOnTerminationSignals(&form);
    form.show();
    return QApplication::exec();
}

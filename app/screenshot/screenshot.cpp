// Opens an address book in the real window, selects an entry, lets the preview draw and saves
// a picture of the window: the documentation's screenshot, made the way a user would see it.
#include "app/form1.h"
#include "data/settings.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

namespace {

// Runs the event loop for a while, or until `done` holds.
template <typename Done> bool WaitFor(Done done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        err << "usage: emblaro_screenshot BOOK.csv OUT.png [ROW]\n";
        return 2;
    }
    const int row = args.size() > 3 ? args[3].toInt() : 0;

    // A folder of its own, so the settings the picture shows are the defaults.
    QTemporaryDir folder;
    Module1::SetAppFolderForTest(folder.path() + u'/');
    // The open dialog is answered with the book instead of being shown.
    PlatformScript::Enable();
    PlatformScript::QueueOpenFileAnswer(args[1]);

    Form1 form;
    form.show();
    if (!WaitFor([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 5000))
        err << "screenshot: the window was never shown\n";
    WaitFor([&] { return form.isMaximized(); }, 2000);
    WaitFor([] { return false; }, 500); // the window manager settles the frame

    form.mnuFileOpen_Click();
    for (const QString &message : PlatformScript::TakeMessages())
        err << "screenshot: " << message << '\n';
    form.List1->SetListIndex(row);
    form.List1->setFocus();
    WaitFor([] { return false; }, 500);

    const QImage image = form.grab().toImage();
    if (image.isNull() || !image.save(args[2])) {
        err << "screenshot: could not write " << args[2] << '\n';
        return 1;
    }
    return 0;
}

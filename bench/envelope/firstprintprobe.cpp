// The first 宛名印刷 of a session: a process that starts as the window does (with what the
// window does once it is on screen), shows the preview of a typical entry on 長形３号 (a
// preview always comes before a print), then prints it to the
// built-in "PDF" printer once and writes how long that print took, in microseconds, from the
// command until the PDF has its name. Run by bench_envelope_addressee, one process a print.
#include "bench/support/typicalentry.h"
#include "envelope/addressee.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emblaro"));
    UseChou3();
    Module1::StoreAddressBook({TypicalEntry()});
    PictureBox box;
    Module1::PreviewFront(1, box);
    // As the window does once it is on screen: the default printer asked for and known, and
    // what the first print would make on its way made.
    DefaultPrinterLookup lookup;
    bool known = false;
    QObject::connect(&lookup, &DefaultPrinterLookup::Found, [&known] { known = true; });
    lookup.Start();
    while (!known)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Module1::PrepareFirstPrint();
    QElapsedTimer timer;
    timer.start();
    Module1::PrintFront(1);
    const qint64 took = timer.nsecsElapsed() / 1000;
    std::printf("%lld\n", static_cast<long long>(took));
    std::fflush(stdout);
    // What the process would do after the print is not part of the print.
    std::_Exit(0);
}

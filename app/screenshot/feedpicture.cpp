// emblaro_feedpicture FOLDER: the feeding pictures of the README, drawn by the routine the
// program shows them with, for 長形３号: FOLDER/feed-open.png and FOLDER/feed-closed.png.
#include "envelope/feedpicture.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: emblaro_feedpicture FOLDER\n", stderr);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const bool closed : {false, true}) {
        const QString path = folder.filePath(closed ? QStringLiteral("feed-closed.png")
                                                    : QStringLiteral("feed-open.png"));
        if (!Module1::FeedPicture(1, closed, false, 320).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

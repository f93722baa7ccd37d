// Build step: writes the program's icon into an icon-theme tree, OUT/<n>x<n>/apps/NAME.png for
// every size the window uses, so that the desktop's menu shows the same picture as the window.
//   emblaro_writeicons OUT NAME
#include "app/appicon.h"

#include <QDir>
#include <QString>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: emblaro_writeicons OUT NAME\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : EmblaroIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !EmblaroIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "emblaro_writeicons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

#pragma once

#include "bench/support/benchrun.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

// The main of a benchmark program that needs a QApplication. It runs headless unless a
// platform is asked for, with a home folder of its own (printed documents never land in the
// user's ~/PDF) and no CUPS printer in sight.
inline int RunQtBenchmarks(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("CUPS_SERVER", QFile::encodeName(home.filePath(QStringLiteral("no-cups.sock"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

#pragma once

#include <QString>

// The six user settings, in the order they stand in redo.dat.
struct PrintSettings
{
    float EnvelopeSize = 0; // 0 長形４号, 1 長形３号, 2 角形４号, 3 角形２号
    float ShiftDown = 0;    // print-position correction, mm along the envelope's long side
    float ShiftLeft = 0;    // print-position correction, mm across the envelope
    QString PrinterName;
    QString VerticalFont;
    QString HyphenChar;
};

namespace Module1 {

// The folder of the program file, ending in "/"; worked out once and kept for the run.
QString AppFolder();
// For tests: the folder AppFolder returns from now on.
void SetAppFolderForTest(const QString &folder);

PrintSettings GetSettings();
void PutSettings(const PrintSettings &settings);

// Reads redo.dat from AppFolder, creating it with the defaults when it is missing. A damaged
// file never stops the program: what cannot be read falls back to the defaults.
void LoadSettings();
// Replaces redo.dat atomically with the current settings. When the file cannot be written the
// former file stays whole and RuntimeError (in Japanese) tells why.
void SaveSettings();

} // namespace Module1

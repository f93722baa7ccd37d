#pragma once

#include "envelope/batchprint.h"
#include "envelope/honorific.h"

#include <QString>
#include <QStringList>
#include <optional>

// The options of `emblaro print`, as given; what is not given comes from redo.dat.
struct PrintOptions
{
    QString book;
    Module1::EnvelopeSide side = Module1::EnvelopeSide::Addressee;
    std::optional<QString> records; // the list as typed; all entries when not given
    std::optional<float> envelopeSize;
    std::optional<float> shiftDown;
    std::optional<float> shiftLeft;
    std::optional<QString> font; // with its "@"
    std::optional<QString> dash;
    std::optional<QString> printer;
    std::optional<Module1::HonorificMode> honorific; // the user configuration's when not given
    QString output;
    bool force = false;
    bool ignorePaperSize = false;   // print on a queue without the envelope's paper all the same
    std::optional<bool> flapClosed; // --flap closed; the printer's own setting when not given
    bool wait = false;              // follow the job to its end
    bool help = false;
    bool version = false;
};

// Reads the arguments after "print". False, with a Japanese message in `problem`, for an
// unknown option, a missing or bad value, or a second book. A value may follow its option as
// the next argument or after "=".
bool ParsePrintOptions(const QStringList &arguments, PrintOptions &options, QString &problem);

// The settings the run prints with: `stored` (from redo.dat) with the options laid over it.
PrintSettings ApplyPrintOptions(const PrintOptions &options, PrintSettings stored);

// The Japanese help of the command line, with examples, naming the settings file where the
// run reads it (beside the program, or in the user's configuration folder when installed).
QString PrintCommandHelp();

#pragma once

#include "app/sentchoice.h"
#include "data/tablecolumns.h"
#include "envelope/batchprint.h"
#include "envelope/honorific.h"
#include "text/digits.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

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
    std::optional<Module1::DigitsMode> digits;       // the user configuration's when not given
    QString output;
    bool force = false;
    bool ignorePaperSize = false;   // print on a queue without the envelope's paper all the same
    std::optional<bool> flapClosed; // --flap closed; the printer's own setting when not given
    bool wait = false;              // follow the job to its end
    std::optional<QString> tray;    // --tray: the printer's media-source; its kept tray else
    std::optional<WritingChoice> writing; // --writing; each entry's own when not given
    std::optional<bool> airMail;          // --air-mail, --no-air-mail; the user configuration's
    bool barcode = false; // --barcode: the customer barcode, else as the window is set up
    // --columns "見出し=欄,…": the field of each header cell named, for a book with a header
    // row; cells not named keep the field their name gives them. A cell may be named by its
    // place instead ("4列目=住所２"), which tells apart two cells of one name.
    std::vector<std::pair<QString, ColumnField>> columns;
    bool columnsGiven = false;
    bool rememberColumns = false; // keep the --columns choice for the header, as the window does
    bool includeMarked = false;   // print the entries the book marks not to print too
    // --not-sent, --received-not-sent: the entries by what the record says of the year.
    SentChoice sent = SentChoice::All;
    std::optional<int> year; // the year the cards are for; CardYear of today when not given
    bool noRecord = false;   // print without counting the cards as sent
    bool help = false;
    bool version = false;
};

// Reads the arguments after "print". False, with a Japanese message in `problem`, for an
// unknown option, a missing or bad value, or a second book. A value may follow its option as
// the next argument or after "=".
bool ParsePrintOptions(const QStringList &arguments, PrintOptions &options, QString &problem);

// A value of the command line as a message repeats it, in 「」: whole when it is short, else its
// first characters and its length, so that a value pasted by mistake (a whole file) does not
// fill the screen.
QString QuotedArgument(const QString &value);

// The settings the run prints with: `stored` (from redo.dat) with the options laid over it.
PrintSettings ApplyPrintOptions(const PrintOptions &options, PrintSettings stored);

// The place from 1 of the cell that a --columns name gives by its place (「4列目」, 「４列目」);
// nullopt for a header name.
std::optional<qsizetype> ColumnPlaceOf(const QString &name);

// The choice --columns gives for these header cells, one field per cell, in the order the
// option names them; a header name it gives that is not among the cells, or a place beyond
// the last cell, is set in unknown.
std::vector<ColumnField> ColumnsOfOption(const PrintOptions &options, const QStringList &cells,
                                         QString &unknown);

// The Japanese help of the command line, with examples, naming the settings file where the
// run reads it (beside the program, or in the user's configuration folder when installed).
QString CommandLineHelpText();

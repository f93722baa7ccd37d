// The command-line printer: the book read as the window reads it, the batch printed as the
// window prints it, every message in Japanese on standard error, and redo.dat only ever read.
#include "app/printcommand.h"

#include "app/papercheck.h"
#include "app/printoptions.h"
#include "data/addressbook.h"
#include "data/addressfile.h"
#include "data/csvmessages.h"
#include "data/csvreader.h"
#include "data/settings.h"
#include "data/settingsfile.h"
#include "envelope/batchprint.h"
#include "platform/files/errors.h"
#include "platform/files/oserror.h"
#include "platform/print/printer.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitStatus { Printed = 0, BadArguments = 1, BookRefused = 2, PrintFailed = 3 };

std::atomic<bool> interrupted{false};

void Interrupt(int)
{
    interrupted = true;
}

// Qt's own notes are English and meant for developers: the user reads only our messages.
void QuietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(message.toLocal8Bit().constData(), stderr);
        std::abort();
    }
}

void Tell(const QString &message)
{
    const QByteArray bytes = (message.endsWith(u'\n') ? message : message + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The book, read as the open command reads it. Returns the exit status when it is refused.
std::optional<int> ReadBook(const QString &path)
{
    AddressBookRead book = ReadAddressBookFile(path);
    if (!book.loaded) {
        Tell(book.message);
        return BookRefused;
    }
    // A record completed with empty values and the like: told, and the run goes on.
    if (!book.message.isEmpty())
        Tell(u"警告: "_s + book.message);
    Module1::StoreAddressBook(std::move(book.csv.records));
    return std::nullopt;
}

// redo.dat, read where the window reads it and never written: a missing or damaged file gives
// the defaults, as it does for the window.
PrintSettings StoredSettings(const QString &defaultPrinter)
{
    QString problem;
    const PrintSettings settings = Module1::ReadStoredSettings(defaultPrinter, problem);
    if (!problem.isEmpty())
        Tell(u"警告: "_s + problem);
    return settings;
}

QStringList PrinterNames()
{
    QStringList names;
    for (const PrinterItem &item : Printers.Items())
        names << item.DeviceName;
    return names;
}

// Makes the printer of the settings current; an error message when it is not installed.
QString ChoosePrinter(const QString &name, bool asked)
{
    if (name == PdfPrinterName) {
        Printer = PrinterItem{PdfPrinterName};
        return QString();
    }
    const QStringList names = PrinterNames();
    if (names.contains(name)) {
        Printer = PrinterItem{name};
        return QString();
    }
    if (!asked) {
        // redo.dat names a printer that has gone: the window would start on the default one.
        Tell(u"警告: 設定ファイルのプリンター「%1」はありません。「%2」に印刷します。"_s.arg(
            name, Printer.DeviceName()));
        return QString();
    }
    return u"プリンター「%1」はありません。使えるプリンター: %2"_s.arg(name, names.join(u"、"_s));
}

QString FontProblem(const QString &font)
{
    for (int i = 0; i < Printer.FontCount(); ++i) {
        if (Printer.Fonts(i) == font)
            return QString();
    }
    return u"縦書きのフォント「%1」はありません。"_s.arg(font.mid(1));
}

int Run(const PrintOptions &options)
{
    // Checked before anything is read: an existing file is never replaced without --force.
    if (!options.output.isEmpty() && !options.force && QFileInfo::exists(options.output)) {
        Tell(u"PDF ファイル「%1」は既にあります。置き換えるときは --force を付けて下さい。"_s.arg(
            options.output));
        return BadArguments;
    }
    if (options.records) {
        // The syntax first, before the book is read; the numbers once its size is known.
        const RecordList syntax = ParseRecordList(*options.records, INT32_MAX);
        if (!syntax.Ok()) {
            Tell(u"--records: "_s + syntax.problem);
            return BadArguments;
        }
    }
    if (const std::optional<int> refused = ReadBook(options.book))
        return *refused;

    // The system's default printer is asked for only when it can matter.
    const bool printerGiven = options.printer || !options.output.isEmpty();
    const PrintSettings stored =
        StoredSettings(printerGiven ? PdfPrinterName : DefaultPrinterName());
    const PrintSettings settings = ApplyPrintOptions(options, stored);
    Module1::PutSettings(settings);

    const QString sideProblem = Module1::SideProblem(options.side, settings);
    if (!sideProblem.isEmpty()) {
        Tell(sideProblem);
        return BadArguments;
    }
    if (options.font) {
        const QString problem = FontProblem(*options.font);
        if (!problem.isEmpty()) {
            Tell(problem);
            return BadArguments;
        }
    }
    const QString printerProblem = ChoosePrinter(settings.PrinterName, options.printer.has_value());
    if (!printerProblem.isEmpty()) {
        Tell(printerProblem);
        return BadArguments;
    }
    const RecordList records = options.records
                                   ? ParseRecordList(*options.records, Module1::BookCount())
                                   : AllRecords(Module1::BookCount());
    if (!records.Ok()) {
        Tell(u"--records: "_s + records.problem);
        return BadArguments;
    }

    // A queue without the envelope's paper would print it centred on other paper; refused
    // unless asked for, as nothing of it could be used.
    if (options.output.isEmpty() && !options.ignorePaperSize) {
        const QString refusal = PaperRefusal(SidePage(options.side, settings.EnvelopeSize));
        if (!refusal.isEmpty()) {
            Tell(refusal);
            return PrintFailed;
        }
    }
    if (!options.output.isEmpty())
        Printer.SetOutputFile(QFileInfo(options.output).absoluteFilePath(), options.force);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    QString where;
    try {
        where = Module1::PrintBatch(
            options.side, records, settings, [terminal](std::int64_t done, std::int64_t total) {
                if (terminal)
                    std::fprintf(stderr, "\r印刷中 %lld/%lld", static_cast<long long>(done),
                                 static_cast<long long>(total));
                return !interrupted.load();
            });
    } catch (const RuntimeError &error) {
        if (terminal)
            std::fputs("\n", stderr);
        Tell(error.Description());
        return PrintFailed;
    }
    if (terminal)
        std::fputs("\n", stderr);
    // Empty only when the batch was cancelled between pages; once the document was printed, a
    // late Ctrl+C changes nothing.
    if (where.isEmpty()) {
        Tell(u"中断しました。何も印刷していません。"_s);
        return PrintFailed;
    }
    Tell(u"%1 通を印刷しました: %2"_s.arg(records.Count()).arg(where));
    return Printed;
}

} // namespace

void PrintCommandLineHelp()
{
    const QByteArray help = PrintCommandHelp().toUtf8();
    std::fwrite(help.constData(), 1, size_t(help.size()), stdout);
}

int RunPrintCommand(int argc, char *argv[], const char *version)
{
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    PrintOptions options;
    QString problem;
    if (!ParsePrintOptions(arguments, options, problem)) {
        Tell(problem);
        return BadArguments;
    }
    if (options.help) {
        PrintCommandLineHelp();
        return Printed;
    }
    if (options.version) {
        std::printf("Emblaro %s\n", version);
        return Printed;
    }

    // No window is ever shown: the offscreen platform needs no display, and starts faster.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    // Qt reads no options of ours as its own: it gets the program's name alone.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QGuiApplication::setApplicationName(u"Emblaro"_s);
    // Ctrl+C or a termination ends the batch between pages, and nothing of it is left.
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    return Run(options);
}

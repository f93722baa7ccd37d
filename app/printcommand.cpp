// The command-line printer: the book read as the window reads it, the batch printed as the
// window prints it, every message in Japanese on standard error, and redo.dat only ever read.
#include "app/printcommand.h"

#include "app/batchrun.h"
#include "app/papercheck.h"
#include "app/postalwarnings.h"
#include "app/printoptions.h"
#include "app/sentchoice.h"
#include "data/addressbook.h"
#include "data/addressfile.h"
#include "data/columnmemory.h"
#include "data/sentrecord.h"
#include "data/settings.h"
#include "data/userconfig.h"
#include "envelope/batchprint.h"
#include "envelope/geometry.h"
#include "envelope/honorific.h"
#include "envelope/postcardsender.h"
#include "envelope/recordlist.h"
#include "platform/files/errors.h"
#include "platform/files/filename.h"
#include "platform/files/outputpath.h"
#include "platform/print/cups/connection.h"
#include "platform/print/cups/job.h"
#include "platform/print/cups/paper.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/type/fonts.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <future>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitStatus {
    Printed = 0,
    BadArguments = 1,
    BookRefused = 2,
    PrintFailed = 3,
    // emblaro check: some postal codes look wrong.
    Suspicious = 4,
    // Sent, and then its end could not be seen: it may print or not. Never 3, so that a script
    // that sends again on 3 does not print twice.
    EndUnknown = 5,
    // emblaro check: the post office's list cannot be used.
    NoPostalList = 6,
};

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
    // A name given in bytes that are no UTF-8 shows them as "\xFF".
    const QString shown = EscapedText(message);
    const QByteArray bytes = (shown.endsWith(u'\n') ? shown : shown + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The book read has a header row: what its entries lack was told as it was read.
bool bookHasHeader = false;

// Whether a header cell's name looks like it holds what is missing: a word of it in the name.
bool LooksLike(const QString &cell, const QStringList &words)
{
    const QString folded = FoldedColumnName(cell);
    return std::any_of(words.begin(), words.end(),
                       [&](const QString &word) { return folded.contains(word); });
}

// Whether --columns can name cell i alone: no other cell has its name.
bool NamedApart(const QStringList &cells, qsizetype i)
{
    const QString folded = FoldedColumnName(cells[i]);
    for (qsizetype j = 0; j < cells.size(); ++j)
        if (j != i && FoldedColumnName(cells[j]) == folded)
            return false;
    return true;
}

// What the refusal of a book whose columns are not known adds: its header cells, and how to
// name them with --columns. The example maps a cell that no name of the table explains, that
// looks like what is missing and that --columns can name alone; with none such, it names no
// cell of the book.
QString ColumnsHint(const TableHeader &header)
{
    struct Missing
    {
        QString field;
        QStringList words;
    };
    std::vector<Missing> missing;
    if (!HasNameColumn(header.roles))
        missing.push_back({u"氏名"_s, {u"名"_s, u"氏"_s, u"name"_s, u"なまえ"_s, u"宛名"_s}});
    if (!HasAddressColumn(header.roles))
        missing.push_back(
            {u"住所１"_s,
             {u"住所"_s, u"所在"_s, u"住まい"_s, u"address"_s, u"addr"_s, u"street"_s}});
    if (missing.empty())
        return QString();
    std::vector<bool> taken(std::size_t(header.cells.size()), false);
    QStringList example;
    for (const Missing &what : missing) {
        QString cell = u"見出し"_s;
        for (qsizetype i = 0; i < header.cells.size(); ++i) {
            if (taken[std::size_t(i)] ||
                header.roles[std::size_t(i)].field != ColumnField::Unused ||
                header.cells[i].trimmed().isEmpty() || !LooksLike(header.cells[i], what.words) ||
                !NamedApart(header.cells, i))
                continue;
            taken[std::size_t(i)] = true;
            cell = header.cells[i].trimmed();
            break;
        }
        example << cell + u'=' + what.field;
    }
    return u"見出し: "_s + header.cells.join(u"、"_s) +
           u"\n--columns \"%1\" のように、見出し=欄 をコンマで区切って指定して下さい。"_s.arg(
               example.join(u','));
}

// What the refusal of a book with two cells of one name adds: how --columns names one of them
// by its place. The example gives the later cell what such a second column most often holds
// (the building after an address, joint names after a name), else nothing. Empty when
// `roles` (the columns as the book was read) repeat no cell.
QString TwinColumnsHint(const TableHeader &header, const std::vector<ColumnRole> &roles)
{
    const std::optional<std::pair<qsizetype, qsizetype>> twins =
        RepeatedColumns(header.cells, roles);
    if (!twins)
        return QString();
    const ColumnField field = roles[std::size_t(twins->first)].field;
    const ColumnField second = field == ColumnField::Address1 ? ColumnField::Address2
                               : field == ColumnField::Name   ? ColumnField::JointNames
                                                              : ColumnField::Unused;
    return u"または、--columns \"%1列目=%2\" のように、同じ見出しの列を何列目かで指定して下さい。"_s
        .arg(QString::number(twins->second + 1), ChoiceNameOf(ColumnRole{second}));
}

// The book, read as the open command reads it, its columns as --columns gives them or as the
// window last chose them. Returns the exit status when it is refused.
std::optional<int> ReadBook(const PrintOptions &options)
{
    QString remembered;
    QString unknown;
    const ColumnsFor columns = options.columnsGiven ? ColumnsFor([&](const TableHeader &header) {
        return std::optional(
            RolesOfChoice(header.cells, ColumnsOfOption(options, header.cells, unknown)));
    })
                                                    : Module1::RememberedColumnsFor(remembered);
    AddressBookRead book = ReadAddressBookFile(options.book, columns);
    if (!remembered.isEmpty())
        Tell(u"警告: "_s + remembered);
    if (!unknown.isEmpty()) {
        if (ColumnPlaceOf(unknown))
            Tell(u"--columns の%1は住所録にありません（%2 列までです）。見出し: %3"_s.arg(
                QuotedArgument(unknown), QString::number(book.table->cells.size()),
                book.table->cells.join(u"、"_s)));
        else
            Tell(u"--columns の見出し%1は住所録にありません。見出し: %2"_s.arg(
                QuotedArgument(unknown), book.table->cells.join(u"、"_s)));
        return BadArguments;
    }
    if (options.columnsGiven && !book.table && book.loaded)
        Tell(u"警告: 「%1」には見出しの行がないため、--columns は使いませんでした。"_s.arg(
            ShownFileName(LastPartOfFileName(options.book))));
    if (!book.loaded) {
        QString hint;
        if (book.needsColumns) {
            // The roles the book was refused by, as the choice or the names gave them.
            std::optional<std::vector<ColumnRole>> roles =
                columns ? columns(*book.table) : std::nullopt;
            if (!roles) {
                roles.emplace();
                for (const QString &cell : book.table->cells)
                    roles->push_back(RoleOfColumn(cell));
            }
            hint = TwinColumnsHint(*book.table, *roles);
            if (hint.isEmpty())
                hint = ColumnsHint(*book.table);
        }
        Tell(hint.isEmpty() ? book.message : book.message + u'\n' + hint);
        return BookRefused;
    }
    // The choice is kept once it has read the book; the book is printed even when it cannot be.
    if (options.rememberColumns && book.table) {
        QString problem;
        if (!Module1::RememberColumns(
                book.table->cells, ColumnsOfOption(options, book.table->cells, unknown), problem))
            Tell(u"警告: "_s + problem);
    }
    // A record completed with empty values and the like: told, and the run goes on.
    if (!book.message.isEmpty())
        Tell(u"警告: "_s + book.message);
    bookHasHeader = book.table.has_value();
    Module1::StoreAddressBook(std::move(book.entries.records), ColumnsOfBook(book.table));
    return std::nullopt;
}

// The entries of a book without a header row that are printed with no address or no name; a
// table book has told them as it was read.
void TellLackingEntries(const RecordList &records)
{
    if (bookHasHeader)
        return;
    const LackingEntries lacking = LackingEntriesOf(records, Module1::AddressBook);
    if (!lacking.noAddress.empty())
        Tell(u"警告: 住所のない宛先が %1 件あります（%2）。そのまま印刷します。"_s
                 .arg(lacking.noAddress.size())
                 .arg(EntryNumbersText(lacking.noAddress)));
    if (!lacking.noName.empty())
        Tell(u"警告: 氏名のない宛先が %1 件あります（%2）。そのまま印刷します。"_s
                 .arg(lacking.noName.size())
                 .arg(EntryNumbersText(lacking.noName)));
}

// The entries whose postal codes look wrong, each told; printing goes on.
void TellPostalCodes(const RecordList &records)
{
    const std::vector<SuspiciousEntry> found = SuspiciousEntries(records);
    if (const QString notice = TakePostalListNotice(); !notice.isEmpty())
        Tell(u"警告: "_s + notice);
    for (const SuspiciousEntry &entry : found)
        Tell(u"警告: "_s + SuspiciousEntryLine(entry));
}

// What 全件 prints, or the numbers given.
RecordList RecordsOfOptions(const PrintOptions &options)
{
    return options.records         ? ParseRecordList(*options.records, Module1::BookCount())
           : options.includeMarked ? AllRecords(Module1::BookCount())
                                   : UnmarkedRecords(Module1::AddressBook);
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

// The sentence for a scheduler that could not be asked about `printer`.
QString SchedulerProblem(CupsTrouble trouble, const QString &printer)
{
    return CupsTroubleMessage(trouble, printer, 0, (CupsTimeoutMs() + 999) / 1000);
}

// Makes the printer the run prints on current: the one --printer names, else the system's
// default as lp chooses it (LPDEST, PRINTER, the user's lpoptions, the scheduler's), the same
// rule as the window's. An error message when it cannot be, with `status` the exit status it
// calls for: a printer that is not there 1, a print system that is down or silent 3.
QString ChoosePrinter(const PrintOptions &options, int &status, bool &noScheduler)
{
    status = BadArguments;
    noScheduler = false;
    if (!options.output.isEmpty() || options.printer == PdfPrinterName) {
        Printer = PrinterItem{PdfPrinterName};
        return QString();
    }
    if (options.printer) {
        const QString &name = *options.printer;
        const QStringList names = PrinterNames();
        if (names.contains(name)) {
            Printer = PrinterItem{name};
            return QString();
        }
        // A print system that is down or silent tells nothing of whether the printer exists.
        if (const std::optional<CupsTrouble> trouble = SchedulerTrouble()) {
            status = PrintFailed;
            return SchedulerProblem(*trouble, name);
        }
        return u"プリンター「%1」はありません。使えるプリンター: %2"_s.arg(name,
                                                                           names.join(u"、"_s));
    }
    const DefaultPrinterAnswer answer = LookUpDefaultPrinter();
    if (!answer.missing.isEmpty())
        return MissingDefaultPrinter() +
               u"--printer でプリンターを指定するか、既定のプリンターを直して下さい。"_s;
    if (!answer.reached && options.wait) {
        // What --wait follows is a job on paper: a PDF would be no answer to it.
        status = PrintFailed;
        return (answer.trouble == CupsTrouble::NoAnswer
                    ? u"印刷システムが %1 秒待っても応答しないため、既定のプリンターが分かりません。"_s
                          .arg((CupsTimeoutMs() + 999) / 1000)
                    : u"印刷システムに接続できないため、既定のプリンターが分かりません。"_s) +
               u"--wait のときは PDF に保存しません。"_s;
    }
    Printer = PrinterItem{answer.name.isEmpty() ? PdfPrinterName : answer.name};
    noScheduler = !answer.reached;
    return QString();
}

QString FontProblem(const QString &font)
{
    for (int i = 0; i < Printer.FontCount(); ++i) {
        if (Printer.Fonts(i) == font)
            return QString();
    }
    return u"縦書きのフォント「%1」はありません。"_s.arg(font.mid(1));
}

// Sleeps `ms`, waking early for Ctrl+C.
void Nap(int ms)
{
    for (int slept = 0; slept < ms && !interrupted.load(); slept += 50)
        QThread::msleep(50);
}

// Follows the job to its end, telling each change on a terminal. Printed when it completed;
// PrintFailed, saying why, when it stopped, was aborted, cancelled or held, or waits on a paused
// queue (told at once, the job left waiting); EndUnknown when the scheduler stopped answering
// or the wait was given up with Ctrl+C, as the job may still print.
int WaitForJob(const QString &document, std::int64_t envelopes, bool terminal)
{
    QString printer;
    int jobId = 0;
    if (!SplitCupsDocument(document, printer, jobId))
        return Printed;
    QElapsedTimer followed;
    followed.start();
    QString shown;
    for (;;) {
        CupsJobState state;
        if (!ReadCupsJobState(printer, jobId, state, &interrupted)) {
            if (interrupted.load())
                break;
            Tell(u"印刷システムが応答しないため、ジョブ %1 の状態を確認できません。"
                 u"印刷されたかどうか分かりません。"_s.arg(document));
            return EndUnknown;
        }
        const QString text = CupsJobStatusText(printer, document, state);
        const CupsJobOutcome outcome = CupsJobOutcomeOf(state);
        if (outcome == CupsJobOutcome::Printed) {
            Tell(u"%1 通を印刷しました: %2"_s.arg(envelopes).arg(document));
            return Printed;
        }
        if (text != shown && (terminal || outcome == CupsJobOutcome::NotPrinted))
            Tell(text);
        shown = text;
        if (outcome == CupsJobOutcome::NotPrinted)
            return PrintFailed;
        Nap(CupsJobLookIntervalMs(followed.elapsed()));
        if (interrupted.load())
            break;
    }
    Tell(u"待つのをやめました。ジョブ %1 は送ってあります。印刷されたかどうか分かりません。"_s.arg(
        document));
    return EndUnknown;
}

// Why --tray cannot be had on the current printer: a name it does not list among its trays.
// A printer that lists none (one without a driver) is sent the name as it is.
QString TrayProblem(const QString &tray)
{
    if (Printer.DeviceName() == PdfPrinterName)
        return {};
    const QList<CupsTray> trays = PrinterTrays(Printer.DeviceName());
    QStringList names;
    for (const CupsTray &known : trays) {
        if (known.keyword == tray.toUtf8())
            return {};
        names << QString::fromUtf8(known.keyword) + u'（' + known.name + u'）';
    }
    if (trays.isEmpty())
        return {};
    return u"プリンター「%1」にトレイ「%2」はありません。使えるトレイ: %3"_s.arg(
        Printer.DeviceName(), tray, names.join(u"、"_s));
}

// Asks on the terminal how the envelope goes into `printer`; nothing when the answer is none.
std::optional<bool> AskFeedOnTerminal(const QString &printer, const PrintSettings &settings,
                                      Module1::EnvelopeSide side)
{
    Tell(FeedQuestion(printer, settings.EnvelopeSize, side == Module1::EnvelopeSide::Sender) +
         u"\n  1: ふたを閉じて\n  2: ふたを開いて\n番号を入力して下さい（ほかは印刷しません）: "_s);
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return std::nullopt;
    const QByteArray answer = QByteArray(line).trimmed();
    if (answer == "1")
        return true;
    if (answer == "2")
        return false;
    return std::nullopt;
}

// Sets how the envelope is fed on the printer: as --flap says (kept for the printer from then
// on), as the printer is set, or for a printer's first envelope as its driver allows, asking on
// a terminal. Without a terminal a feed that only the user can tell refuses the run.
std::optional<int> SettleFeed(const PrintOptions &options, PrintSettings &fed)
{
    const QString printer = Printer.DeviceName();
    const bool onPaper = options.output.isEmpty() && printer != PdfPrinterName;
    if (options.flapClosed) {
        fed.FlapClosed = *options.flapClosed;
        QString problem;
        if (onPaper && !Module1::IsPostcard(fed.EnvelopeSize) &&
            !Module1::StoreFlapClosed(printer, fed.FlapClosed, problem))
            Tell(u"警告: "_s + problem);
        return std::nullopt;
    }
    if (!onPaper) {
        // "PDF" as the window sets it up; a file of its own is the opened envelope.
        fed.FlapClosed = options.output.isEmpty() && Module1::FlapClosedFor(printer);
        return std::nullopt;
    }
    const FirstFeed feed = FeedOfPrinter(options.side, fed.EnvelopeSize);
    if (!feed.problem.isEmpty())
        Tell(u"警告: "_s + feed.problem);
    if (feed.noAnswer) {
        Tell(SchedulerProblem(CupsTrouble::NoAnswer, printer));
        return PrintFailed;
    }
    fed.FlapClosed = feed.flapClosed;
    if (feed.kind == FirstFeed::Cancelled) {
        Tell(u"中断しました。何も印刷していません。"_s);
        return PrintFailed;
    }
    if (feed.kind != FirstFeed::Ask)
        return std::nullopt;
    if (isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1) {
        const std::optional<bool> answer = AskFeedOnTerminal(printer, fed, options.side);
        if (!answer) {
            Tell(u"何も印刷していません。"_s);
            return PrintFailed;
        }
        fed.FlapClosed = *answer;
        QString problem;
        if (!Module1::StoreFlapClosed(printer, fed.FlapClosed, problem))
            Tell(u"警告: "_s + problem);
        return std::nullopt;
    }
    Tell(u"プリンター「%1」に封筒を印刷するのは初めてで、封筒の差し込み方が分かりません。"
         u"印刷しませんでした。一度だけ --flap closed（ふたを閉じて）か --flap open（ふたを"
         u"開いて）を付けて印刷して下さい。次からはその差し込み方で印刷します。"_s.arg(printer));
    return PrintFailed;
}

// Checked before anything is read, so that a name that can never be written is told at once:
// an existing file is never replaced without --force, and a folder or a link to nowhere never.
QString OutputProblem(const PrintOptions &options)
{
    if (options.output.isEmpty())
        return QString();
    const QString shown = ShownFileName(options.output);
    const OutputPath output = InspectOutputPath(options.output);
    switch (output.kind) {
    case OutputPath::Free:
        return QString();
    case OutputPath::Existing:
        return options.force
                   ? QString()
                   : u"PDF ファイル「%1」は既にあります。置き換えるときは --force を付けて下さい。"_s
                         .arg(shown);
    case OutputPath::Folder:
        return u"--output の「%1」はフォルダーです。PDF ファイルの名前を指定して下さい。"_s.arg(
            shown);
    case OutputPath::BrokenLink:
        return u"--output の「%1」はリンク先のないシンボリックリンクです。別の名前を指定して下さい。"_s
            .arg(shown);
    case OutputPath::TooLong:
        return u"--output のファイル名「%1」は長すぎます（このフォルダーでは %2 バイトまでです）。"_s
            .arg(shown)
            .arg(output.maxNameBytes);
    }
    return QString();
}

int Run(const PrintOptions &options, FontConfigurationAhead &fonts)
{
    if (const QString problem = OutputProblem(options); !problem.isEmpty()) {
        Tell(problem);
        return BadArguments;
    }
    if (options.records) {
        // The syntax first, before the book is read; the numbers once its size is known.
        const QString problem = RecordListWritingProblem(*options.records);
        if (!problem.isEmpty()) {
            Tell(u"--records: "_s + problem);
            return BadArguments;
        }
    }
    // A configuration file that cannot be read, or only in part, is said once; the run goes on
    // with what could be read.
    const QString configProblem = Module1::CheckUserConfig();
    if (!configProblem.isEmpty())
        Tell(u"警告: "_s + configProblem);
    if (const std::optional<int> refused = ReadBook(options))
        return *refused;
    // The record of what was sent: read for a choice by it, kept for the cards printed.
    const int year = options.year.value_or(CardYear(QDate::currentDate()));
    // It is read with --no-record too: 全件 leaves out the year's 喪中.
    SentRecord record = SentRecord::Open(options.book, Module1::AddressBook);
    if (!record.Notice().isEmpty())
        Tell(u"警告: "_s + record.Notice());
    // The printer's fonts are the first asked for, as the printer is chosen.
    fonts.Wait();

    // One wait at most for a scheduler that does not answer, whatever is asked of it before
    // the envelopes are laid out: the default printer, the printers, the paper. The sending
    // has a deadline of its own, as a long batch's layout must not use it up.
    std::optional<CupsPrintDeadline> deadline;
    deadline.emplace();
    int printerStatus = BadArguments;
    bool noScheduler = false; // "PDF" stands in for a print system that did not answer
    const QString printerProblem = ChoosePrinter(options, printerStatus, noScheduler);
    if (!printerProblem.isEmpty()) {
        Tell(printerProblem);
        return printerStatus;
    }
    // redo.dat's printer is the printer panel's remembered choice; it chooses no printer here.
    PrintSettings settings = ApplyPrintOptions(options, StoredSettings(Printer.DeviceName()));
    // The correction kept for this printer and size, as the window would show it, unless the
    // options give one.
    if (const auto kept = Module1::CorrectionFor(Printer.DeviceName(), settings.EnvelopeSize)) {
        settings.ShiftDown = options.shiftDown.value_or(kept->first);
        settings.ShiftLeft = options.shiftLeft.value_or(kept->second);
    }
    Module1::PutSettings(settings);
    // The window's settings unless given; the file is only read.
    Module1::SetChosenHonorific(options.honorific ? options.honorific : Module1::StoredHonorific());
    Module1::SetCurrentDigits(
        options.digits.value_or(Module1::StoredDigits().value_or(Module1::DigitsMode::Kanji)));
    // The card's sender as the window keeps it, so that a card prints here as it does there.
    Module1::SetCurrentPostcardSender(Module1::ReadStoredPostcardSender());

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
    // How the envelope is fed: as asked, else as this printer is set up.
    PrintSettings fed = settings;
    if (const std::optional<int> refused = SettleFeed(options, fed))
        return *refused;
    fed.CustomerBarcode = options.barcode || Module1::StoredCustomerBarcode();
    Module1::PutSettings(fed);
    // All entries but those the book marks, unless asked for; numbers given print as given.
    // The numbers given print as given, and --include-marked prints every entry; otherwise
    // the book's marks and the year's 喪中 are left out, and told.
    const bool byRecord =
        !options.records && (options.sent != SentChoice::All || !options.includeMarked);
    const SentSelection chosen = byRecord ? ChooseEntries(Module1::AddressBook, record, year,
                                                          options.sent, options.includeMarked)
                                          : SentSelection{RecordsOfOptions(options)};
    const RecordList &records = chosen.records;
    if (!records.Ok()) {
        Tell((options.records ? u"--records: "_s : QString()) + records.problem);
        return options.sent == SentChoice::All ? BadArguments : Printed;
    }
    if (chosen.marked > 0)
        Tell(MarkedLeftOutText(chosen.marked) + u"。"_s);
    if (chosen.mourning > 0)
        Tell(MourningLeftOutText(chosen.mourning) + u"（"_s + CardYearText(year) + u"）。"_s);
    if (options.side == Module1::EnvelopeSide::Addressee) {
        TellPostalCodes(records);
        TellLackingEntries(records);
    }

    // A queue without the envelope's paper would print it centred on other paper; refused
    // unless asked for, as nothing of it could be used.
    if (options.output.isEmpty() && !options.ignorePaperSize) {
        const QString refusal =
            PaperRefusal(SidePage(options.side, fed.EnvelopeSize, fed.FlapClosed));
        if (!refusal.isEmpty()) {
            Tell(refusal);
            return PrintFailed;
        }
        if (const QString sheet = TakeDriverSheet(); !sheet.isEmpty())
            Tell(sheet);
        // What the printer cannot reach is told, and the batch printed all the same.
        Printer.BeforeSending = [](const DocumentInk &ink) {
            const QString outside = InkOutsideText(ink);
            if (!outside.isEmpty())
                Tell(u"警告: "_s + QString(outside).replace(u"\n"_s, u"\n警告: "_s));
            return true;
        };
    }
    if (options.output.isEmpty()) {
        if (options.tray) {
            if (const QString problem = TrayProblem(*options.tray); !problem.isEmpty()) {
                Tell(problem);
                return BadArguments;
            }
            Printer.Tray = options.tray->toUtf8();
        } else {
            TakePrinterTray(fed.EnvelopeSize);
        }
    }
    deadline.reset();
    const bool toPdf = !options.output.isEmpty() || Printer.DeviceName() == PdfPrinterName;
    if (toPdf && options.output.isEmpty() && noScheduler)
        Tell(u"印刷システムに接続できないため、PDF に保存します。"_s);
    if (!options.output.isEmpty())
        Printer.SetOutputFile(AbsoluteFileName(options.output), options.force);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    QString where;
    std::vector<Module1::UnfitEntry> unfit, noBarcode;
    try {
        where = Module1::PrintBatch(
            options.side, records, fed,
            [terminal](std::int64_t done, std::int64_t total) {
                if (terminal)
                    std::fprintf(stderr, "\r印刷中 %lld/%lld", static_cast<long long>(done),
                                 static_cast<long long>(total));
                return !interrupted.load();
            },
            &unfit, &noBarcode);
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
    // Printed all the same, up to the room's end: told, and still a success.
    for (const Module1::UnfitEntry &entry : unfit)
        Tell(u"警告: "_s + Module1::UnfitMessage(entry, Module1::GetSettings().EnvelopeSize));
    const bool recording = !options.noRecord;
    const auto keepRecord = [&] {
        QString told;
        if (recording)
            Tell(RecordSent(told, record, records, year, options.side, fed.EnvelopeSize,
                            QDate::currentDate())
                     ? told
                     : u"警告: "_s + told);
    };
    for (const Module1::UnfitEntry &entry : noBarcode)
        Tell(u"警告: "_s + Module1::NoBarcodeMessage(entry));
    if (toPdf) {
        Tell(u"%1 通を印刷しました: %2"_s.arg(records.Count()).arg(where));
        keepRecord();
        return Printed;
    }
    // Taken by the scheduler is not printed: only --wait learns how the job ends.
    if (!options.wait) {
        Tell(u"%1 通を送りました: %2"_s.arg(records.Count()).arg(where));
        if (recording)
            Tell(NothingRecordedText(u"印刷が終わるのを待たないため、"_s) +
                 u"--wait を付けると、印刷が終わったときに記録します。"_s);
        return Printed;
    }
    Tell(u"%1 通を送りました: %2。印刷が終わるまで待ちます。"_s.arg(records.Count()).arg(where));
    const int status = WaitForJob(where, records.Count(), terminal);
    if (status == Printed)
        keepRecord();
    else if (recording)
        Tell(NothingRecordedText(
            u"ジョブが終わりまで印刷されなかったため（どの宛先まで印刷できたかは分かりません）、"_s));
    return status;
}

// emblaro check: the report of the book's postal codes alone, on standard output.
int Check(const PrintOptions &options)
{
    if (const std::optional<int> refused = ReadBook(options))
        return *refused;
    const RecordList records = RecordsOfOptions(options);
    if (!records.Ok()) {
        Tell((options.records ? u"--records: "_s : QString()) + records.problem);
        return BadArguments;
    }
    const std::vector<SuspiciousEntry> found = SuspiciousEntries(records);
    const QString notice = TakePostalListNotice();
    if (!ThePostalCheck().index) {
        if (!notice.isEmpty())
            Tell(notice);
        return NoPostalList;
    }
    if (!notice.isEmpty())
        Tell(u"警告: "_s + notice);
    QString report;
    for (const SuspiciousEntry &entry : found)
        report += SuspiciousEntryLine(entry) + u'\n';
    report += found.empty()
                  ? u"%1 件の郵便番号に、疑わしいところはありません。\n"_s.arg(records.Count())
                  : u"%1 件のうち %2 件の郵便番号が疑わしいです。住所録は書き換えていません。\n"_s
                        .arg(records.Count())
                        .arg(found.size());
    const QByteArray bytes = EscapedText(report).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return found.empty() ? Printed : Suspicious;
}

// One person's years, newest first: 「2027 年: 送（2026-11-20 はがき 宛名）、受、喪」.
QString HistoryLine(const std::map<int, YearMarks> &years, std::optional<int> onlyYear)
{
    QStringList shown;
    for (auto year = years.rbegin(); year != years.rend(); ++year) {
        if ((onlyYear && year->first != *onlyYear) || year->second.Empty())
            continue;
        QStringList marks;
        for (const CardSent &card : year->second.sent)
            marks << u"送（%1 %2 %3）"_s.arg(
                card.date.toString(Qt::ISODate), Module1::EnvelopeSizeName(card.envelopeSize),
                card.side == CardSide::Sender ? u"差出人"_s : u"宛名"_s);
        if (year->second.received)
            marks << u"受"_s;
        if (year->second.mourning)
            marks << u"喪"_s;
        shown << CardYearText(year->first) + u": "_s + marks.join(u"、"_s);
    }
    return shown.isEmpty() ? u"記録なし"_s : shown.join(u"　"_s);
}

// emblaro history: the record of the book, entry by entry, on standard output; then the
// persons the record keeps that the book no longer has.
int History(const PrintOptions &options)
{
    if (const std::optional<int> refused = ReadBook(options))
        return *refused;
    const SentRecord record = SentRecord::Open(options.book, Module1::AddressBook);
    if (!record.Notice().isEmpty())
        Tell(u"警告: "_s + record.Notice());
    const BookRecord &kept = record.Record();
    std::vector<bool> ofBook(kept.persons.size(), false);
    QString report;
    for (std::int32_t n = 1; n <= record.EntryCount(); ++n) {
        const int person = record.PersonOf(n);
        ofBook[std::size_t(person)] = true;
        report += Module1::RecordLabel(n, Module1::BookEntry(n)->Name) + u"　"_s +
                  HistoryLine(kept.persons[std::size_t(person)].years, options.year) + u'\n';
    }
    QString others;
    for (std::size_t j = 0; j < kept.persons.size(); ++j)
        if (!ofBook[j] && kept.persons[j].HasMarks())
            others += kept.persons[j].identity.name + u"（"_s + kept.persons[j].identity.address +
                      u"）　"_s + HistoryLine(kept.persons[j].years, options.year) + u'\n';
    if (!others.isEmpty())
        report += u"住所録にない宛先の記録:\n"_s + others;
    const QByteArray bytes = EscapedText(report).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return Printed;
}

} // namespace

void WriteCommandLineHelp()
{
    // Where redo.dat is read depends on the program's folder, which Qt tells only once an
    // application object exists; `emblaro --help` is answered before any is made.
    int argc = 1;
    char name[] = "emblaro";
    char *argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    QCoreApplication::setApplicationName(u"Emblaro"_s);
    const QByteArray help = CommandLineHelpText().toUtf8();
    std::fwrite(help.constData(), 1, size_t(help.size()), stdout);
}

namespace {

// The options after the command's name; an exit status when they are wrong or ask for help.
std::optional<int> ReadCommandOptions(int argc, char *argv[], PrintOptions &options)
{
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        // Names are kept byte for byte, UTF-8 or not: a book named in code page 932 opens too.
        arguments << FileNameFromBytes(argv[i]);
    QString problem;
    if (!ParsePrintOptions(arguments, options, problem)) {
        Tell(problem);
        return BadArguments;
    }
    if (options.help) {
        WriteCommandLineHelp();
        return Printed;
    }
    return std::nullopt;
}

} // namespace

int RunCommandLinePrint(int argc, char *argv[], const char *version)
{
    PrintOptions options;
    if (const std::optional<int> status = ReadCommandOptions(argc, argv, options))
        return *status;
    if (options.version) {
        std::printf("Emblaro %s\n", version);
        return Printed;
    }

    // No window is ever shown: the offscreen platform needs no display, and starts faster.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    // While Qt starts and the book is read.
    FontConfigurationAhead fonts;
    // The post office's list is read and indexed on a thread of its own meanwhile, for the
    // check of the addressee side's postal codes; whoever asks first waits for it.
    std::future<void> postalList;
    if (options.side == Module1::EnvelopeSide::Addressee)
        postalList = std::async(std::launch::async, [] { ThePostalCheck(); });
    // Qt reads no options of ours as its own: it gets the program's name alone.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QGuiApplication::setApplicationName(u"Emblaro"_s);
    RemoveOldBoldFaceCopies();
    // Ctrl+C or a termination ends the batch between pages, and nothing of it is left.
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    return Run(options, fonts);
}

namespace {

// A command that reads a book and prints no envelope: no printer and no window, the book and
// its lists are all it reads.
int RunReadingCommand(int argc, char *argv[], int (*command)(const PrintOptions &))
{
    PrintOptions options;
    if (const std::optional<int> status = ReadCommandOptions(argc, argv, options))
        return *status;
    qInstallMessageHandler(QuietQt);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(u"Emblaro"_s);
    return command(options);
}

} // namespace

int RunCheckCommand(int argc, char *argv[])
{
    return RunReadingCommand(argc, argv, Check);
}

int RunHistoryCommand(int argc, char *argv[])
{
    return RunReadingCommand(argc, argv, History);
}

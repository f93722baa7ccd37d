// The command-line printer as a user runs it: a copy of the program in a folder of its own
// (redo.dat lives beside it), no display and no platform named, exit statuses and messages.
#include "app/printoptions.h"
#include "data/columnmemory.h"
#include "data/sentrecord.h"
#include "data/settingsfile.h"
#include "data/tablerecord.h"
#include "data/userconfig.h"
#include "tests/app/officeppd.h"
#include "tests/support/cupsscheduler.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfink.h"
#include "tests/support/pdfobjects.h"
#include "tests/support/pdfread.h"
#include "tests/support/testfiles.h"
#include "tests/support/toolrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// The shell command run in `folder` with a terminal of its own (script's), where no display of
// any kind is named; what the terminal showed is the run's output.
ToolRun OnATerminal(const QString &command, const QString &folder)
{
    ToolCall call = ErrorsApart(30000);
    call.environment.remove(u"QT_QPA_PLATFORM"_s);
    call.environment.remove(u"DISPLAY"_s);
    call.workingDirectory = folder;
    return RunTool(u"script"_s, {u"-qec"_s, command, u"/dev/null"_s}, call);
}

// Every file under the folder, hidden ones included, but for those named in `keep`.
QStringList FilesBut(const QString &folder, const QStringList &keep)
{
    QStringList files;
    for (const QString &name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!keep.contains(name))
            files << name;
    }
    return files;
}

// Whether the process has a file open for writing its document in `folder`: a file without a
// name there (O_TMPFILE shows as "#<inode> (deleted)") or a hidden temporary one.
bool WritingInto(qint64 pid, const QString &folder)
{
    const QString fds = u"/proc/%1/fd"_s.arg(pid);
    for (const QString &fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n =
            readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const QString path = QFile::decodeName(QByteArray(target, int(n)));
        if (path.startsWith(folder + u"/#"_s) || path.startsWith(folder + u"/.Emblaro-"_s))
            return true;
    }
    return false;
}

// The program beside its own redo.dat: a hard link where the file systems allow, else a copy.
// A copy just written can still be open for writing in a child forked in that instant, and
// starting it then fails ("text file busy"); a link to the built program never is.
bool PlaceProgram(const QString &path)
{
    const QByteArray built = QByteArrayLiteral(EMBLARO_PROGRAM);
    return ::link(built.constData(), QFile::encodeName(path).constData()) == 0 ||
           QFile::copy(QString::fromUtf8(built), path);
}

// Whether the text holds a character of Japanese writing.
bool HasJapanese(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x3000)
            return true;
    }
    return false;
}

} // namespace

class TestPrintCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void options_data();
    void options();
    void exitStatuses_data();
    void exitStatuses();
    void outputHasAPagePerEnvelope();
    void postcards_data();
    void postcards();
    void settingsFromRedoDatNeverWritten();
    void existingOutputIsKept();
    void helpIsJapanese();
    void honorificFromOptionOrWindow();
    void firstHonorificFollowsTheBook();
    void digitsFromOptionOrWindow_data();
    void digitsFromOptionOrWindow();
    void postcardSenderFromTheWindow();
    void cupsQueueGetsOneJob();
    void cupsOpenedOnlyWhenAsked_data();
    void cupsOpenedOnlyWhenAsked();
    void queueWithoutTheEnvelopesPaper_data();
    void queueWithoutTheEnvelopesPaper();
    void progressOnATerminal();
    void waitShowsTheStateOnATerminal();
    void stoppedRunLeavesNoFinalFile_data();
    void stoppedRunLeavesNoFinalFile();
    void feedOnAFaceQueue_data();
    void feedOnAFaceQueue();
    void waitFollowsTheJob_data();
    void waitFollowsTheJob();
    void schedulerThatDoesNotAnswer_data();
    void schedulerThatDoesNotAnswer();
    void honestWords_data();
    void honestWords();
    void schedulerLostDuringTheWait();
    void firstEnvelopeOnAPrinter();
    void firstEnvelopeAskedOnATerminal();
    void usersOptionsGoWithTheJob_data();
    void usersOptionsGoWithTheJob();
    void printableArea_data();
    void printableArea();
    void nearSizeKeepsTheTop_data();
    void nearSizeKeepsTheTop();
    void correctionKeptForThePrinterAndSize_data();
    void correctionKeptForThePrinterAndSize();
    void tableBooks_data();
    void tableBooks();
    void columnByItsPlace();
    void columnsChoices_data();
    void columnsChoices();
    void columnsExample_data();
    void columnsExample();
    void columnsRemembered();
    void lackingEntriesWarned();
    void rememberedColumns();
    void characterWithoutGlyphTold();
    void writingAndAirMail_data();
    void writingAndAirMail();
    void unusableConfigTold_data();
    void unusableConfigTold();
    void barcodeByOptionOrWindow();

private:
    // `environment` adds "NAME=value" entries to the program's environment.
    Run Print(const QStringList &arguments, const QStringList &environment = {});
    QString Path(const QString &name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QString program_;
    QByteArray settingsLine_;
};

void TestPrintCommand::initTestCase()
{
    QVERIFY(dir_.isValid());
    program_ = dir_.filePath(u"emblaro"_s);
    QVERIFY(PlaceProgram(program_));
    PrintSettings settings = DefaultSettings(u"PDF"_s);
    settings.EnvelopeSize = 0; // 長形４号
    settingsLine_ = FormatSettingsLine(settings);
}

void TestPrintCommand::init()
{
    QDir(dir_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(dir_.path()));
    QVERIFY(PlaceProgram(program_));
    QVERIFY(WriteFile(Path(u"redo.dat"_s), settingsLine_));
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_SOURCE_DIR "/tests/app/fixtures/book25.csv"),
                        Path(u"book.csv"_s)));
    QDir(QDir::homePath() + u"/PDF"_s).removeRecursively();
}

Run TestPrintCommand::Print(const QStringList &arguments, const QStringList &more)
{
    ToolCall call = ErrorsApart(30000);
    QProcessEnvironment &environment = call.environment;
    // The user configuration, where the feed of each printer is kept, is the test's own.
    environment.insert(u"XDG_CONFIG_HOME"_s, Path(u"config"_s));
    for (const QString &entry : more)
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    // As on a server: no display of any kind, and no platform asked for.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    // The user configuration (the remembered columns of table books) is the test's own.
    environment.insert(u"XDG_CONFIG_HOME"_s, Path(u"config"_s));
    call.workingDirectory = dir_.path();
    const ToolRun ran = RunTool(program_, QStringList{u"print"_s} + arguments, call);
    Run run;
    if (!ran.finished) {
        run.err = ran.problem;
        return run;
    }
    run.status = ran.exitCode;
    run.out = ran.output;
    run.err = ran.errors;
    return run;
}

void TestPrintCommand::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("font");

    QTest::newRow("book alone") << QStringList{u"a.csv"_s} << QString() << -1.0f << QString();
    QTest::newRow("size by number")
        << QStringList{u"a.csv"_s, u"--size"_s, u"2"_s} << QString() << 2.0f << QString();
    QTest::newRow("size by name, after =")
        << QStringList{u"--size=角形２号"_s, u"a.csv"_s} << QString() << 3.0f << QString();
    QTest::newRow("size by name, half-width digit")
        << QStringList{u"a.csv"_s, u"--size"_s, u"長形4号"_s} << QString() << 0.0f << QString();
    QTest::newRow("はがき by number")
        << QStringList{u"a.csv"_s, u"--size"_s, u"4"_s} << QString() << 4.0f << QString();
    QTest::newRow("はがき as hagaki")
        << QStringList{u"a.csv"_s, u"--size=hagaki"_s} << QString() << 4.0f << QString();
    QTest::newRow("はがき by name")
        << QStringList{u"a.csv"_s, u"--size"_s, u"はがき"_s} << QString() << 4.0f << QString();
    QTest::newRow("font gets its @") << QStringList{u"a.csv"_s, u"--font"_s, u"ＭＳ 明朝"_s}
                                     << QString() << -1.0f << u"@ＭＳ 明朝"_s;
    QTest::newRow("a book that looks like an option, after --")
        << QStringList{u"--"_s, u"--odd.csv"_s} << QString() << -1.0f << QString();

    QTest::newRow("no book")
        << QStringList{}
        << u"印刷する住所録の CSV ファイルを指定して下さい。emblaro print --help で使い方を確かめて下さい。"_s
        << -1.0f << QString();
    QTest::newRow("two books")
        << QStringList{u"a.csv"_s, u"b.csv"_s}
        << u"住所録のファイルは１つだけ指定して下さい（「a.csv」と「b.csv」）。"_s << -1.0f
        << QString();
    QTest::newRow("unknown option")
        << QStringList{u"a.csv"_s, u"--colour"_s}
        << u"「--colour」というオプションはありません。emblaro print --help で使い方を確かめて下さい。"_s
        << -1.0f << QString();
    QTest::newRow("missing value") << QStringList{u"a.csv"_s, u"--size"_s}
                                   << u"--size の後に値を指定して下さい。"_s << -1.0f << QString();
    QTest::newRow("bad size")
        << QStringList{u"a.csv"_s, u"--size"_s, u"5"_s}
        << u"--size の値「5」は使えません。0（長形４号）、1（長形３号）、2（角形４号）、3（角形２号）、4（はがき、hagaki）のどれかを指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("bad side")
        << QStringList{u"a.csv"_s, u"--side"_s, u"back"_s}
        << u"--side の値「back」は使えません。addressee（宛名）か sender（差出人）を指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("shift not a number")
        << QStringList{u"a.csv"_s, u"--shift-down"_s, u"2mm"_s}
        << u"--shift-down の値「2mm」は使えません。-100 から 100 までのミリ数を指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("shift off the envelope")
        << QStringList{u"a.csv"_s, u"--shift-left=-250"_s}
        << u"--shift-left の値「-250」は使えません。-100 から 100 までのミリ数を指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("shift in full-width, as the window reads it")
        << QStringList{u"a.csv"_s, u"--shift-left"_s, u"－１．５"_s} << QString() << -1.0f
        << QString();
    QTest::newRow("shift in full-width, with a unit")
        << QStringList{u"a.csv"_s, u"--shift-down"_s, u"１．５ｍｍ"_s}
        << u"--shift-down の値「１．５ｍｍ」は使えません。-100 から 100 までのミリ数を指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("two dashes") << QStringList{u"a.csv"_s, u"--dash"_s, u"ーー"_s}
                                << u"--dash の値「ーー」は使えません。文字を１つ指定して下さい。"_s
                                << -1.0f << QString();
    // A value pasted by mistake is repeated by its first 40 characters and its length; a
    // character beyond the BMP counts as one.
    QTest::newRow("long dash: cut")
        << QStringList{u"a.csv"_s, u"--dash"_s, QString(41, u'ー')}
        << u"--dash の値「"_s + QString(40, u'ー') +
               u"…」（全 41 文字）は使えません。文字を１つ指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("40 characters beyond the BMP: whole")
        << QStringList{u"a.csv"_s, u"--dash"_s, u"𠮷"_s.repeated(40)}
        << u"--dash の値「"_s + u"𠮷"_s.repeated(40) +
               u"」は使えません。文字を１つ指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("--columns of 120,000 characters: cut")
        << QStringList{u"a.csv"_s, u"--columns"_s, u"お名前"_s.repeated(40000)}
        << u"--columns の値「"_s + u"お名前"_s.repeated(14).left(40) +
               u"…」（全 120000 文字）は使えません。「見出し=欄」の形で、コンマで区切って"
               u"指定して下さい（例: \"お名前=氏名,所在地=住所１\"）。"_s
        << -1.0f << QString();
    QTest::newRow("unknown honorific")
        << QStringList{u"a.csv"_s, u"--honorific"_s, u"さん"_s}
        << u"--honorific の値「さん」は使えません。なし、様、殿、先生、御中、自動 のどれかを指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("unknown digits")
        << QStringList{u"a.csv"_s, u"--digits"_s, u"roman"_s}
        << u"--digits の値「roman」は使えません。kanji（漢数字（一〇））、kanji-ten（漢数字（十を使う））、arabic（算用数字） のどれかを指定して下さい。"_s
        << -1.0f << QString();
    QTest::newRow("flag with a value")
        << QStringList{u"a.csv"_s, u"--force=yes"_s} << u"--force には値を付けられません。"_s
        << -1.0f << QString();
    QTest::newRow("force without output")
        << QStringList{u"a.csv"_s, u"--force"_s} << u"--force は --output と一緒に使います。"_s
        << -1.0f << QString();
    QTest::newRow("output to a CUPS printer")
        << QStringList{u"a.csv"_s, u"--output"_s, u"a.pdf"_s, u"--printer"_s, u"Office"_s}
        << u"--output は PDF ファイルに書き出します。--printer Office と一緒には使えません。"_s
        << -1.0f << QString();
}

void TestPrintCommand::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QFETCH(float, size);
    QFETCH(QString, font);
    PrintOptions options;
    QString told;
    QCOMPARE(ParsePrintOptions(arguments, options, told), problem.isEmpty());
    QCOMPARE(told, problem);
    if (!problem.isEmpty())
        return;
    QVERIFY(!options.book.isEmpty());
    QCOMPARE(options.envelopeSize.value_or(-1.0f), size);
    QCOMPARE(options.font.value_or(QString()), font);
    // Given options replace the stored settings; the others stay.
    PrintSettings stored = DefaultSettings(u"Office"_s);
    stored.ShiftDown = 1.5f;
    const PrintSettings applied = ApplyPrintOptions(options, stored);
    QCOMPARE(applied.EnvelopeSize, size < 0 ? stored.EnvelopeSize : size);
    QCOMPARE(applied.VerticalFont, font.isEmpty() ? stored.VerticalFont : font);
    QCOMPARE(applied.ShiftDown, 1.5f);
    QCOMPARE(applied.PrinterName, u"Office"_s);
}

void TestPrintCommand::exitStatuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told"); // a part of the message on standard error

    const QString out = u"--output=out.pdf"_s;
    QTest::newRow("printed") << QStringList{u"book.csv"_s, out} << 0 << u"25 通を印刷しました"_s;
    QTest::newRow("printed, chosen entries")
        << QStringList{u"book.csv"_s, out, u"--records"_s, u"１－３、２５"_s} << 0
        << u"4 通を印刷しました"_s;
    QTest::newRow("printed, with a warning about the book")
        << QStringList{u"short.csv"_s, out} << 0 << u"警告"_s;
    QTest::newRow("printed, with an honorific")
        << QStringList{u"book.csv"_s, out, u"--honorific=自動"_s} << 0 << u"25 通を印刷しました"_s;
    // Printed up to the room's end all the same: a warning, and a success.
    QTest::newRow("printed, an address that does not fit")
        << QStringList{u"long.csv"_s, out} << 0
        << u"警告: 2 番の宛先の住所１は封筒に収まらないため、入る所までを印刷します。\n"
           u"2 通を印刷しました"_s;
    QTest::newRow("no book") << QStringList{} << 1 << u"CSV ファイルを指定して下さい"_s;
    QTest::newRow("unknown option") << QStringList{u"book.csv"_s, u"--copies=2"_s} << 1
                                    << u"「--copies」というオプションはありません"_s;
    QTest::newRow("unreadable list") << QStringList{u"book.csv"_s, out, u"--records"_s, u"1-x"_s}
                                     << 1 << u"「1-x」は番号として読めません"_s;
    QTest::newRow("entry past the end")
        << QStringList{u"book.csv"_s, out, u"--records"_s, u"20-26"_s} << 1
        << u"番号 26 の宛先はありません。住所録は 25 件です。"_s;
    QTest::newRow("entry past the end, beyond 32 bits")
        << QStringList{u"book.csv"_s, out, u"--records"_s, u"4294967297"_s} << 1
        << u"番号 4294967297 の宛先はありません。住所録は 25 件です。"_s;
    QTest::newRow("sender side of 角形４号")
        << QStringList{u"book.csv"_s, out, u"--side"_s, u"sender"_s, u"--size"_s, u"2"_s} << 1
        << u"角形の封筒には差出人を印刷できません"_s;
    QTest::newRow("sender side of はがき")
        << QStringList{u"book.csv"_s, out, u"--side"_s, u"sender"_s, u"--size"_s, u"hagaki"_s} << 1
        << u"はがきには差出人印刷は使えません"_s;
    // No print system runs here: that is what is told, not that the printer does not exist.
    QTest::newRow("printer named, no print system")
        << QStringList{u"book.csv"_s, u"--printer"_s, u"Nowhere"_s} << 3
        << u"プリンター「Nowhere」に印刷できません（印刷システムに接続できません）。"_s;
    QTest::newRow("unknown font") << QStringList{u"book.csv"_s, out, u"--font"_s, u"存在しない体"_s}
                                  << 1 << u"縦書きのフォント「存在しない体」はありません"_s;
    QTest::newRow("missing book") << QStringList{u"nothere.csv"_s, out} << 2
                                  << u"「nothere.csv」を読み込めませんでした"_s;
    QTest::newRow("a folder for a book")
        << QStringList{u"folder.csv"_s, out} << 2 << u"「folder.csv」"_s;
    QTest::newRow("refused book") << QStringList{u"binary.csv"_s, out} << 2 << u"binary.csv"_s;
    QTest::newRow("output folder missing")
        << QStringList{u"book.csv"_s, u"--output"_s, u"no/such/out.pdf"_s} << 3
        << u"ファイルまたはフォルダーが見つかりません"_s;
}

void TestPrintCommand::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, told);
    // A record cut short at the end of the file, a folder, and a file with a NUL byte.
    QVERIFY(WriteFile(Path(u"short.csv"_s), "100-0001,A,B,C\r\n"));
    QVERIFY(QDir().mkpath(Path(u"folder.csv"_s)));
    QVERIFY(WriteFile(Path(u"binary.csv"_s), QByteArray("a,b\0c,d\r\n", 9)));
    QVERIFY(WriteFile(Path(u"long.csv"_s), (u"100-0001,東京,,,,,山田\r\n100-0001,"_s +
                                            QString(200, u'東') + u",,,,,山田\r\n"_s)
                                               .toUtf8()));
    const QStringList before = FilesBut(dir_.path(), {});

    const Run run = Print(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY2(HasJapanese(run.err), qPrintable(run.err));
    // Nothing for the user on standard output, and Qt's own English notes never show.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(!run.err.contains(u"QStandardPaths"_s) && !run.err.contains(u"qt."_s),
             qPrintable(run.err));
    const QStringList made = FilesBut(dir_.path(), before);
    if (status == 0) {
        QCOMPARE(made, QStringList{u"out.pdf"_s});
        QVERIFY(PdfPageCount(Path(u"out.pdf"_s)) >= 1);
    } else {
        // No half-written output, and no temporary file left behind.
        QVERIFY2(made.isEmpty(), qPrintable(made.join(u", "_s)));
        QVERIFY(FilesBut(QDir::homePath() + u"/PDF"_s, {}).isEmpty());
    }
}

void TestPrintCommand::outputHasAPagePerEnvelope()
{
    const Run all = Print({u"book.csv"_s, u"--output"_s, u"all.pdf"_s});
    QCOMPARE(all.status, 0);
    QCOMPARE(PdfPageCount(Path(u"all.pdf"_s)), 25);
    QCOMPARE(all.err, u"25 通を印刷しました: "_s + Path(u"all.pdf"_s) +
                          u"\n%1 年の送った記録に 25 通を残しました。\n"_s.arg(
                              CardYear(QDate::currentDate())));

    const Run sender = Print({u"book.csv"_s, u"--output"_s, u"sender.pdf"_s, u"--side"_s,
                              u"sender"_s, u"--records"_s, u"3-5, 1"_s});
    QCOMPARE(sender.status, 0);
    QCOMPARE(PdfPageCount(Path(u"sender.pdf"_s)), 4);
    QVERIFY(ReadPdfText(Path(u"sender.pdf"_s), 3).contains(u"〒"_s));
}

// はがき, from redo.dat's size 4 or from the option: one card of 148 × 100 mm a page.
void TestPrintCommand::postcards_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("redo.dat holds 4") << true << QStringList{};
    QTest::newRow("--size hagaki") << false << QStringList{u"--size"_s, u"hagaki"_s};
    QTest::newRow("--size 4") << false << QStringList{u"--size=4"_s};
}

void TestPrintCommand::postcards()
{
    QFETCH(bool, stored);
    QFETCH(QStringList, options);
    if (stored) {
        PrintSettings settings = DefaultSettings(u"PDF"_s);
        settings.EnvelopeSize = 4;
        QVERIFY(WriteFile(Path(u"redo.dat"_s), FormatSettingsLine(settings)));
    }
    const QString out = Path(u"cards.pdf"_s);
    const Run run =
        Print(QStringList{u"book.csv"_s, u"--output"_s, out, u"--records"_s, u"1-3"_s} + options);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(PdfPageCount(out), 3);
    for (int page = 0; page < 3; ++page) {
        const PdfPageInfo info = ReadPdfPage(out, page);
        QVERIFY2(qAbs(info.sizeMm.width() - 148) < 0.5 && qAbs(info.sizeMm.height() - 100) < 0.5,
                 qPrintable(u"%1 × %2 mm"_s.arg(info.sizeMm.width()).arg(info.sizeMm.height())));
        const QList<PdfChar> chars = ReadPdfChars(out, page);
        QVERIFY(!chars.isEmpty());
        for (const PdfChar &c : chars)
            QVERIFY(QRectF(0, 0, 148, 100).contains(c.box));
    }
}

// redo.dat gives 長形４号; an option overrides it for the run alone, and the file is never
// written.
void TestPrintCommand::settingsFromRedoDatNeverWritten()
{
    const QString redo = Path(u"redo.dat"_s);
    const QDateTime written = QFileInfo(redo).lastModified();
    QCOMPARE(Print({u"book.csv"_s, u"--output"_s, u"stored.pdf"_s, u"--records"_s, u"1"_s}).status,
             0);
    QVERIFY(qAbs(ReadPdfPage(Path(u"stored.pdf"_s)).sizeMm.width() - 223) < 1);
    QCOMPARE(Print({u"book.csv"_s, u"--output"_s, u"given.pdf"_s, u"--records"_s, u"1"_s,
                    u"--size"_s, u"長形３号"_s})
                 .status,
             0);
    QVERIFY(qAbs(ReadPdfPage(Path(u"given.pdf"_s)).sizeMm.width() - 260) < 1);
    QCOMPARE(Print({u"book.csv"_s, u"--output"_s, u"shifted.pdf"_s, u"--records"_s, u"1"_s,
                    u"--shift-down"_s, u"5"_s})
                 .status,
             0);
    QCOMPARE(ReadFile(redo), settingsLine_);
    QCOMPARE(QFileInfo(redo).lastModified(), written);

    // The correction moved the text 5 mm down the envelope: along the landscape page's x.
    const QList<PdfChar> plain = ReadPdfChars(Path(u"stored.pdf"_s));
    const QList<PdfChar> shifted = ReadPdfChars(Path(u"shifted.pdf"_s));
    QCOMPARE(shifted.size(), plain.size());
    QVERIFY(!plain.isEmpty());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        QCOMPARE(shifted[i].text, plain[i].text);
        QVERIFY(qAbs(shifted[i].box.left() - plain[i].box.left() - 5) < 0.05);
        QVERIFY(qAbs(shifted[i].box.top() - plain[i].box.top()) < 0.05);
    }

    // Without redo.dat the defaults hold, and still no file is made.
    QVERIFY(QFile::remove(redo));
    QCOMPARE(
        Print({u"book.csv"_s, u"--output"_s, u"defaults.pdf"_s, u"--records"_s, u"1"_s}).status, 0);
    QVERIFY(!QFile::exists(redo));

    // A redo.dat that is no regular file does not hold the run up: a FIFO with no writer is
    // never opened. The run warns, prints with the defaults and leaves the FIFO as it was.
    QCOMPARE(::mkfifo(QFile::encodeName(redo).constData(), 0600), 0);
    const Run fifo = Print({u"book.csv"_s, u"--output"_s, u"fifo.pdf"_s, u"--records"_s, u"1"_s});
    QCOMPARE(fifo.status, 0);
    QVERIFY2(fifo.err.contains(u"既定の設定を使います"_s), qPrintable(fifo.err));
    QVERIFY(QFileInfo(redo).isFile() == false && QFileInfo::exists(redo));
    QVERIFY(QFile::exists(Path(u"fifo.pdf"_s)));
}

void TestPrintCommand::existingOutputIsKept()
{
    QVERIFY(WriteFile(Path(u"mine.pdf"_s), "not yours"));
    const Run refused = Print({u"book.csv"_s, u"--output"_s, u"mine.pdf"_s});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(u"--force"_s), qPrintable(refused.err));
    QCOMPARE(ReadFile(Path(u"mine.pdf"_s)), QByteArray("not yours"));
    QCOMPARE(FilesBut(dir_.path(), {u"emblaro"_s, u"redo.dat"_s, u"book.csv"_s, u"mine.pdf"_s}),
             QStringList());

    const Run forced = Print({u"book.csv"_s, u"--output"_s, u"mine.pdf"_s, u"--force"_s});
    QCOMPARE(forced.status, 0);
    QCOMPARE(PdfPageCount(Path(u"mine.pdf"_s)), 25);
}

// --honorific prints the word it names; without it, the window's setting in the user
// configuration file holds, and the file is left as it was.
void TestPrintCommand::honorificFromOptionOrWindow()
{
    const QString config = Path(u"config/Emblaro/emblaro.conf"_s); // XDG_CONFIG_HOME of the runs
    QVERIFY(QDir().mkpath(QFileInfo(config).absolutePath()));
    QVERIFY(WriteFile(config, QByteArray("[Layout]\nHonorific=\xe5\xbe\xa1\xe4\xb8\xad\n")));
    const QByteArray stored = ReadFile(config);

    const Run given = Print({u"book.csv"_s, u"--records"_s, u"1"_s, u"--output"_s, u"a.pdf"_s,
                             u"--honorific"_s, u"様"_s});
    QCOMPARE(given.status, 0);
    const QString a = ReadPdfText(Path(u"a.pdf"_s));
    QVERIFY2(a.contains(u"様"_s) && !a.contains(u"御中"_s), qPrintable(a));

    // Entry 2 has a company and a department: 御中 follows the department.
    const Run stored2 = Print({u"book.csv"_s, u"--records"_s, u"2"_s, u"--output"_s, u"b.pdf"_s});
    QCOMPARE(stored2.status, 0);
    const QString b = ReadPdfText(Path(u"b.pdf"_s));
    QVERIFY2(b.contains(u"御中"_s) && !b.contains(u"様"_s), qPrintable(b));
    QCOMPARE(ReadFile(config), stored);
    QFile::remove(config);
}

// Until the window chooses a honorific, a book with a header row and no 敬称 column prints 様
// after the name; one with the column, or a choice kept by the window, prints none.
void TestPrintCommand::firstHonorificFollowsTheBook()
{
    QVERIFY(WriteFile(Path(u"names.csv"_s), u"氏名,住所１\n山田　太郎,東京都港区\n"_s.toUtf8()));
    QVERIFY(WriteFile(Path(u"honorifics.csv"_s),
                      u"氏名,敬称,住所１\n山田　太郎,,東京都港区\n"_s.toUtf8()));
    const auto printed = [this](const QString &book) {
        const Run run = Print({book, u"--output"_s, u"out.pdf"_s, u"--force"_s});
        return run.status == 0 ? ReadPdfText(Path(u"out.pdf"_s)) : u"failed: "_s + run.err;
    };
    const QString names = printed(u"names.csv"_s);
    QVERIFY2(names.contains(u"太郎様"_s), qPrintable(names));
    const QString honorifics = printed(u"honorifics.csv"_s);
    QVERIFY2(honorifics.contains(u"太郎"_s) && !honorifics.contains(u"様"_s),
             qPrintable(honorifics));

    const QString config = Path(u"config/Emblaro/emblaro.conf"_s); // XDG_CONFIG_HOME of the runs
    QVERIFY(QDir().mkpath(QFileInfo(config).absolutePath()));
    QVERIFY(WriteFile(config, u"[Layout]\nHonorific=なし\n"_s.toUtf8()));
    const QString chosen = printed(u"names.csv"_s);
    QVERIFY2(chosen.contains(u"太郎"_s) && !chosen.contains(u"様"_s), qPrintable(chosen));
    QFile::remove(config);
}

void TestPrintCommand::digitsFromOptionOrWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("config"); // the window's setting, when it has one
    QTest::addColumn<QString>("address");   // entry 3: 北海道札幌市中央区桜町3-7-15

    QTest::newRow("as always") << QStringList{} << QByteArray() << u"桜町三ー七ー一五"_s;
    QTest::newRow("kanji-ten") << QStringList{u"--digits"_s, u"kanji-ten"_s} << QByteArray()
                               << u"桜町三ー七ー十五"_s;
    QTest::newRow("漢数字（十を使う）")
        << QStringList{u"--digits=漢数字（十を使う）"_s} << QByteArray() << u"桜町三ー七ー十五"_s;
    // Two digits side by side in one cell read as they are.
    QTest::newRow("arabic") << QStringList{u"--digits"_s, u"arabic"_s} << QByteArray()
                            << u"桜町３ー７ー15"_s;
    QTest::newRow("from the window")
        << QStringList{} << QByteArray("[Layout]\nDigits=kanji-ten\n") << u"桜町三ー七ー十五"_s;
    QTest::newRow("the option over the window")
        << QStringList{u"--digits"_s, u"kanji"_s} << QByteArray("[Layout]\nDigits=kanji-ten\n")
        << u"桜町三ー七ー一五"_s;
}

// --digits writes the numbers as it names them; without it, the window's setting holds.
void TestPrintCommand::digitsFromOptionOrWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, config);
    QFETCH(QString, address);
    const QString configPath = Path(u"config/Emblaro/emblaro.conf"_s);
    if (!config.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(configPath).absolutePath()));
        QVERIFY(WriteFile(configPath, config));
    }
    const Run run =
        Print(QStringList{u"book.csv"_s, u"--records"_s, u"3"_s, u"--output"_s, u"out.pdf"_s} +
              arguments);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString text = ReadPdfText(Path(u"out.pdf"_s));
    QVERIFY2(text.contains(address), qPrintable(text));
    // The postal code 114-1074 keeps its digits, one a box; no other digit is left.
    QString rest = text;
    rest.remove(address);
    QString digits;
    for (const QChar c : rest)
        if (c >= u'０' && c <= u'９')
            digits += c;
    std::sort(digits.begin(), digits.end());
    QCOMPARE(digits, u"０１１１４４７"_s);
    QFile::remove(configPath);
}

// The card's sender chosen in the window, kept in the user configuration file, prints on the
// cards of the command line too, its code in the 年賀はがき's sender frames; without one the card
// has none. The file is only read.
void TestPrintCommand::postcardSenderFromTheWindow()
{
    const QStringList card{u"book.csv"_s, u"--records"_s, u"1"_s,
                           u"--size"_s,   u"hagaki"_s,    u"--output"_s};
    QVERIFY(Print(card + QStringList{u"none.pdf"_s}).status == 0);
    const QString config = Path(u"config/Emblaro/emblaro.conf"_s); // XDG_CONFIG_HOME of the runs
    QVERIFY(QDir().mkpath(QFileInfo(config).absolutePath()));
    QVERIFY(WriteFile(config, u"[Postcard]\nPostalCode=9876543\nAddress1=長野県松本市城山町\n"
                              u"Name=佐藤一郎\nKind=nenga\n"_s.toUtf8()));
    const QByteArray stored = ReadFile(config);
    const Run run = Print(card + QStringList{u"sender.pdf"_s});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(ReadFile(config), stored);

    const QList<PdfChar> none = ReadPdfChars(Path(u"none.pdf"_s));
    const QList<PdfChar> chars = ReadPdfChars(Path(u"sender.pdf"_s));
    QVERIFY(!none.isEmpty());
    QCOMPARE(chars.size(), none.size() + 9 + 4 + 7);
    // On the page as drawn: down the card, and across from its right edge.
    const auto near = [](const QList<PdfChar> &page, const QString &text, QPointF centre,
                         double within) {
        return std::any_of(page.begin(), page.end(), [&](const PdfChar &c) {
            return c.text == text && qAbs(c.box.center().x() - centre.x()) <= within &&
                   qAbs(c.box.center().y() - centre.y()) <= within;
        });
    };
    // The name 12 mm from the card's left edge, below 72 mm; the first digit in the first
    // sender frame, 8 mm from the left and 125.5 mm down, the last 33 mm from the left.
    const QPointF name(72 + 14 * 25.4 / 72 / 2, 88);
    QVERIFY(near(chars, u"佐"_s, name, 0.5));
    QVERIFY(near(chars, u"９"_s, QPointF(125.5, 92), 0.2));
    QVERIFY(near(chars, u"３"_s, QPointF(125.5, 67), 0.2));
    QVERIFY(!near(none, u"佐"_s, name, 0.5));
    QVERIFY(!near(none, u"９"_s, QPointF(125.5, 92), 0.2));
    QFile::remove(config);
}

void TestPrintCommand::helpIsJapanese()
{
    for (const QStringList &arguments : {QStringList{u"--help"_s}, QStringList{u"-h"_s}}) {
        const Run help = Print(arguments);
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith(u"使い方: emblaro print"_s));
        QVERIFY(help.out.contains(u"例:"_s));
        QVERIFY(help.out.contains(u"--records"_s) && help.out.contains(u"--output"_s));
        // Each choice of --digits, by both its names.
        for (qsizetype k = 0; k < Module1::DigitsChoices().size(); ++k)
            QVERIFY2(help.out.contains(Module1::DigitsOptionNames()[k] + u' ' +
                                       Module1::DigitsChoices()[k]),
                     qPrintable(help.out));
        QVERIFY(help.out.contains(u"--tray"_s) && help.out.contains(u"--flap"_s));
        // Every exit status the command ends with, 5 among them.
        const QString statuses = help.out.section(u"終了コード:"_s, 1).section(u"例:"_s, 0, 0);
        for (const char16_t *status : {u"\n  0 ", u"\n  1 ", u"\n  2 ", u"\n  3 ", u"\n  5 "})
            QVERIFY2(statuses.contains(QString::fromUtf16(status)), qPrintable(statuses));
        // The settings file it really reads: beside this program, whose folder can be written.
        QVERIFY2(help.out.contains(u"\n  "_s + Path(u"redo.dat"_s) + u'\n'), qPrintable(help.out));
    }
    const Run version = Print({u"--version"_s});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith(u"Emblaro "_s));

    // emblaro --help, without the sub-command, gives the same text.
    const ToolRun plain = RunTool(program_, {u"--help"_s}, ErrorsApart(10000));
    QVERIFY2(plain.ok(), qPrintable(plain.problem));
    const QString &help = plain.output;
    QVERIFY(help.startsWith(u"使い方:"_s));
    QVERIFY2(help.contains(u"\n  "_s + Path(u"redo.dat"_s) + u'\n'), qPrintable(help));
}

// On a CUPS queue the batch is one job of a page per envelope, and the file goes nowhere else.
void TestPrintCommand::cupsQueueGetsOneJob()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    const QStringList before = FilesBut(dir_.path(), {});
    const Run run = Print({u"book.csv"_s, u"--printer"_s, u"Cap"_s, u"--records"_s, u"5-"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith(u"21 通を送りました: Cap-"_s), qPrintable(run.err));
    const QStringList jobs = cups.WaitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(PdfPageCount(jobs[0]), 21);
    QVERIFY(FilesBut(dir_.path(), before).isEmpty());
    QVERIFY(FilesBut(QDir::homePath() + u"/PDF"_s, {}).isEmpty());

    // A queue that refuses the job: a printing failure, told in Japanese.
    QVERIFY(cups.RejectJobs(u"Cap"_s, u"paper jam"_s));
    const Run refused = Print({u"book.csv"_s, u"--printer"_s, u"Cap"_s});
    QCOMPARE(refused.status, 3);
    QVERIFY2(HasJapanese(refused.err), qPrintable(refused.err));
    QCOMPARE(cups.CapturedJobs().size(), 1);
}

// libcups, with the libraries it brings, is opened only once a scheduler is asked something:
// a print to a file never needs it. The dynamic loader's own log tells what was opened.
void TestPrintCommand::cupsOpenedOnlyWhenAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opened");
    QTest::newRow("to a file") << QStringList{u"book.csv"_s, u"--output"_s, u"out.pdf"_s} << false;
    QTest::newRow("to the default printer, asked for") << QStringList{u"book.csv"_s} << true;
}

void TestPrintCommand::cupsOpenedOnlyWhenAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, opened);
    const QString logs = Path(u"loader"_s);
    QVERIFY(QDir().mkpath(logs));
    const Run run =
        Print(arguments, {u"LD_DEBUG=files"_s, u"LD_DEBUG_OUTPUT="_s + logs + u"/log"_s});
    QCOMPARE(run.status, 0);
    QByteArray log;
    for (const QFileInfo &file : QDir(logs).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        log += f.readAll();
    }
    // The log is there, whatever it says: it names the program's own libraries.
    QVERIFY2(log.contains("libQt6Core.so.6"), log.left(400).constData());
    QCOMPARE(log.contains("libcups.so.2"), opened);
}

void TestPrintCommand::queueWithoutTheEnvelopesPaper_data()
{
    QTest::addColumn<bool>("generic"); // the Generic PDF driver, else one with the sizes
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("jobs");
    QTest::newRow("refused") << true << QStringList{} << 3 << 0;
    QTest::newRow("refused, sender side")
        << true << QStringList{u"--side"_s, u"sender"_s} << 3 << 0;
    QTest::newRow("printed anyway") << true << QStringList{u"--ignore-paper-size"_s} << 0 << 1;
    QTest::newRow("queue with the size") << false << QStringList{u"--flap"_s, u"open"_s} << 0 << 1;
}

// A queue whose driver has neither the envelope's size nor a custom range would print the
// batch centred on other paper: refused unless asked for, and nothing is sent.
void TestPrintCommand::queueWithoutTheEnvelopesPaper()
{
    QFETCH(bool, generic);
    QFETCH(QStringList, more);
    QFETCH(int, status);
    QFETCH(int, jobs);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.PaperTestPpd(generic);
    if (ppd.isEmpty())
        QSKIP("the Generic PDF PPD of cups-filters is not installed");
    QVERIFY2(cups.AddDriverQueue(u"Office"_s, ppd), qPrintable(cups.Problem()));
    const Run run = Print(
        QStringList{u"book.csv"_s, u"--printer"_s, u"Office"_s, u"--records"_s, u"1-3"_s} + more);
    QCOMPARE(run.status, status);
    if (status == 3) {
        // The envelope (長形４号 in redo.dat) and the printer by name, and the way out.
        QVERIFY2(run.err.contains(u"長形４号"_s) && run.err.contains(u"「Office」"_s) &&
                     run.err.contains(u"--ignore-paper-size"_s) &&
                     run.err.contains(u"近い大きさの用紙: "_s),
                 qPrintable(run.err));
    } else {
        QVERIFY2(run.err.startsWith(u"3 通を送りました: Office-"_s), qPrintable(run.err));
    }
    QCOMPARE(cups.WaitForJobs(jobs, jobs ? 10000 : 300).size(), jobs);
}

// On a terminal a progress line counts the envelopes; it is ended before the last message.
// (Without one, standard error holds the messages alone: see outputHasAPagePerEnvelope.)
void TestPrintCommand::progressOnATerminal()
{
    if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
        QSKIP("script(1) is not installed");
    const ToolRun run =
        OnATerminal(u"'%1' print book.csv --output tty.pdf"_s.arg(program_), dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.problem));
    const QString &shown = run.output;
    QVERIFY2(shown.contains(u"\r印刷中 25/25"_s), qPrintable(shown));
    QVERIFY2(shown.contains(u"25/25\r\n25 通を印刷しました"_s) ||
                 shown.contains(u"25/25\n25 通を印刷しました"_s),
             qPrintable(shown));
    QCOMPARE(PdfPageCount(Path(u"tty.pdf"_s)), 25);
}

// --wait on a terminal tells each state the job passes through, then how it ended.
void TestPrintCommand::waitShowsTheStateOnATerminal()
{
    if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
        QSKIP("script(1) is not installed");
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddSlowQueue(u"Slow"_s, 2), qPrintable(cups.Problem()));
    const ToolRun run = OnATerminal(
        u"'%1' print book.csv --records 1-2 --printer Slow --wait"_s.arg(program_), dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.problem));
    const QString &shown = run.output;
    const qsizetype sent = shown.indexOf(u"2 通を送りました: Slow-"_s);
    const qsizetype printing = shown.indexOf(u"印刷中: Slow-"_s);
    const qsizetype printed = shown.indexOf(u"2 通を印刷しました: Slow-"_s);
    QVERIFY2(sent >= 0 && printing > sent && printed > printing, qPrintable(shown));
}

void TestPrintCommand::stoppedRunLeavesNoFinalFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// Stopped while the document is being written, the program leaves nothing under the output's
// name: a termination or Ctrl+C ends it between pages and removes the temporary file; even a
// kill that cannot be caught leaves only the hidden temporary file, never a partial PDF.
void TestPrintCommand::stoppedRunLeavesNoFinalFile()
{
    QFETCH(int, signal);
    const QString book = Path(u"large.csv"_s);
    {
        QByteArray data;
        for (int i = 1; i <= 20000; ++i)
            data +=
                "100-0001,\x93\x8c\x8b\x9e,,,,,\x8e\x52\x93\x63" + QByteArray::number(i) + "\r\n";
        QVERIFY(WriteFile(book, data));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    const QStringList before = FilesBut(dir_.path(), {});
    process.start(program_, {u"print"_s, book, u"--output"_s, u"big.pdf"_s});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    // Stopped once pages are being written into the document's file.
    QElapsedTimer waited;
    waited.start();
    while (!WritingInto(process.processId(), dir_.path()) && waited.elapsed() < 20000 &&
           process.state() == QProcess::Running)
        QThread::usleep(200);
    QVERIFY(process.state() == QProcess::Running);
    QVERIFY(WritingInto(process.processId(), dir_.path()));
    QVERIFY(FilesBut(dir_.path(), before).size() <= 1);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(!QFile::exists(Path(u"big.pdf"_s)));
    const QStringList left = FilesBut(dir_.path(), before);
    if (signal == SIGKILL) {
        // A nameless file goes with the process; a hidden one, where the file system cannot
        // make files without a name, is all that may stay.
        const int probe =
            ::open(QFile::encodeName(dir_.path()).constData(), O_TMPFILE | O_RDWR, 0600);
        if (probe >= 0) {
            ::close(probe);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
        }
        QVERIFY(left.size() <= 1);
        for (const QString &name : left)
            QVERIFY2(name.startsWith(u'.') && !name.endsWith(u".pdf"_s), qPrintable(name));
    } else {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 3);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"中断しました"_s));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
    }
}

void TestPrintCommand::feedOnAFaceQueue_data()
{
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QByteArray>("config"); // the user configuration file, if any
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("jobs");
    const QByteArray closed = "[Flap]\nOffice=closed\n";
    // Never set: the driver lists the face alone, so that is how it is fed.
    QTest::newRow("never set: the face")
        << QStringList{} << QByteArray() << 0 << u"3 通を送りました"_s << 1;
    QTest::newRow("opened by the setting: refused, closed suggested")
        << QStringList{} << QByteArray("[Flap]\nOffice=open\n") << 3 << u"--flap closed"_s << 0;
    QTest::newRow("closed by the option")
        << QStringList{u"--flap"_s, u"closed"_s} << QByteArray() << 0 << u"3 通を送りました"_s << 1;
    QTest::newRow("closed by the printer's setting")
        << QStringList{} << closed << 0 << u"3 通を送りました"_s << 1;
    QTest::newRow("the option over the setting")
        << QStringList{u"--flap=open"_s} << closed << 3 << u"--flap closed"_s << 0;
    QTest::newRow("a feed that is none") << QStringList{u"--flap"_s, u"half"_s} << QByteArray() << 1
                                         << u"--flap の値「half」"_s << 0;
}

// A queue whose driver lists the envelopes by their face alone, as most office printers do:
// the opened page is refused with the way out, the face goes under the driver's own name.
void TestPrintCommand::feedOnAFaceQueue()
{
    QFETCH(QStringList, more);
    QFETCH(QByteArray, config);
    QFETCH(int, status);
    QFETCH(QString, told);
    QFETCH(int, jobs);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.WriteEnvelopePpd(u"faces.ppd"_s, false, false, true);
    QVERIFY2(cups.AddDriverQueue(u"Office"_s, ppd), qPrintable(cups.Problem()));
    if (!config.isEmpty()) {
        QVERIFY(QDir().mkpath(Path(u"config/Emblaro"_s)));
        QVERIFY(WriteFile(Path(u"config/Emblaro/emblaro.conf"_s), config));
    }
    const Run run = Print(
        QStringList{u"book.csv"_s, u"--printer"_s, u"Office"_s, u"--records"_s, u"1-3"_s} + more);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY2(HasJapanese(run.err), qPrintable(run.err));
    if (status == 3)
        QVERIFY2(run.err.contains(u"ふたを閉じて"_s) && run.err.contains(u"90×205mm"_s),
                 qPrintable(run.err));
    const QStringList captured = cups.WaitForJobs(jobs, jobs ? 10000 : 300);
    QCOMPARE(captured.size(), jobs);
    if (jobs) {
        QVERIFY2(cups.CapturedOptions(captured[0]).contains(u"media=jpn_chou4_90x205mm"_s),
                 qPrintable(cups.CapturedOptions(captured[0])));
        // The envelope's face as the printer gets it, upright.
        const PdfPageInfo page = ReadPdfPage(captured[0], 0, PdfFrame::AsShown);
        QVERIFY(page.valid);
        QVERIFY2(qAbs(page.sizeMm.height() - 205) < 0.5,
                 qPrintable(QString::number(page.sizeMm.height())));
    }
}

void TestPrintCommand::waitFollowsTheJob_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("completed") << u"capture"_s << 0 << u"25 通を印刷しました: Cap-"_s;
    // The queue is paused: told at once, the job left waiting in it.
    QTest::newRow("paused queue") << u"paused"_s << 3 << u"一時停止中"_s;
    QTest::newRow("jammed, job aborted") << u"abort-job"_s << 3 << u"印刷できませんでした"_s;
    QTest::newRow("jammed, printer stopped") << u"stop-printer"_s << 3 << u"できません"_s;
}

void TestPrintCommand::waitFollowsTheJob()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, told);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    if (kind == u"capture"_s || kind == u"paused"_s)
        QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    else
        QVERIFY2(cups.AddFailingQueue(u"Cap"_s, kind), qPrintable(cups.Problem()));
    if (kind == u"paused"_s)
        QVERIFY(cups.Disable(u"Cap"_s, u"lunch"_s));
    QElapsedTimer clock;
    clock.start();
    const Run run = Print({u"book.csv"_s, u"--printer"_s, u"Cap"_s, u"--wait"_s});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.startsWith(u"25 通を送りました: Cap-"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY2(HasJapanese(run.err), qPrintable(run.err));
    if (kind == u"paused"_s) {
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(cups.CapturedJobs().isEmpty());
        // Still waiting: the queue prints it once it is started again.
        QVERIFY(cups.Enable(u"Cap"_s));
        QCOMPARE(cups.WaitForJobs(1).size(), 1);
    }
    if (kind == u"capture"_s)
        QCOMPARE(cups.CapturedJobs().size(), 1);
}

void TestPrintCommand::schedulerThatDoesNotAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withRedoDat");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    // Not taken for a printer that does not exist.
    QTest::newRow("printer named")
        << QStringList{u"book.csv"_s, u"--printer"_s, u"Cap"_s} << true << 3
        << u"プリンター「Cap」に印刷できません（印刷システムが 2 秒待っても応答しません）。"_s;
    // The PDF it falls back to is told.
    QTest::newRow("default printer")
        << QStringList{u"book.csv"_s} << false << 0 << u"印刷システムに接続できないため、PDF"_s;
    QTest::newRow("redo.dat's printer")
        << QStringList{u"book.csv"_s} << true << 0 << u"印刷システムに接続できないため、PDF"_s;
}

// A scheduler stopped with SIGSTOP takes connections and never answers: one wait, whatever is
// asked of it, then its own message.
void TestPrintCommand::schedulerThatDoesNotAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withRedoDat);
    QFETCH(int, status);
    QFETCH(QString, told);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    if (withRedoDat && arguments.size() == 1) {
        // redo.dat names the queue, which cannot be asked about now.
        PrintSettings settings = DefaultSettings(u"Cap"_s);
        settings.EnvelopeSize = 0;
        QVERIFY(WriteFile(Path(u"redo.dat"_s), FormatSettingsLine(settings)));
    }
    if (!withRedoDat)
        QVERIFY(QFile::remove(Path(u"redo.dat"_s)));
    QVERIFY(cups.Pause());
    QElapsedTimer clock;
    clock.start();
    const Run run = Print(arguments, {u"EMBLARO_CUPS_TIMEOUT_MS=2000"_s});
    const qint64 took = clock.elapsed();
    QVERIFY(cups.Resume());
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"ありません"_s), qPrintable(run.err));
    QCOMPARE(run.err.count(u"印刷システム"_s), 1); // told once
    // One wait of 2 s and the program's own start, not one wait per question (two would be 4 s).
    QVERIFY2(took < 3800, qPrintable(QString::number(took)));
}

void TestPrintCommand::honestWords_data()
{
    QTest::addColumn<QString>("scheduler"); // "running", "stopped" (SIGSTOP) or "none"
    QTest::addColumn<QStringList>("more");  // arguments after the book
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("lpoptions"); // the user's ~/.cups/lpoptions, if any
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("a printer that is not there")
        << u"running"_s << QStringList{u"--printer"_s, u"Nowhere"_s} << QStringList{}
        << QByteArray() << 1 << u"プリンター「Nowhere」はありません。使えるプリンター: Cap"_s;
    QTest::newRow("LPDEST names none")
        << u"running"_s << QStringList{} << QStringList{u"LPDEST=Gone"_s} << QByteArray() << 1
        << u"既定のプリンター「Gone」（環境変数 LPDEST）はありません"_s;
    QTest::newRow("lpoptions names none")
        << u"running"_s << QStringList{} << QStringList{} << QByteArray("Default Gone\n") << 1
        << u"既定のプリンター「Gone」（~/.cups/lpoptions の Default）はありません"_s;
    QTest::newRow("--wait, no print system")
        << u"none"_s << QStringList{u"--wait"_s} << QStringList{} << QByteArray() << 3
        << u"印刷システムに接続できないため、既定のプリンターが分かりません。--wait のときは PDF に保存しません。"_s;
    QTest::newRow("--wait, a silent print system")
        << u"stopped"_s << QStringList{u"--wait"_s} << QStringList{} << QByteArray() << 3
        << u"印刷システムが 1 秒待っても応答しないため、既定のプリンターが分かりません。"_s;
    QTest::newRow("printer named, silent print system")
        << u"stopped"_s << QStringList{u"--printer"_s, u"Cap"_s} << QStringList{} << QByteArray()
        << 3 << u"プリンター「Cap」に印刷できません（印刷システムが 1 秒待っても応答しません）。"_s;
}

// What is wrong is told as it is: a print system that is down or silent is not a printer that
// does not exist, a default that names no printer is refused as lp refuses it, and --wait,
// which follows a job on paper, never makes a PDF instead. Nothing goes to "PDF" in any case.
void TestPrintCommand::honestWords()
{
    QFETCH(QString, scheduler);
    QFETCH(QStringList, more);
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, lpoptions);
    QFETCH(int, status);
    QFETCH(QString, told);
    std::optional<CupsScheduler> cups;
    if (scheduler != u"none"_s) {
        cups.emplace();
        if (!cups->Start())
            QSKIP(qPrintable(cups->Problem()));
        QVERIFY2(cups->AddCaptureQueue(u"Cap"_s), qPrintable(cups->Problem()));
    }
    const QString home = Path(u"home"_s);
    QVERIFY(QDir().mkpath(home + u"/.cups"_s));
    if (!lpoptions.isEmpty())
        QVERIFY(WriteFile(home + u"/.cups/lpoptions"_s, lpoptions));
    if (scheduler == u"stopped"_s)
        QVERIFY(cups->Pause());
    const Run run =
        Print(QStringList{u"book.csv"_s} + more,
              environment + QStringList{u"HOME="_s + home, u"EMBLARO_CUPS_TIMEOUT_MS=1000"_s});
    if (cups)
        QVERIFY(cups->Resume());
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY(FilesBut(home + u"/PDF"_s, {}).isEmpty());
    QVERIFY(FilesBut(QDir::homePath() + u"/PDF"_s, {}).isEmpty());
    if (cups)
        QCOMPARE(cups->WaitForJobs(1, 300).size(), 0);
}

// A scheduler that stops answering while --wait follows the job: the job may well print, so
// the run ends with a status of its own (5), never the 3 of a print that failed.
void TestPrintCommand::schedulerLostDuringTheWait()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddSlowQueue(u"Slow"_s, 3), qPrintable(cups.Problem()));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, Path(u"config"_s));
    environment.insert(u"EMBLARO_CUPS_TIMEOUT_MS"_s, u"1000"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(program_, {u"print"_s, u"book.csv"_s, u"--records"_s, u"1"_s, u"--printer"_s,
                             u"Slow"_s, u"--wait"_s});
    QVERIFY(process.waitForStarted());
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    while (!err.contains("1 通を送りました") && waited.elapsed() < 15000 &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    QVERIFY2(err.contains("1 通を送りました"), err.constData());
    QVERIFY(cups.Pause());
    QVERIFY(process.waitForFinished(15000));
    QVERIFY(cups.Resume());
    err += process.readAllStandardError();
    QCOMPARE(process.exitCode(), 5);
    QVERIFY2(QString::fromUtf8(err).contains(u"印刷されたかどうか分かりません"_s), err.constData());
    // And it did print.
    QCOMPARE(cups.WaitForJobs(1, 15000).size(), 1);
}

// The first envelope on a printer whose driver takes it fed either way: without a terminal
// nobody can be asked, so the run is refused with the way out; --flap once is kept for the
// printer, and the next run without it feeds the envelope the same way.
void TestPrintCommand::firstEnvelopeOnAPrinter()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.WriteEnvelopePpd(u"both.ppd"_s, true, false, true);
    QVERIFY2(cups.AddDriverQueue(u"Office"_s, ppd), qPrintable(cups.Problem()));
    const QStringList arguments{u"book.csv"_s, u"--printer"_s, u"Office"_s, u"--records"_s, u"1"_s};
    const Run first = Print(arguments);
    QCOMPARE(first.status, 3);
    QVERIFY2(first.err.contains(u"初めて"_s) && first.err.contains(u"--flap closed"_s) &&
                 first.err.contains(u"--flap open"_s),
             qPrintable(first.err));
    QCOMPARE(cups.WaitForJobs(1, 300).size(), 0);
    const Run given = Print(arguments + QStringList{u"--flap"_s, u"closed"_s});
    QCOMPARE(given.status, 0);
    const Run next = Print(arguments);
    QCOMPARE(next.status, 0);
    const QStringList jobs = cups.WaitForJobs(2);
    QCOMPARE(jobs.size(), 2);
    for (const QString &job : jobs)
        QVERIFY2(cups.CapturedOptions(job).contains(u"media=jpn_chou4_90x205mm"_s),
                 qPrintable(cups.CapturedOptions(job)));
}

// On a terminal the first envelope's feed is asked, the answer kept for the printer.
void TestPrintCommand::firstEnvelopeAskedOnATerminal()
{
    if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
        QSKIP("script(1) is not installed");
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.WriteEnvelopePpd(u"both.ppd"_s, true, false, true);
    QVERIFY2(cups.AddDriverQueue(u"Office"_s, ppd), qPrintable(cups.Problem()));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"DISPLAY"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, Path(u"config"_s));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(u"script"_s,
                  {u"-qec"_s, u"'%1' print book.csv --records 1 --printer Office"_s.arg(program_),
                   u"/dev/null"_s});
    QVERIFY(process.waitForStarted());
    QByteArray shown;
    QElapsedTimer waited;
    waited.start();
    while (!shown.contains("番号を入力して下さい") && waited.elapsed() < 15000 &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        shown += process.readAllStandardOutput();
    }
    QVERIFY2(shown.contains("「Office」に封筒を印刷するのは初めて"), shown.constData());
    process.write("1\n");
    QVERIFY(process.waitForFinished(30000));
    shown += process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 0);
    const QStringList jobs = cups.WaitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY2(cups.CapturedOptions(jobs[0]).contains(u"media=jpn_chou4_90x205mm"_s),
             qPrintable(cups.CapturedOptions(jobs[0])));
    QVERIFY(ReadFile(Path(u"config/Emblaro/emblaro.conf"_s)).contains("Office=closed"));
}

void TestPrintCommand::usersOptionsGoWithTheJob_data()
{
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QStringList>("sent");    // in the job's options; empty: no job
    QTest::addColumn<QStringList>("notSent"); // never in them
    QTest::newRow("lpoptions' tray and media type")
        << QStringList{} << QStringList{u"InputSlot=Bypass"_s, u"MediaType=Envelope"_s}
        << QStringList{u"PageSize=A4"_s, u"number-up=2"_s};
    QTest::newRow("--tray over lpoptions' tray")
        << QStringList{u"--tray"_s, u"manual"_s}
        << QStringList{u"InputSlot=Manual"_s, u"MediaType=Envelope"_s}
        << QStringList{u"InputSlot=Bypass"_s, u"PageSize=A4"_s};
    QTest::newRow("a tray the printer has not")
        << QStringList{u"--tray"_s, u"tray-9"_s} << QStringList{} << QStringList{};
}

// The user's own options for the queue (lpoptions -p Office -o …) go with the job as lp sends
// them; those that would move or scale the envelope's page do not, and a tray asked for wins.
void TestPrintCommand::usersOptionsGoWithTheJob()
{
    QFETCH(QStringList, more);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, notSent);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(AddOfficeQueue(cups, u"Office"_s, 3), qPrintable(cups.Problem()));
    const QString home = Path(u"home"_s);
    QVERIFY(QDir().mkpath(home + u"/.cups"_s));
    QVERIFY(WriteFile(home + u"/.cups/lpoptions"_s,
                      "Dest Office InputSlot=Bypass MediaType=Envelope PageSize=A4 number-up=2\n"));
    const Run run = Print(QStringList{u"book.csv"_s, u"--printer"_s, u"Office"_s, u"--size"_s,
                                      u"2"_s, u"--flap"_s, u"closed"_s, u"--records"_s, u"1"_s} +
                              more,
                          {u"HOME="_s + home});
    if (sent.isEmpty()) {
        QCOMPARE(run.status, 1);
        QVERIFY2(
            run.err.contains(u"トレイ「tray-9」はありません。使えるトレイ: manual（手差し）"_s),
            qPrintable(run.err));
        QCOMPARE(cups.WaitForJobs(1, 300).size(), 0);
        return;
    }
    QCOMPARE(run.status, 0);
    const QStringList jobs = cups.WaitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    const QStringList options = cups.CapturedOptions(jobs[0]).split(u' ');
    for (const QString &option : sent)
        QVERIFY2(options.contains(option), qPrintable(options.join(u' ')));
    for (const QString &option : notSent)
        QVERIFY2(!options.contains(option), qPrintable(options.join(u' ')));
    // Still the envelope's own page, upright.
    QVERIFY2(options.contains(u"orientation-requested=3"_s), qPrintable(options.join(u' ')));
    QVERIFY2(options.contains(u"PageSize=EnvKaku4"_s), qPrintable(options.join(u' ')));
}

void TestPrintCommand::printableArea_data()
{
    QTest::addColumn<double>("topMm");
    QTest::addColumn<bool>("warned");
    QTest::newRow("12.7 mm at the top") << 12.7 << true;
    QTest::newRow("3 mm at the top") << 3.0 << false;
}

// The driver's printable area for the envelope's sheet: a postal code that starts higher than
// the printer can reach is told, with by how much, and the batch printed all the same.
void TestPrintCommand::printableArea()
{
    QFETCH(double, topMm);
    QFETCH(bool, warned);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(AddOfficeQueue(cups, u"Office"_s, topMm), qPrintable(cups.Problem()));
    const Run run = Print({u"book.csv"_s, u"--printer"_s, u"Office"_s, u"--size"_s, u"2"_s,
                           u"--flap"_s, u"closed"_s, u"--records"_s, u"1-2"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(cups.WaitForJobs(1).size(), 1);
    QCOMPARE(run.err.contains(u"印刷できない範囲"_s), warned);
    if (warned) {
        // On the face of 角形４号 the postal code starts some 9 mm below the top edge.
        static const QRegularExpression told(
            u"警告: 郵便番号の上 (\\d+\\.\\d) mm が印刷できない範囲にかかります。"_s);
        const QRegularExpressionMatch match = told.match(run.err);
        QVERIFY2(match.hasMatch(), qPrintable(run.err));
        const double over = match.captured(1).toDouble();
        QVERIFY2(over > 2 && over < 5, qPrintable(run.err));
    }
}

void TestPrintCommand::nearSizeKeepsTheTop_data()
{
    QTest::addColumn<double>("lengthMm"); // the driver's 角形４号
    QTest::addColumn<bool>("customRange");
    QTest::addColumn<QString>("told");
    QTest::newRow("0.6 mm short") << 266.4 << false
                                  << u"（197.0×266.4 mm）は角形４号（197.0×267.0 mm）と少し違う"_s;
    // The scheduler would print the custom size asked on the driver's own.
    QTest::newRow("1.5 mm long, with a custom range")
        << 268.5 << true << u"（197.0×268.5 mm）は角形４号（197.0×267.0 mm）と少し違う"_s;
}

// A driver whose 角形４号 is a little off the envelope's face: the page is laid out on the
// driver's sheet, said so, and everything stays where it was from the top and right edges.
void TestPrintCommand::nearSizeKeepsTheTop()
{
    QFETCH(double, lengthMm);
    QFETCH(bool, customRange);
    QFETCH(QString, told);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(AddOfficeQueue(cups, u"Exact"_s, 3), qPrintable(cups.Problem()));
    QVERIFY2(AddOfficeQueue(cups, u"Near"_s, 3, lengthMm, customRange), qPrintable(cups.Problem()));
    const QStringList arguments{u"book.csv"_s, u"--size"_s,    u"2"_s, u"--flap"_s,
                                u"closed"_s,   u"--records"_s, u"1"_s, u"--printer"_s};
    const Run exact = Print(arguments + QStringList{u"Exact"_s});
    QCOMPARE(exact.status, 0);
    QVERIFY2(!exact.err.contains(u"少し違う"_s), qPrintable(exact.err));
    QCOMPARE(cups.WaitForJobs(1).size(), 1);
    const Run near = Print(arguments + QStringList{u"Near"_s});
    QCOMPARE(near.status, 0);
    QVERIFY2(near.err.contains(told), qPrintable(near.err));
    const QStringList jobs = cups.WaitForJobs(2);
    QCOMPARE(jobs.size(), 2);
    const PdfPageInfo exactPage = ReadPdfPage(jobs[0], 0, PdfFrame::AsShown);
    const PdfPageInfo nearPage = ReadPdfPage(jobs[1], 0, PdfFrame::AsShown);
    QVERIFY(exactPage.valid && nearPage.valid);
    QVERIFY2(qAbs(nearPage.sizeMm.height() - lengthMm) < 0.05,
             qPrintable(QString::number(nearPage.sizeMm.height())));
    // The postal code and the first address column, measured from the top and right edges.
    const QRectF top(0, 0, 197, 60);
    const QRectF exactInk = PdfInkBox(jobs[0], top, 0, 300, PdfFrame::AsShown);
    const QRectF nearInk = PdfInkBox(jobs[1], top, 0, 300, PdfFrame::AsShown);
    QVERIFY(!exactInk.isEmpty() && !nearInk.isEmpty());
    QVERIFY2(qAbs(exactInk.top() - nearInk.top()) < 0.1,
             qPrintable(u"%1 %2"_s.arg(exactInk.top()).arg(nearInk.top())));
    QVERIFY2(qAbs((197 - exactInk.right()) - (197 - nearInk.right())) < 0.1,
             qPrintable(u"%1 %2"_s.arg(exactInk.right()).arg(nearInk.right())));
}

void TestPrintCommand::correctionKeptForThePrinterAndSize_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QPointF>("moved"); // from the uncorrected print: down, left
    const QByteArray kept = "[Shift]\nPDF.0=2 -1\nPDF.1=4 4\n";
    QTest::newRow("kept for the size") << kept << QStringList{} << QPointF(2, -1);
    QTest::newRow("an option over it")
        << kept << QStringList{u"--shift-down"_s, u"0.5"_s} << QPointF(0.5, -1);
    QTest::newRow("kept for another size only")
        << QByteArray("[Shift]\nPDF.1=4 4\n") << QStringList{} << QPointF(0, 0);
}

// The correction the window keeps for a printer and size is the one the command line prints
// with (redo.dat's 長形４号 here), unless an option gives another.
void TestPrintCommand::correctionKeptForThePrinterAndSize()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, more);
    QFETCH(QPointF, moved);
    const QStringList arguments{u"book.csv"_s, u"--records"_s, u"1"_s, u"--output"_s};
    QCOMPARE(Print(arguments + QStringList{u"plain.pdf"_s}).status, 0);
    QVERIFY(QDir().mkpath(Path(u"config/Emblaro"_s)));
    QVERIFY(WriteFile(Path(u"config/Emblaro/emblaro.conf"_s), config));
    QCOMPARE(Print(arguments + QStringList{u"kept.pdf"_s} + more).status, 0);
    const QList<PdfChar> plain = ReadPdfChars(Path(u"plain.pdf"_s));
    const QList<PdfChar> kept = ReadPdfChars(Path(u"kept.pdf"_s));
    QVERIFY(!plain.isEmpty());
    QCOMPARE(kept.size(), plain.size());
    const QPointF by = kept[0].origin - plain[0].origin;
    QVERIFY2(qAbs(by.x() - moved.x()) < 0.01 && qAbs(by.y() - moved.y()) < 0.01,
             qPrintable(u"moved by (%1, %2) mm"_s.arg(by.x()).arg(by.y())));
}

// Books with a header row: the second entry of each fixture is marked not to print.
void TestPrintCommand::tableBooks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pages"); // of out.pdf, when printed
    QTest::addColumn<QString>("told");

    const QString out = u"--output=out.pdf"_s;
    QTest::newRow("marked entry left out")
        << QStringList{u"postcardkit.csv"_s, out} << 0 << 1
        << u"印刷しない印のある 1 件を除きます。\n1 通を印刷しました"_s;
    QTest::newRow("marked entry included")
        << QStringList{u"postcardkit.csv"_s, out, u"--include-marked"_s} << 0 << 2
        << u"2 通を印刷しました"_s;
    QTest::newRow("marked entry by its number")
        << QStringList{u"postcardkit.csv"_s, out, u"--records"_s, u"2"_s} << 0 << 1
        << u"1 通を印刷しました"_s;
    QTest::newRow("no name column, none chosen")
        << QStringList{u"no_name_column.csv"_s, out} << 2 << 0
        << u"氏名の列が分かりません|見出し: 郵便番号、住所、お名前、備考|--columns \"お名前=氏名\""_s;
    QTest::newRow("name column chosen")
        << QStringList{u"no_name_column.csv"_s, out, u"--columns"_s, u"お名前=氏名"_s} << 0 << 1
        << u"印刷しない印のある 1 件を除きます"_s;
    QTest::newRow("chosen, marks used too")
        << QStringList{u"no_name_column.csv"_s, out, u"--columns=お名前=氏名,備考=使わない"_s} << 0
        << 2 << u"2 通を印刷しました"_s;
    QTest::newRow("chosen header not in the book")
        << QStringList{u"no_name_column.csv"_s, out, u"--columns"_s, u"宛先=氏名"_s} << 1 << 0
        << u"見出し「宛先」は住所録にありません"_s;
    QTest::newRow("unknown field")
        << QStringList{u"no_name_column.csv"_s, out, u"--columns"_s, u"お名前=名まえ"_s} << 1 << 0
        << u"欄は次のどれかです"_s;
    QTest::newRow("not a pair") << QStringList{u"no_name_column.csv"_s, out, u"--columns"_s,
                                               u"お名前"_s}
                                << 1 << 0 << u"「見出し=欄」の形"_s;
    // A header of names the table does not hold is never read as entries of seven values.
    QTest::newRow("header of unknown names")
        << QStringList{u"unknown_header.csv"_s, out} << 2 << 0
        << u"氏名と住所の列が分かりません|見出し: お名前、ご住所、メモ欄|"
           u"--columns \"お名前=氏名,ご住所=住所１\""_s;
    QTest::newRow("seven titles of unknown names")
        << QStringList{u"all_unknown.csv"_s, out} << 2 << 0
        << u"氏名と住所の列が分かりません|見出し: あ、い、う、え、お、か、き"_s;
    // The example chooses the column that looks like the name, not the first one not known.
    QTest::newRow("example of a name column")
        << QStringList{u"memo_first.csv"_s, out} << 2 << 0 << u"--columns \"お名前=氏名\""_s;
    QTest::newRow("unknown names chosen")
        << QStringList{u"unknown_header.csv"_s, out, u"--columns"_s, u"お名前=氏名,ご住所=住所１"_s}
        << 0 << 2 << u"2 通を印刷しました"_s;
    QTest::newRow("two columns of one name")
        << QStringList{u"duplicate_column.csv"_s, out} << 2 << 0
        << u"「氏名」が2つあります（1列目と4列目）|--columns \"4列目=連名\" のように、同じ見出しの列を何列目かで"_s;
    QTest::newRow("two address columns")
        << QStringList{u"duplicate_address.csv"_s, out} << 2 << 0
        << u"「住所」が2つあります（3列目と4列目）|--columns \"4列目=住所２\""_s;
    // Named by their header, both are still the address.
    QTest::newRow("two address columns, named alike")
        << QStringList{u"duplicate_address.csv"_s, out, u"--columns=住所=住所１"_s} << 2 << 0
        << u"「住所」が2つあります|--columns \"4列目=住所２\""_s;
    QTest::newRow("two address columns, one by its place")
        << QStringList{u"duplicate_address.csv"_s, out, u"--columns=4列目=住所２"_s} << 0 << 2
        << u"2 通を印刷しました"_s;
    QTest::newRow("full-width place")
        << QStringList{u"duplicate_address.csv"_s, out, u"--columns=４列目=使わない"_s} << 0 << 2
        << u"2 通を印刷しました"_s;
    QTest::newRow("a place beyond the last column")
        << QStringList{u"duplicate_address.csv"_s, out, u"--columns=6列目=住所２"_s} << 1 << 0
        << u"--columns の「6列目」は住所録にありません（5 列までです）"_s;
    QTest::newRow("no column 0") << QStringList{u"duplicate_address.csv"_s, out,
                                                u"--columns=0列目=住所２"_s}
                                 << 1 << 0 << u"列は 1列目 から数えて下さい"_s;
    QTest::newRow("a spreadsheet") << QStringList{u"book.xlsx"_s, out} << 0 << 2
                                   << u"郵便番号が6桁の宛先が 1 件あります|2 通を印刷しました"_s;
    QTest::newRow("a vCard") << QStringList{u"contacts40.vcf"_s, out} << 0 << 2
                             << u"2 通を印刷しました"_s;
    QTest::newRow("a vCard cut off")
        << QStringList{u"unclosed.vcf"_s, out} << 2 << 0 << u"END:VCARD で閉じられていません"_s;
}

void TestPrintCommand::tableBooks()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(int, pages);
    QFETCH(QString, told);
    for (const QString &name :
         {u"postcardkit.csv"_s, u"no_name_column.csv"_s, u"unknown_header.csv"_s,
          u"memo_first.csv"_s, u"duplicate_column.csv"_s, u"duplicate_address.csv"_s,
          u"all_unknown.csv"_s, u"book.xlsx"_s, u"contacts40.vcf"_s, u"unclosed.vcf"_s})
        QVERIFY(QFile::copy(QStringLiteral(EMBLARO_FIXTURES "/data/tables/") + name, Path(name)));

    const Run run = Print(arguments);
    QCOMPARE(run.status, status);
    for (const QString &word : told.split(u'|'))
        QVERIFY2(run.err.contains(word), qPrintable(run.err));
    if (status == 0)
        QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), pages);
    else
        QVERIFY(!QFile::exists(Path(u"out.pdf"_s)));
}

// Of two columns named 住所, the one named by its place is the building: it follows the address
// on the envelope, and the other is the address.
void TestPrintCommand::columnByItsPlace()
{
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_FIXTURES "/data/tables/duplicate_address.csv"),
                        Path(u"twins.csv"_s)));
    const Run run =
        Print({u"twins.csv"_s, u"--output=out.pdf"_s, u"--columns"_s, u"4列目=住所２"_s});
    QCOMPARE(run.status, 0);
    const QString text = ReadPdfText(Path(u"out.pdf"_s), 0).remove(u' ').remove(u'\n');
    const qsizetype address = text.indexOf(u"東京都千代田区"_s);
    const qsizetype building = text.indexOf(u"千代田ハイツ"_s);
    QVERIFY2(address >= 0 && building > address, qPrintable(text));
}

// A book of an address abroad and a Japanese one, printed with the writing and the air-mail
// mark asked on the command line or kept in the user configuration.
void TestPrintCommand::writingAndAirMail_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("config"); // the [Layout] group's lines
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("first");  // on the first page's text, spaces left out
    QTest::addColumn<QStringList>("absent"); // not on it
    QTest::addColumn<QString>("told");

    const QString out = u"--output=out.pdf"_s;
    const QString street = u"77ElmRoad"_s;
    const QString airMail = u"AIRMAIL/PARAVION"_s;
    QTest::newRow("each entry its own") << QStringList{u"mixed.csv"_s, out} << QByteArray() << 0
                                        << QStringList{street} << QStringList{airMail} << QString();
    QTest::newRow("all vertical") << QStringList{u"mixed.csv"_s, out, u"--writing"_s, u"vertical"_s}
                                  << QByteArray() << 0 << QStringList{u"ＥｌｍＲｏａｄ"_s}
                                  << QStringList{street} << QString();
    QTest::newRow("air mail asked")
        << QStringList{u"mixed.csv"_s, out, u"--air-mail"_s} << QByteArray() << 0
        << QStringList{airMail, street} << QStringList{} << QString();
    QTest::newRow("air mail kept in the configuration")
        << QStringList{u"mixed.csv"_s, out} << QByteArray("AirMail=on\n") << 0
        << QStringList{airMail} << QStringList{} << QString();
    QTest::newRow("kept, but not for this run")
        << QStringList{u"mixed.csv"_s, out, u"--no-air-mail"_s} << QByteArray("AirMail=on\n") << 0
        << QStringList{street} << QStringList{airMail} << QString();
    QTest::newRow("backs of envelopes going abroad")
        << QStringList{u"mixed.csv"_s, out, u"--side=sender"_s, u"--writing=horizontal"_s}
        << QByteArray() << 0 << QStringList{u"JAPAN"_s} << QStringList{} << QString();
    QTest::newRow("backs, each entry its own")
        << QStringList{u"mixed.csv"_s, out, u"--side=sender"_s} << QByteArray() << 0
        << QStringList{} << QStringList{u"JAPAN"_s} << QString();
    QTest::newRow("a writing that is none")
        << QStringList{u"mixed.csv"_s, out, u"--writing=diagonal"_s} << QByteArray() << 1
        << QStringList{} << QStringList{}
        << u"--writing の値「diagonal」は使えません。auto（自動）、vertical（縦）か horizontal（横）を指定して下さい。"_s;
}

void TestPrintCommand::writingAndAirMail()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, config);
    QFETCH(int, status);
    QFETCH(QStringList, first);
    QFETCH(QStringList, absent);
    QFETCH(QString, told);
    QVERIFY(WriteFile(Path(u"mixed.csv"_s), ",77 Elm Road,Leeds LS1 4AB,,,,Ann Baker\r\n"
                                            "1000005,東京都千代田区丸の内1-2,,,,,山田太郎\r\n"));
    if (!config.isEmpty()) {
        QVERIFY(QDir().mkpath(Path(u"config/Emblaro"_s)));
        QVERIFY(WriteFile(Path(u"config/Emblaro/emblaro.conf"_s), "[Layout]\n" + config));
    }
    const Run run = Print(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    if (status != 0) {
        QVERIFY(!QFile::exists(Path(u"out.pdf"_s)));
        return;
    }
    QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), 2);
    const QString text = ReadPdfText(Path(u"out.pdf"_s), 0).remove(u' ').remove(u'\n');
    for (const QString &word : first)
        QVERIFY2(text.contains(word), qPrintable(text));
    for (const QString &word : absent)
        QVERIFY2(!text.contains(word), qPrintable(text));
    // The Japanese entry stays in its columns whatever the first does.
    QVERIFY(ReadPdfText(Path(u"out.pdf"_s), 1).contains(u"山田太郎"_s));
}

void TestPrintCommand::columnsChoices_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("columns"); // the value of --columns
    QTest::addColumn<QString>("fields");  // 住所１|住所２|会社名|氏名 of the entry
    QTest::addColumn<QString>("joints");  // each joint name's given name/honorific, by |
    // The parts join in the order an address is written, whatever their order in the file.
    QTest::newRow("address parts")
        << u"お名前,まち,ばんち,けん,たてもの"_s
        << u"山田 太郎,千代田区,丸の内1-1,東京都,丸の内ビル"_s
        << u"お名前=氏名,まち=市区町村,ばんち=番地,けん=都道府県,たてもの=建物名"_s
        << u"東京都千代田区丸の内1-1|丸の内ビル||山田 太郎"_s << QString();
    QTest::newRow("sent to the company")
        << u"お名前,ところ,つとめ,おくりさき"_s << u"山田 太郎,東京都千代田区1-1,山田商事,会社"_s
        << u"お名前=氏名,ところ=住所１,つとめ=会社名,おくりさき=自宅/会社"_s
        << u"東京都千代田区1-1||山田商事|山田 太郎"_s << QString();
    QTest::newRow("sent home: no company")
        << u"お名前,ところ,つとめ,おくりさき"_s << u"山田 太郎,東京都千代田区1-1,山田商事,自宅"_s
        << u"お名前=氏名,ところ=住所１,つとめ=会社名,おくりさき=自宅/会社"_s
        << u"東京都千代田区1-1|||山田 太郎"_s << QString();
    QTest::newRow("joint names and their honorifics")
        << u"お名前,ところ,かぞく,かぞくの敬称"_s
        << u"山田 太郎,東京都千代田区1-1,花子・一郎,様・くん"_s
        << u"お名前=氏名,ところ=住所１,かぞく=連名,かぞくの敬称=連名の敬称"_s
        << u"東京都千代田区1-1|||山田 太郎"_s << u"花子/様|一郎/くん"_s;
}

// --columns names the address parts, where an entry is sent and the joint names' honorifics,
// and the entry is read by them as the window's choice reads it.
void TestPrintCommand::columnsChoices()
{
    QFETCH(QString, header);
    QFETCH(QString, row);
    QFETCH(QString, columns);
    QFETCH(QString, fields);
    QFETCH(QString, joints);
    PrintOptions options;
    QString problem;
    QVERIFY2(ParsePrintOptions({u"book.csv"_s, u"--columns"_s, columns}, options, problem),
             qPrintable(problem));
    const QStringList cells = header.split(u',');
    QString unknown;
    const std::vector<ColumnRole> roles =
        RolesOfChoice(cells, ColumnsOfOption(options, cells, unknown));
    QVERIFY(unknown.isEmpty());
    bool overflow = false;
    const AddressRecord entry = TableRecordOf(row.split(u','), roles, overflow);
    QCOMPARE(QStringList({entry.Address1, entry.Address2, entry.Company, entry.Name}).join(u'|'),
             fields);
    QStringList joint;
    for (const JointName &name : TableFieldsOf(entry).JointNames)
        joint << name.Given + u'/' + name.Honorific;
    QCOMPARE(joint.join(u'|'), joints);
}

void TestPrintCommand::columnsExample_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("example"); // what follows --columns in the refusal
    QTest::newRow("both found") << u"お名前,ご住所,メモ欄"_s << u"お名前=氏名,ご住所=住所１"_s;
    // The first unknown cell is not taken for what is missing unless it looks like it.
    QTest::newRow("first cell like neither")
        << u"かきこみ,お名前,ご住所"_s << u"お名前=氏名,ご住所=住所１"_s;
    QTest::newRow("only the address missing") << u"氏名,かきこみ,所在地"_s << u"所在地=住所１"_s;
    QTest::newRow("only the name missing")
        << u"住所,かきこみ,Full Name X"_s << u"Full Name X=氏名"_s;
    QTest::newRow("no cell alike") << u"ひと,ところ,かきこみ"_s << u"見出し=氏名,見出し=住所１"_s;
    // Two cells of one name cannot be told apart by --columns.
    QTest::newRow("name shared by two cells")
        << u"住所,お名前,かきこみ,お名前"_s << u"見出し=氏名"_s;
}

// A book whose columns are not known is refused with an example of --columns that a user who
// copies it does not get wrong.
void TestPrintCommand::columnsExample()
{
    QFETCH(QString, header);
    QFETCH(QString, example);
    QVERIFY(WriteFile(Path(u"book.csv"_s),
                      "\xEF\xBB\xBF" + header.toUtf8() + "\r\nあ,東京都千代田区,い\r\n"));
    const Run run = Print({u"book.csv"_s, u"--output=out.pdf"_s});
    QCOMPARE(run.status, 2);
    const QRegularExpressionMatch found =
        QRegularExpression(u"--columns \"([^\"]*)\" のように"_s).match(run.err);
    QVERIFY2(found.hasMatch(), qPrintable(run.err));
    QCOMPARE(found.captured(1), example);
    QVERIFY(run.err.contains(u"見出し: "_s + header.split(u',').join(u"、"_s)));
}

// --remember-columns keeps the choice for the header, as the window's 列の割り当て does: the
// next run reads the same header by it, and the window would too.
void TestPrintCommand::columnsRemembered()
{
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_FIXTURES "/data/tables/unknown_header.csv"),
                        Path(u"unknown.csv"_s)));
    const QStringList plain{u"unknown.csv"_s, u"--output=out.pdf"_s, u"--force"_s};
    QCOMPARE(Print(plain).status, 2);
    const QStringList chosen{u"--columns"_s, u"お名前=氏名,ご住所=住所１"_s};
    // Given alone, the choice is used once.
    QCOMPARE(Print(plain + chosen).status, 0);
    QCOMPARE(Print(plain).status, 2);
    // Nothing to remember without --columns.
    const Run alone = Print(plain + QStringList{u"--remember-columns"_s});
    QCOMPARE(alone.status, 1);
    QVERIFY2(alone.err.contains(u"--remember-columns"_s), qPrintable(alone.err));

    QCOMPARE(Print(plain + chosen + QStringList{u"--remember-columns"_s}).status, 0);
    QVERIFY(QFile::remove(Path(u"out.pdf"_s)));
    const Run again = Print(plain);
    QCOMPARE(again.status, 0);
    QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), 2);
    // Kept where the window keeps it.
    Module1::SetUserConfigPathForTest(Path(u"config/Emblaro/emblaro.conf"_s));
    QString problem;
    const std::optional<std::vector<ColumnField>> kept =
        Module1::RememberedColumns({u"お名前"_s, u"ご住所"_s, u"メモ欄"_s}, problem);
    Module1::SetUserConfigPathForTest(QString());
    QVERIFY2(kept.has_value(), qPrintable(problem));
    QCOMPARE(*kept, (std::vector<ColumnField>{ColumnField::Name, ColumnField::Address1,
                                              ChoiceFieldOf(RoleOfColumn(u"メモ欄"))}));
}

// Entries of a book without a header row that have no address or no name are printed, and
// each kind told once with their numbers; those not printed are not named.
void TestPrintCommand::lackingEntriesWarned()
{
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_SOURCE_DIR "/tests/app/fixtures/lacking.csv"),
                        Path(u"lacking.csv"_s)));
    const Run all = Print({u"lacking.csv"_s, u"--output=out.pdf"_s});
    QCOMPARE(all.status, 0);
    QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), 4);
    QVERIFY2(all.err.contains(u"警告: 住所のない宛先が 2 件あります（2、4 番）。"_s),
             qPrintable(all.err));
    QVERIFY2(all.err.contains(u"警告: 氏名のない宛先が 2 件あります（3、4 番）。"_s),
             qPrintable(all.err));
    const Run some =
        Print({u"lacking.csv"_s, u"--output=out.pdf"_s, u"--force"_s, u"--records"_s, u"1-3"_s});
    QCOMPARE(some.status, 0);
    QVERIFY2(some.err.contains(u"住所のない宛先が 1 件あります（2 番）"_s), qPrintable(some.err));
    QVERIFY2(some.err.contains(u"氏名のない宛先が 1 件あります（3 番）"_s), qPrintable(some.err));
    // The sender's side needs nothing of them.
    const Run sender =
        Print({u"lacking.csv"_s, u"--output=out.pdf"_s, u"--force"_s, u"--side"_s, u"sender"_s});
    QCOMPARE(sender.status, 0);
    QVERIFY2(!sender.err.contains(u"のない宛先"_s), qPrintable(sender.err));
}

// A character no installed face has (one of the second private use plane stands for it) is
// told on the command line with its entry and field; the run still succeeds, as the user
// decides what to do with the envelope.
void TestPrintCommand::characterWithoutGlyphTold()
{
    const QString nowhere = u"\U0010FFFD"_s;
    QVERIFY(WriteFile(Path(u"utf8.csv"_s), "\xEF\xBB\xBF"
                                           "100-0001,東京都千代田区,,,,,山田" +
                                               nowhere.toUtf8() + "太郎\r\n"));
    const Run run = Print({u"utf8.csv"_s, u"--output"_s, u"out.pdf"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"警告: 1 番の宛先の氏名の「"_s + nowhere +
                              u"」はどのフォントにもない文字のため、〓 で印刷します。"_s),
             qPrintable(run.err));
    QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), 1);
}

void TestPrintCommand::unusableConfigTold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("FIFO with no writer") << u"fifo"_s << u"名前付きパイプ"_s;
    QTest::newRow("folder") << u"folder"_s << u"フォルダー"_s;
    QTest::newRow("binary junk") << u"junk"_s << u"文字として読めないデータ"_s;
}

// A configuration file the run cannot use whole neither holds it up nor stops it: told once
// as what it is, the envelopes printed, and the file left as it was.
void TestPrintCommand::unusableConfigTold()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString config = Path(u"config/Emblaro/emblaro.conf"_s);
    QVERIFY(QDir().mkpath(Path(u"config/Emblaro"_s)));
    const QByteArray junk = "[Layout]\nHonorific=様\n" + QByteArray("\0\xff\n", 3);
    if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);
    else if (kind == u"folder"_s)
        QVERIFY(QDir().mkdir(config));
    else
        QVERIFY(WriteFile(config, junk));
    const Run run = Print({u"book.csv"_s, u"--output"_s, u"out.pdf"_s, u"--records"_s, u"1"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"警告: 設定ファイル"_s) && run.err.contains(told) &&
                 run.err.count(told) == 1,
             qPrintable(run.err));
    QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), 1);
    if (kind == u"junk"_s)
        QCOMPARE(ReadFile(config), junk);
    else
        QVERIFY(QFileInfo::exists(config) && !QFileInfo(config).isFile());
}

// The choice the window remembered for a header is used on the command line; a damaged one is
// told and not used.
void TestPrintCommand::rememberedColumns()
{
    const QString book = Path(u"no_name_column.csv"_s);
    QVERIFY(QFile::copy(QStringLiteral(EMBLARO_FIXTURES "/data/tables/no_name_column.csv"), book));
    const QString config = Path(u"config/Emblaro/emblaro.conf"_s);
    Module1::SetUserConfigPathForTest(config);
    QString problem;
    QVERIFY(Module1::RememberColumns(
        {u"郵便番号"_s, u"住所"_s, u"お名前"_s, u"備考"_s},
        {ColumnField::PostalCode, ColumnField::Address1, ColumnField::Name, ColumnField::Unused},
        problem));
    Module1::SetUserConfigPathForTest(QString());

    const Run remembered = Print({book, u"--output=out.pdf"_s});
    QCOMPARE(remembered.status, 0);
    QCOMPARE(PdfPageCount(Path(u"out.pdf"_s)), 2);

    // The choice's fields spoilt by hand: ignored, told, and the book refused as unchosen.
    QByteArray text = ReadFile(config);
    QVERIFY(text.contains("\\x6c0f\\x540d") || text.contains("氏名"));
    text.replace("\\x6c0f\\x540d", "?").replace("氏名", "?");
    QVERIFY(WriteFile(config, text));
    const Run damaged = Print({book, u"--output=again.pdf"_s});
    QCOMPARE(damaged.status, 2);
    QVERIFY2(damaged.err.contains(u"列の割り当てが壊れている"_s), qPrintable(damaged.err));
    QVERIFY(!QFile::exists(Path(u"again.pdf"_s)));
}

namespace {

// The filled rectangles of each page of a PDF: the customer barcode's bars are the only ones.
QList<int> FillsPerPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const PdfObjects objects(file.readAll());
    QList<int> counts;
    for (int page : objects.Pages()) {
        QList<QRectF> fills;
        ReadPdfGlyphs(objects, page, 1000, nullptr, &fills);
        counts.append(int(fills.size()));
    }
    return counts;
}

} // namespace

void TestPrintCommand::barcodeByOptionOrWindow()
{
    // A code the barcode is made from, and one of five digits it cannot be.
    QVERIFY(
        WriteFile(Path(u"bar.csv"_s),
                  u"\uFEFF1000013,東京都千代田区霞が関1丁目3番2号,郵便プラザ503室,,,,郵便太郎\r\n"
                  u"12345,東京都千代田区霞が関1丁目3番2号,,,,,郵便花子\r\n"_s.toUtf8()));
    const Run off = Print({u"bar.csv"_s, u"--size"_s, u"1"_s, u"--output"_s, u"off.pdf"_s});
    QVERIFY2(off.status == 0, qPrintable(off.err));
    QCOMPARE(FillsPerPage(Path(u"off.pdf"_s)), (QList<int>{0, 0}));

    const Run on =
        Print({u"bar.csv"_s, u"--size"_s, u"1"_s, u"--output"_s, u"on.pdf"_s, u"--barcode"_s});
    QVERIFY2(on.status == 0, qPrintable(on.err));
    QCOMPARE(FillsPerPage(Path(u"on.pdf"_s)), (QList<int>{67, 0}));
    // The entry without one is told, and printed all the same.
    QVERIFY2(on.err.contains(u"2 番の宛先"_s), qPrintable(on.err));
    QVERIFY(!on.err.contains(u"1 番の宛先"_s));

    // Without the option, as the window is set up.
    QVERIFY(QDir().mkpath(Path(u"config/Emblaro"_s)));
    QVERIFY(WriteFile(Path(u"config/Emblaro/emblaro.conf"_s), "[Layout]\nCustomerBarcode=on\n"));
    const Run stored = Print({u"bar.csv"_s, u"--size"_s, u"1"_s, u"--output"_s, u"stored.pdf"_s});
    QVERIFY2(stored.status == 0, qPrintable(stored.err));
    QCOMPARE(FillsPerPage(Path(u"stored.pdf"_s)), (QList<int>{67, 0}));
}

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"

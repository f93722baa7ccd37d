// What the window tells before and after a print on a real queue: the question when the queue
// has no paper of the envelope's size, the job followed on the status line, the PDF that stands
// in for a missing scheduler, and the printer panel's プロパティ.
#include "app/envelopesizepanel.h"
#include "app/form1.h"
#include "app/printerpanel.h"
#include "data/settings.h"
#include "data/userconfig.h"
#include "envelope/feedpicture.h"
#include "formfixture.h"
#include "platform/dialogs.h"
#include "platform/print/cups/connection.h"
#include "platform/print/pdffolder.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "tests/app/officeppd.h"
#include "tests/support/cupsscheduler.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestPrinterStatus : public QObject
{
    Q_OBJECT
private slots:
    // First: it needs the program's printer as it starts, not yet chosen.
    void pdfStandsInForAMissingScheduler();
    void paperQuestion_data();
    void paperQuestion();
    void statusLineFollowsTheJob_data();
    void statusLineFollowsTheJob();
    void batchAsksAboutThePaper_data();
    void batchAsksAboutThePaper();
    void propertiesButton_data();
    void propertiesButton();
    void faceQueueOffersTheClosedFeed_data();
    void faceQueueOffersTheClosedFeed();
    void feedAskedOnce_data();
    void feedAskedOnce();
    void missingDefaultIsRefused();
    void trayChosenInThePanel();
    void driverlessTrays();
    void inkOutsideThePrintableArea_data();
    void inkOutsideThePrintableArea();
    void followsPastTheFirstMinute();
    void stoppedSchedulerCostsOneWait();
};

namespace {

// The window shown with book3.csv open, printing on `queue` with the flap closed.
void OpenOnClosedFeed(FormFixture &f, const QString &queue)
{
    QVERIFY(f.ShowAndWait());
    QString problem;
    QVERIFY2(Module1::StoreFlapClosed(queue, true, problem), qPrintable(problem));
    Printer = PrinterItem{queue};
    f.Open(AppFixture(u"book3.csv"_s));
}

} // namespace

void TestPrinterStatus::pdfStandsInForAMissingScheduler()
{
    // No scheduler answers (CUPS_SERVER names a socket nobody listens on).
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    f.Open(AppFixture(u"book3.csv"_s));
    f.form().mnuFilePrint->trigger();
    QVERIFY(PlatformScript::TakeMessages().isEmpty()); // "PDF" is never asked about paper
    const QString pdf = Printer.LastDocument();
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(f.form().statusBar()->currentMessage(),
             u"印刷システムに接続できないため、PDF に保存しました: "_s + pdf);
    PlatformScript::QueueDialogAnswer([](QDialog &) { return int(QDialog::Accepted); });
    f.form().mnuFileBatchPrint_Click();
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    QCOMPARE(f.form().statusBar()->currentMessage(),
             u"印刷システムに接続できないため、3 通を PDF に保存しました: "_s +
                 Printer.LastDocument());

    // Chosen by the user, "PDF" is simply where the files go.
    Printer = PrinterItem{PdfPrinterName};
    f.form().mnuSenderPrint->trigger();
    QCOMPARE(f.form().statusBar()->currentMessage(),
             u"PDFを保存しました: "_s + Printer.LastDocument());
}

void TestPrinterStatus::paperQuestion_data()
{
    QTest::addColumn<bool>("generic"); // the Generic PDF driver, else one with the sizes
    QTest::addColumn<bool>("sender");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("jobs");
    QTest::newRow("addressee, printed anyway") << true << false << vbYes << true << 1;
    QTest::newRow("addressee, cancelled") << true << false << vbNo << true << 0;
    QTest::newRow("sender, cancelled") << true << true << vbNo << true << 0;
    QTest::newRow("sender, printed anyway") << true << true << vbYes << true << 1;
    QTest::newRow("queue with the size") << false << false << vbNo << false << 1;
}

void TestPrinterStatus::paperQuestion()
{
    QFETCH(bool, generic);
    QFETCH(bool, sender);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, jobs);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.PaperTestPpd(generic);
    if (ppd.isEmpty())
        QSKIP("the Generic PDF PPD of cups-filters is not installed");
    const QString queue = generic ? u"Generic"_s : u"Envelopes"_s;
    QVERIFY2(cups.AddDriverQueue(queue, ppd, true), qPrintable(cups.Problem()));

    FormFixture f;
    QVERIFY(f.ShowAndWait());
    // The feed is set: the question of the first envelope is feedAskedOnce's.
    QString problem;
    QVERIFY2(Module1::StoreFlapClosed(queue, false, problem), qPrintable(problem));
    Printer = PrinterItem{queue};
    QCOMPARE(Printer.DeviceName(), queue);
    f.Open(AppFixture(u"book3.csv"_s));
    PlatformScript::QueueMsgBoxAnswer(answer);
    (sender ? f.form().mnuSenderPrint : f.form().mnuFilePrint)->trigger();

    const QStringList told = PlatformScript::TakeMessages();
    if (asked) {
        QCOMPARE(told.size(), 1);
        // The envelope by its name (長形３号 by default) and the printer by its own.
        QVERIFY2(told[0].contains(u"長形３号"_s) && told[0].contains(u"「Generic」"_s) &&
                     told[0].contains(u"印刷しますか"_s),
                 qPrintable(told[0]));
        // The printer's own sizes nearest the envelope, and how to feed it, drawn.
        QVERIFY2(told[0].contains(u"近い大きさの用紙: "_s), qPrintable(told[0]));
        const QList<QImage> pictures = PlatformScript::TakeMessagePictures();
        QVERIFY(pictures.size() == 1 && !pictures[0].isNull());
    } else {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
    }
    QCOMPARE(cups.WaitForJobs(jobs, jobs ? 10000 : 300).size(), jobs);
    if (jobs == 0)
        QVERIFY(f.form().statusBar()->currentMessage().isEmpty());
    Printer = PrinterItem{PdfPrinterName};
}

void TestPrinterStatus::statusLineFollowsTheJob_data()
{
    // Each its own queue name: job numbers start again with each scheduler.
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("shown"); // %1 stands for the job, "Cap-1"
    QTest::newRow("completed") << u"Cap"_s << u"完了: %1"_s;
    QTest::newRow("paused queue")
        << u"Paused"_s << u"プリンター「Paused」は一時停止中です。ジョブは待機しています。"_s;
    QTest::newRow("backend fails") << u"Jam"_s << u"印刷できませんでした: %1"_s;
}

void TestPrinterStatus::statusLineFollowsTheJob()
{
    QFETCH(QString, queue);
    QFETCH(QString, shown);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    if (queue == u"Jam")
        QVERIFY2(cups.AddFailingQueue(queue, u"abort-job"_s), qPrintable(cups.Problem()));
    else
        QVERIFY2(cups.AddCaptureQueue(queue), qPrintable(cups.Problem()));
    if (queue == u"Paused")
        QVERIFY2(cups.Disable(queue, u"lunch"_s), qPrintable(cups.Problem()));

    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Printer = PrinterItem{queue};
    f.Open(AppFixture(u"book3.csv"_s));
    f.form().mnuFilePrint->trigger();
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    const QString job = Printer.LastDocument();
    QVERIFY(job.startsWith(queue + u'-'));
    // The window stays responsive meanwhile: the status line changes while events run.
    const QString expected = shown.contains(u"%1"_s) ? shown.arg(job) : shown;
    QTRY_COMPARE_WITH_TIMEOUT(f.form().statusBar()->currentMessage(), expected, 10000);
    Printer = PrinterItem{PdfPrinterName};
}

void TestPrinterStatus::batchAsksAboutThePaper_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("jobs");
    QTest::newRow("printed anyway") << vbYes << 1;
    QTest::newRow("cancelled") << vbNo << 0;
}

// 一括印刷 asks the same question once for the whole batch, and follows its one job.
void TestPrinterStatus::batchAsksAboutThePaper()
{
    QFETCH(int, answer);
    QFETCH(int, jobs);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = CupsScheduler::GenericPdfPpd();
    if (ppd.isEmpty())
        QSKIP("the Generic PDF PPD of cups-filters is not installed");
    QVERIFY2(cups.AddDriverQueue(u"Generic"_s, ppd), qPrintable(cups.Problem()));

    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Printer = PrinterItem{u"Generic"_s};
    f.Open(AppFixture(u"book3.csv"_s));
    PlatformScript::QueueDialogAnswer([](QDialog &) { return int(QDialog::Accepted); });
    PlatformScript::QueueMsgBoxAnswer(answer);
    f.form().mnuFileBatchPrint_Click();
    const QStringList told = PlatformScript::TakeMessages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(u"長形３号"_s) && told[0].contains(u"「Generic」"_s),
             qPrintable(told[0]));
    QCOMPARE(cups.WaitForJobs(jobs, jobs ? 10000 : 300).size(), jobs);
    if (jobs) {
        const QString job = Printer.LastDocument();
        QVERIFY(job.startsWith(u"Generic-"_s));
        // The count stays on the line while the job is followed.
        QTRY_COMPARE_WITH_TIMEOUT(f.form().statusBar()->currentMessage(), u"3 通: 完了: "_s + job,
                                  10000);
    }
    Printer = PrinterItem{PdfPrinterName};
}

void TestPrinterStatus::propertiesButton_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("opened"); // what the desktop answers
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("told");
    // The folder on a line of its own, which the box never breaks.
    QTest::newRow("PDF") << PdfPrinterName << 1 << QString()
                         << u"プリンター「PDF」は、印刷するたびに PDF ファイルを次のフォルダーに"
                            u"作成します。\n%1"_s;
    QTest::newRow("CUPS queue") << u"Cap"_s << 1 << u"1|Cap"_s << QString();
    QTest::newRow("nothing opens it")
        << u"Cap"_s << 0 << u"1|Cap"_s << u"プリンター「Cap」の設定を開けません。"_s;
}

void TestPrinterStatus::propertiesButton()
{
    QFETCH(QString, printer);
    QFETCH(int, opened);
    QFETCH(QString, commands);
    QFETCH(QString, told);
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    PlatformScript::SetPrinterCommandResult(opened);
    f.form().mnuFilePrinterSet->trigger();
    f.form().Frame1->Combo1->setEditText(printer);
    f.form().Frame1->Command1->click();
    QCOMPARE(PlatformScript::TakePrinterCommands().join(u'\n'), commands);
    const QStringList messages = PlatformScript::TakeMessages();
    if (told.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    } else {
        QCOMPARE(messages.size(), 1);
        const QString expected =
            told.contains(u"%1"_s) ? told.arg(QDir::toNativeSeparators(PdfFolderPath())) : told;
        QVERIFY2(messages[0].startsWith(expected), qPrintable(messages[0]));
    }
    QVERIFY(f.form().Frame1->isVisible()); // the panel stays open
}

void TestPrinterStatus::faceQueueOffersTheClosedFeed_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("jobs");
    QTest::newRow("switched and printed") << vbYes << 1;
    QTest::newRow("not printed") << vbNo << 0;
}

// A queue with the envelope's face alone, set to ふたを開いて by the user: the question says so
// and offers ふたを閉じて; taken, the printer is switched in the user's configuration and the
// face is printed under the driver's own name.
void TestPrinterStatus::faceQueueOffersTheClosedFeed()
{
    QFETCH(int, answer);
    QFETCH(int, jobs);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    Module1::SetUserConfigPathForTest(config.filePath(u"emblaro.conf"_s));
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.WriteEnvelopePpd(u"faces.ppd"_s, false, false, true);
    QVERIFY2(cups.AddDriverQueue(u"Faces"_s, ppd), qPrintable(cups.Problem()));

    FormFixture f;
    QVERIFY(f.ShowAndWait());
    QString problem;
    QVERIFY2(Module1::StoreFlapClosed(u"Faces"_s, false, problem), qPrintable(problem));
    Printer = PrinterItem{u"Faces"_s};
    f.Open(AppFixture(u"book3.csv"_s));
    PlatformScript::QueueMsgBoxAnswer(answer);
    f.form().mnuFilePrint->trigger();
    const QStringList told = PlatformScript::TakeMessages();
    const QList<QImage> pictures = PlatformScript::TakeMessagePictures();
    QCOMPARE(told.size(), 1);
    // With the picture of how to feed it closed, and the words of it.
    QCOMPARE(pictures.size(), 1);
    QVERIFY(!pictures[0].isNull());
    QCOMPARE(pictures[0], Module1::FeedPicture(1, true, false));
    QVERIFY2(told[0].contains(u"プリンターの説明書"_s), qPrintable(told[0]));
    QVERIFY2(told[0].contains(u"「Faces」"_s) && told[0].contains(u"120×260mm"_s) &&
                 told[0].contains(u"120×235mm"_s) && told[0].contains(u"「ふたを閉じて」"_s),
             qPrintable(told[0]));
    const QStringList captured = cups.WaitForJobs(jobs, jobs ? 10000 : 300);
    QCOMPARE(captured.size(), jobs);
    QCOMPARE(Module1::FlapClosedFor(u"Faces"_s), jobs == 1);
    QCOMPARE(Module1::GetSettings().FlapClosed, jobs == 1);
    if (jobs) {
        QVERIFY2(cups.CapturedOptions(captured[0]).contains(u"media=jpn_chou3_120x235mm"_s),
                 qPrintable(cups.CapturedOptions(captured[0])));
        // Asked no more: the printer is set up for the face now.
        f.form().mnuFilePrint->trigger();
        QVERIFY(PlatformScript::TakeMessages().isEmpty());
        QCOMPARE(cups.WaitForJobs(2).size(), 2);
    }
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = false;
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
    Module1::SetUserConfigPathForTest(QString());
}

void TestPrinterStatus::feedAskedOnce_data()
{
    QTest::addColumn<bool>("faceOnly"); // the driver lists the face alone, else both pages
    QTest::addColumn<int>("answer"); // the button: 0 ふたを閉じて, 1 ふたを開いて, -1 キャンセル
    QTest::addColumn<QString>("media"); // of the job; empty: none sent
    QTest::addColumn<QString>("kept");  // the printer's feed in the configuration afterwards
    QTest::newRow("both, closed") << false << 0 << u"media=jpn_chou3_120x235mm"_s << u"closed"_s;
    QTest::newRow("both, opened") << false << 1 << u"media=custom_120x260mm"_s << u"open"_s;
    QTest::newRow("both, cancelled") << false << -1 << QString() << QString();
    QTest::newRow("face only: not asked")
        << true << -1 << u"media=jpn_chou3_120x235mm"_s << u"closed"_s;
}

// The first envelope on a printer whose driver takes it either way asks how it is fed, with
// the picture, and keeps the answer for the printer: the next print is not asked. A driver
// that lists the face alone settles it without a question. A cancel prints nothing and keeps
// nothing, so the next print asks again.
void TestPrinterStatus::feedAskedOnce()
{
    QFETCH(bool, faceOnly);
    QFETCH(int, answer);
    QFETCH(QString, media);
    QFETCH(QString, kept);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString ppd = cups.WriteEnvelopePpd(u"feed.ppd"_s, !faceOnly, false, true);
    QVERIFY2(cups.AddDriverQueue(u"Office"_s, ppd), qPrintable(cups.Problem()));

    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Printer = PrinterItem{u"Office"_s};
    f.Open(AppFixture(u"book3.csv"_s));
    PlatformScript::QueueMsgBoxAnswer(answer);
    f.form().mnuFilePrint->trigger();
    const QStringList told = PlatformScript::TakeMessages();
    const QList<QImage> pictures = PlatformScript::TakeMessagePictures();
    if (faceOnly) {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
    } else {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(u"「Office」"_s) && told[0].contains(u"初めて"_s),
                 qPrintable(told[0]));
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0], Module1::FeedPicture(1, true, false));
    }
    const QStringList captured =
        cups.WaitForJobs(media.isEmpty() ? 0 : 1, media.isEmpty() ? 300 : 10000);
    QCOMPARE(captured.size(), media.isEmpty() ? 0 : 1);
    QSettings file(Module1::UserConfigPath(), QSettings::IniFormat);
    QCOMPARE(file.value(u"Flap/Office"_s).toString(), kept);
    if (media.isEmpty()) {
        // Asked again, as nothing was kept.
        f.form().mnuFilePrint->trigger();
        QCOMPARE(PlatformScript::TakeMessages().size(), 1);
    } else {
        QVERIFY2(cups.CapturedOptions(captured[0]).contains(media),
                 qPrintable(cups.CapturedOptions(captured[0])));
        // The next envelope is not asked, and goes the same way.
        f.form().mnuFilePrint->trigger();
        QVERIFY(PlatformScript::TakeMessages().isEmpty());
        const QStringList both = cups.WaitForJobs(2);
        QCOMPARE(both.size(), 2);
        QVERIFY2(cups.CapturedOptions(both[1]).contains(media),
                 qPrintable(cups.CapturedOptions(both[1])));
    }
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = false;
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
}

// A default the user named (LPDEST here) that the scheduler does not have: the window prints
// nothing to "PDF" in its place, and says so, until a printer is chosen.
void TestPrinterStatus::missingDefaultIsRefused()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Printer = PrinterItem{PdfPrinterName};
    qputenv("LPDEST", "Gone");
    const std::atomic<bool> cancel{false};
    const QString standIn = TakeDefaultPrinterAnswer(AskDefaultPrinter(cancel));
    qunsetenv("LPDEST");
    QCOMPARE(standIn, PdfPrinterName);
    f.Open(AppFixture(u"book3.csv"_s));
    const QString before = Printer.LastDocument();
    f.form().mnuFilePrint->trigger();
    QCOMPARE(PlatformScript::TakeMessages(),
             QStringList{u"既定のプリンター「Gone」（環境変数 LPDEST）はありません。"
                         u"ﾌﾟﾘﾝﾀの設定でプリンターを選んで下さい。"_s});
    QCOMPARE(Printer.LastDocument(), before);
    // Chosen, "PDF" prints.
    Printer = PrinterItem{PdfPrinterName};
    f.form().mnuFilePrint->trigger();
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    QVERIFY(QFile::exists(Printer.LastDocument()));
}

// 封筒の差し込み lists the printer's trays by our names; the one chosen is kept for the printer
// and the size, shown again, and the envelope of that size goes through it.
void TestPrinterStatus::trayChosenInThePanel()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(AddOfficeQueue(cups, u"Office"_s, 3), qPrintable(cups.Problem()));
    FormFixture f;
    OpenOnClosedFeed(f, u"Office"_s);
    if (QTest::currentTestFailed())
        return;
    f.form().mnuSelectFutoSize->trigger();
    EnvelopeSizePanel *panel = f.form().Frame2;
    panel->Option1[2]->setChecked(true); // 角形４号
    QVERIFY(panel->TrayList->isEnabled());
    QStringList names;
    for (int i = 0; i < panel->TrayList->count(); ++i)
        names << panel->TrayList->itemText(i);
    QVERIFY2(names.contains(u"手差し"_s), qPrintable(names.join(u',')));
    QCOMPARE(panel->TrayList->currentIndex(), 0); // none kept yet: the printer's own
    panel->TrayList->setCurrentIndex(panel->TrayList->findData(QByteArray("manual")));
    panel->Command4->click();
    QCOMPARE(Module1::TrayFor(u"Office"_s, 2), u"manual"_s);
    QVERIFY(Module1::TrayFor(u"Office"_s, 1).isEmpty()); // another size keeps its own
    f.form().mnuFilePrint->trigger();
    const QStringList jobs = cups.WaitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY2(cups.CapturedOptions(jobs[0]).contains(u"InputSlot=Manual"_s),
             qPrintable(cups.CapturedOptions(jobs[0])));
    // Shown again for that size, not for another.
    f.form().mnuSelectFutoSize->trigger();
    QCOMPARE(panel->TrayList->currentData().toByteArray(), QByteArray("manual"));
    panel->Option1[1]->setChecked(true);
    QCOMPARE(panel->TrayList->currentIndex(), 0);
    PlatformScript::TakeMessages();
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = false;
    settings.EnvelopeSize = 1;
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
}

// A driverless printer's trays are the media-source values it reports: 封筒の差し込み lists them
// by our names, without "auto", and the one chosen goes with the envelope's job to the printer
// as the media-source of its media-col.
void TestPrinterStatus::driverlessTrays()
{
    const QString missing = CupsScheduler::DriverlessMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    const QString queue = u"Driverless"_s;
    QVERIFY2(cups.AddDriverlessQueue(queue, {u"iso_a4_210x297mm"_s, u"jpn_chou3_120x235mm"_s},
                                     {u"auto"_s, u"main"_s, u"manual"_s, u"envelope"_s}),
             qPrintable(cups.Problem()));
    FormFixture f;
    OpenOnClosedFeed(f, queue);
    if (QTest::currentTestFailed())
        return;
    f.form().mnuSelectFutoSize->trigger();
    EnvelopeSizePanel *panel = f.form().Frame2;
    panel->Option1[1]->setChecked(true); // 長形３号
    QStringList offered;
    for (int i = 0; i < panel->TrayList->count(); ++i)
        offered << panel->TrayList->itemText(i) + u'=' +
                       QString::fromUtf8(panel->TrayList->itemData(i).toByteArray());
    QCOMPARE(offered, (QStringList{u"プリンターの設定どおり="_s, u"メイントレイ=main"_s,
                                   u"手差し=manual"_s, u"封筒トレイ=envelope"_s}));
    panel->TrayList->setCurrentIndex(panel->TrayList->findData(QByteArray("envelope")));
    panel->Command4->click();
    QCOMPARE(Module1::TrayFor(queue, 1), u"envelope"_s);
    // ippeveprinter reports the 12.7 mm margins of its own kind of printer: the postal code
    // is asked about, and printed all the same.
    PlatformScript::QueueMsgBoxAnswer(vbYes);
    f.form().mnuFilePrint->trigger();
    const QStringList told = PlatformScript::TakeMessages();
    QVERIFY2(told.size() == 1 && told[0].contains(u"印刷できない範囲"_s),
             qPrintable(told.join(u'\n')));
    QTRY_COMPARE_WITH_TIMEOUT(cups.LastJobAttribute(queue, "job-state"), u"completed"_s, 20000);
    const QString asked = cups.DriverlessJobMedia();
    QVERIFY2(asked.startsWith(u"media-col "_s) && asked.contains(u"media-source=envelope"_s) &&
                 asked.contains(u"media-size={x-dimension=12000 y-dimension=23500}"_s),
             qPrintable(asked));
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = false;
    settings.EnvelopeSize = 1;
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
}

void TestPrinterStatus::inkOutsideThePrintableArea_data()
{
    QTest::addColumn<double>("topMm");
    QTest::addColumn<double>("lengthMm"); // the driver's 角形４号
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("jobs");
    QTest::newRow("12.7 mm, printed anyway") << 12.7 << 267.0 << vbYes << true << 1;
    QTest::newRow("12.7 mm, not printed") << 12.7 << 267.0 << vbNo << true << 0;
    QTest::newRow("3 mm") << 3.0 << 267.0 << vbNo << false << 1;
    QTest::newRow("12.7 mm on a sheet 0.6 mm short") << 12.7 << 266.4 << vbYes << true << 1;
    QTest::newRow("3 mm on a sheet 0.6 mm short") << 3.0 << 266.4 << vbNo << false << 1;
    QTest::newRow("12.7 mm on a sheet 0.2 mm short") << 12.7 << 266.8 << vbNo << true << 0;
}

// Before the envelope goes, what the printer cannot reach is told, by how much, with the
// choice to print it all the same; a printer that reaches it all is not asked. A driver's sheet
// more than 0.3 mm off the envelope is named in that question, and on the status line with the
// job.
void TestPrinterStatus::inkOutsideThePrintableArea()
{
    QFETCH(double, topMm);
    QFETCH(double, lengthMm);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, jobs);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    // A queue of its own for each row: job numbers start again with each scheduler, and the
    // window takes a job of the last one's name for no new print.
    const QString queue = u"Office%1x%2"_s.arg(qRound(topMm * 10)).arg(qRound(lengthMm * 10));
    QVERIFY2(AddOfficeQueue(cups, queue, topMm, lengthMm), qPrintable(cups.Problem()));
    const bool near = qAbs(lengthMm - 267) > 0.3;
    const QString sheet = u"%1×%2 mm"_s.arg(197.0, 0, 'f', 1).arg(lengthMm, 0, 'f', 1);
    FormFixture f;
    OpenOnClosedFeed(f, queue);
    if (QTest::currentTestFailed())
        return;
    PrintSettings settings = Module1::GetSettings();
    settings.EnvelopeSize = 2; // 角形４号
    Module1::PutSettings(settings);
    PlatformScript::QueueMsgBoxAnswer(answer);
    f.form().mnuFilePrint->trigger();
    const QStringList told = PlatformScript::TakeMessages();
    if (asked) {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(u"郵便番号の上 "_s) && told[0].contains(u"上 12.7 mm"_s) &&
                     told[0].contains(u"印刷しますか"_s),
                 qPrintable(told[0]));
        // The near sheet first: the margins told after it are that sheet's.
        const QString note = u"プリンター「%1」の用紙（%2）は角形４号（197.0×267.0 mm）と"
                             u"少し違うため、プリンターの用紙の大きさで、上の端と右の端にそろえて"
                             u"印刷します。\n\n"_s.arg(queue, sheet);
        QVERIFY2(told[0].startsWith(note) == near, qPrintable(told[0]));
        QVERIFY2(told[0].contains(u"少し違う"_s) == near, qPrintable(told[0]));
    } else {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
    }
    if (jobs)
        QVERIFY2(f.form().statusBar()->currentMessage().contains(u"プリンターの用紙 "_s + sheet) ==
                     near,
                 qPrintable(f.form().statusBar()->currentMessage()));
    QCOMPARE(cups.WaitForJobs(jobs, jobs ? 10000 : 300).size(), jobs);
    if (!jobs)
        QVERIFY(!f.form().statusBar()->currentMessage().contains(u"送りました"_s));
    settings.FlapClosed = false;
    settings.EnvelopeSize = 1;
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
}

// A job longer than the first minute is followed to its end, looking less often after it; a
// scheduler that cannot be asked meanwhile is told, and the line carries on once it answers.
// The minute is shortened here, which the program allows for exactly this.
void TestPrinterStatus::followsPastTheFirstMinute()
{
    qputenv("EMBLARO_JOB_QUICK_MS", "500");
    qputenv("EMBLARO_JOB_SLOW_LOOK_MS", "300");
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddSlowQueue(u"Slow"_s, 5), qPrintable(cups.Problem()));
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Printer = PrinterItem{u"Slow"_s};
    f.Open(AppFixture(u"book3.csv"_s));
    f.form().mnuFilePrint->trigger();
    const QString job = Printer.LastDocument();
    QVERIFY(job.startsWith(u"Slow-"_s));
    QTRY_COMPARE_WITH_TIMEOUT(f.form().statusBar()->currentMessage(), u"印刷中: "_s + job, 5000);
    QTest::qWait(700); // past the shortened minute
    SetCupsTimeoutMs(700);
    QVERIFY(cups.Pause());
    QTRY_COMPARE_WITH_TIMEOUT(f.form().statusBar()->currentMessage(),
                              u"状態を確認できません: "_s + job, 5000);
    QVERIFY(cups.Resume());
    SetCupsTimeoutMs(0);
    QTRY_COMPARE_WITH_TIMEOUT(f.form().statusBar()->currentMessage(), u"完了: "_s + job, 15000);
    QCOMPARE(cups.CapturedJobs().size(), 1);
    Printer = PrinterItem{PdfPrinterName};
    qunsetenv("EMBLARO_JOB_QUICK_MS");
    qunsetenv("EMBLARO_JOB_SLOW_LOOK_MS");
}

// A scheduler stopped with SIGSTOP: the paper check waits for it once and says so; the print
// is not sent to wait for it a second time.
void TestPrinterStatus::stoppedSchedulerCostsOneWait()
{
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddCaptureQueue(u"Cap"_s), qPrintable(cups.Problem()));
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Printer = PrinterItem{u"Cap"_s};
    f.Open(AppFixture(u"book3.csv"_s));
    SetCupsTimeoutMs(1500);
    QVERIFY(cups.Pause());
    QElapsedTimer clock;
    clock.start();
    f.form().mnuFilePrint->trigger();
    const qint64 took = clock.elapsed();
    QVERIFY(cups.Resume());
    SetCupsTimeoutMs(0);
    const QStringList told = PlatformScript::TakeMessages();
    QCOMPARE(
        told,
        QStringList{
            u"プリンター「Cap」に印刷できません（印刷システムが 2 秒待っても応答しません）。"_s});
    // One wait; a second, for the sending, would make it 3 s.
    QVERIFY2(took < 2900, qPrintable(QString::number(took)));
    QCOMPARE(cups.WaitForJobs(1, 500).size(), 0);
    Printer = PrinterItem{PdfPrinterName};
}

QTEST_MAIN(TestPrinterStatus)
#include "tst_printerstatus.moc"

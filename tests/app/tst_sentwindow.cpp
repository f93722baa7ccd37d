// The record of cards sent and received in the window: the marks beside the entries, the
// keys and menu items that toggle them, the choices of 一括印刷 by them, and the cards of a
// print counted only once they count as sent.
#include "app/batchdialog.h"
#include "app/form1.h"
#include "app/sentmarks.h"
#include "data/addressbook.h"
#include "data/sentrecord.h"
#include "formfixture.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"
#include "platform/print/printer.h"
#include "tests/support/cupsscheduler.h"
#include "tests/support/pdfread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString PdfFolder()
{
    return QDir::homePath() + u"/PDF"_s;
}

// The newest PDF of the folder the "PDF" printer writes to.
QString NewestPdf()
{
    const QFileInfoList files = QDir(PdfFolder()).entryInfoList(QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.front().filePath();
}

// Runs 一括印刷 with the dialog answered by `choose`; false when it could not be printed.
void Batch(Form1 &form, const std::function<void(BatchDialog &)> &choose)
{
    PlatformScript::QueueDialogAnswer([choose](QDialog &d) {
        auto &dialog = static_cast<BatchDialog &>(d);
        choose(dialog);
        return dialog.PrintButton->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    form.mnuFileBatchPrint->trigger();
}

void ByNumbers(BatchDialog &dialog, const QString &numbers)
{
    QTest::keyClicks(dialog.EntryText, numbers);
}

// The marks of entries first…last, joined by "|".
QString MarksOf(const Form1 &form, int first, int last)
{
    QStringList marks;
    for (int n = first; n <= last; ++n)
        marks << form.RecordMarks(n);
    return marks.join(u'|');
}

QString Repeated(const QString &mark, int times)
{
    QStringList marks;
    for (int k = 0; k < times; ++k)
        marks << mark;
    return marks.join(u'|');
}

} // namespace

class TestSentWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void notSentAfterABatch();
    void marksToggledAndKept();
    void recordFollowsTheOpen();
    void cardsCountOnlyWhenTheJobCompleted_data();
    void cardsCountOnlyWhenTheJobCompleted();
};

void TestSentWindow::init()
{
    QDir(PdfFolder()).removeRecursively();
    Printer = PrinterItem{PdfPrinterName};
}

void TestSentWindow::cleanup()
{
    Printer = PrinterItem{PdfPrinterName};
    PlatformScript::TakeMessages();
}

void TestSentWindow::notSentAfterABatch()
{
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    f.Open(WriteBook(f.folder(), 200));
    QCOMPARE(Module1::BookCount(), 200);
    QCOMPARE(MarksOf(form, 1, 200), Repeated(QString(), 200));

    Batch(form, [](BatchDialog &dialog) { ByNumbers(dialog, u"1-20"_s); });
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    QCOMPARE(PdfPageCount(NewestPdf()), 20);
    QCOMPARE(MarksOf(form, 1, 20), Repeated(u"送"_s, 20));
    QCOMPARE(MarksOf(form, 21, 200), Repeated(QString(), 180));
    // The list shows the mark after the number, the row itself as the book was listed.
    auto *delegate = dynamic_cast<SentMarksDelegate *>(form.List1->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->Shown(0, form.List1->List(0)),
             form.List1->List(0).left(4) + u"送 "_s + form.List1->List(0).mid(4));
    QCOMPARE(delegate->Shown(20, form.List1->List(20)), form.List1->List(20));

    // The dialog offers the 180 left, and prints them.
    QDir(PdfFolder()).removeRecursively();
    QString offered;
    Batch(form, [&offered](BatchDialog &dialog) {
        QVERIFY(dialog.NotSentEntries && dialog.ReceivedNotSentEntries);
        offered = dialog.NotSentEntries->text();
        dialog.NotSentEntries->setChecked(true);
    });
    QVERIFY2(offered.contains(u"180 件"_s), qPrintable(offered));
    QCOMPARE(PdfPageCount(NewestPdf()), 180);
    QCOMPARE(MarksOf(form, 1, 200), Repeated(u"送"_s, 200));

    // Nothing is left to send: the choice cannot be printed, and says why.
    QString problem;
    bool printable = true;
    Batch(form, [&](BatchDialog &dialog) {
        dialog.NotSentEntries->setChecked(true);
        problem = dialog.Problem->text();
        printable = dialog.PrintButton->isEnabled();
    });
    QVERIFY(!printable);
    QVERIFY2(problem.contains(u"まだ送っていない宛先はありません"_s), qPrintable(problem));
}

void TestSentWindow::marksToggledAndKept()
{
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    const QString book = WriteBook(f.folder(), 30);
    f.Open(book);
    const int year = form.CardYearInForce();
    QCOMPARE(year, CardYear(QDate::currentDate()));

    // Ctrl+R in the list on entry 5, then 喪中 from the menu; Ctrl+R on entry 6.
    form.List1->SetListIndex(4);
    form.List1->setFocus();
    QTest::keyClick(form.List1, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(form.RecordMarks(5), u"受"_s);
    form.mnuRecordMourning->trigger();
    QCOMPARE(form.RecordMarks(5), u"受喪"_s);
    form.List1->SetListIndex(5);
    QTest::keyClick(form.List1, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(MarksOf(form, 4, 7), u"|受喪|受|"_s);
    // Ctrl+M twice: on and off again.
    form.List1->SetListIndex(6);
    QTest::keyClick(form.List1, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(form.RecordMarks(7), u"喪"_s);
    QTest::keyClick(form.List1, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(form.RecordMarks(7), QString());

    // Kept on the disk as they were toggled.
    const SentRecord kept =
        SentRecord::Open(book, Module1::AddressBook, f.folder() + u"sentrecords"_s);
    QVERIFY(kept.MarksOf(5, year).received && kept.MarksOf(5, year).mourning);
    QVERIFY(kept.MarksOf(6, year).received && !kept.MarksOf(6, year).mourning);
    QVERIFY(kept.MarksOf(7, year).Empty());

    // 受け取ったのに送っていない宛先: entry 6 alone, entry 5 left out for its mourning, and told.
    QString offered;
    QString mourning;
    Batch(form, [&](BatchDialog &dialog) {
        dialog.ReceivedNotSentEntries->setChecked(true);
        offered = dialog.ReceivedNotSentEntries->text();
        mourning = dialog.MourningNote->isVisible() ? dialog.MourningNote->text() : QString();
    });
    QVERIFY2(offered.contains(u"1 件"_s), qPrintable(offered));
    QCOMPARE(mourning, u"喪中の 1 件を除きます（%1 年）"_s.arg(year));
    // 全件 leaves entry 5 out too (the dialog only looked: nothing printed).
    QString count;
    Batch(form, [&](BatchDialog &dialog) {
        dialog.AllEntries->setChecked(true);
        count = dialog.Count->text();
        mourning = dialog.MourningNote->isVisible() ? dialog.MourningNote->text() : QString();
        dialog.PrintButton->setEnabled(false);
    });
    QCOMPARE(count, u"封筒の数: 29 通"_s);
    QCOMPARE(mourning, u"喪中の 1 件を除きます（%1 年）"_s.arg(year));
    QCOMPARE(PdfPageCount(NewestPdf()), 1);
    QCOMPARE(MarksOf(form, 4, 7), u"|受喪|送受|"_s);

    // Another year has marks of its own; the one in force is shown in the menu.
    QAction *next = form.mnuRecordYear->findChild<QAction *>(u"mnuRecordYear%1"_s.arg(year + 1));
    QVERIFY(next);
    next->trigger();
    QCOMPARE(form.CardYearInForce(), year + 1);
    QCOMPARE(form.mnuRecordYear->title(), u"年: %1 年(&Y)"_s.arg(year + 1));
    QCOMPARE(MarksOf(form, 4, 7), u"|||"_s);

    // Opened again, the book shows what was kept, once the preview has been shown.
    f.Open(book);
    form.mnuRecordYear->findChild<QAction *>(u"mnuRecordYear%1"_s.arg(year))->trigger();
    QTRY_COMPARE(MarksOf(form, 4, 7), u"|受喪|送受|"_s);
}

void TestSentWindow::recordFollowsTheOpen()
{
    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    const QString book = WriteBook(f.folder(), 30);
    const QString other = f.folder() + u"other/"_s;
    QVERIFY(QDir().mkpath(other));
    const QString otherBook = WriteBook(other, 30);
    f.Open(book);
    form.List1->SetListIndex(4);
    form.List1->setFocus();
    QTest::keyClick(form.List1, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(form.RecordMarks(5), u"受"_s);

    // Another book of as many entries: the former book's marks are not shown against it.
    f.Open(otherBook);
    QCOMPARE(form.RecordMarks(5), QString());
    QTest::qWait(50);
    QCOMPARE(form.RecordMarks(5), QString());

    // A mark set before the record has come marks the book's own record, whose marks stay.
    f.Open(book);
    form.List1->SetListIndex(6);
    form.List1->setFocus();
    QTest::keyClick(form.List1, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(MarksOf(form, 5, 7), u"受||喪"_s);
    QVERIFY(PlatformScript::TakeMessages().isEmpty());

    // A damaged record is told once the book is on view, and put aside.
    const QString file =
        SentRecord::Open(book, Module1::AddressBook, f.folder() + u"sentrecords"_s).FilePath();
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(damaged.write("{ not a record") > 0);
    damaged.close();
    f.Open(book);
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    QStringList told;
    QTRY_VERIFY((told += PlatformScript::TakeMessages(), !told.isEmpty()));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().contains(u"壊れていたため"_s), qPrintable(told.front()));
    QCOMPARE(MarksOf(form, 5, 7), u"||"_s);
}

void TestSentWindow::cardsCountOnlyWhenTheJobCompleted_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("completed") << u"completed"_s;
    QTest::newRow("aborted") << u"aborted"_s;
    QTest::newRow("cancelled") << u"cancelled"_s;
}

void TestSentWindow::cardsCountOnlyWhenTheJobCompleted()
{
    QFETCH(QString, ending);
    CupsScheduler cups;
    if (!cups.Start())
        QSKIP(qPrintable(cups.Problem()));
    QVERIFY2(cups.AddQueueEndingAs(u"Cap"_s, ending), qPrintable(cups.Problem()));

    FormFixture f;
    QVERIFY(f.ShowAndWait());
    Form1 &form = f.form();
    Printer = PrinterItem{u"Cap"_s};
    f.Open(WriteBook(f.folder(), 20));
    Batch(form, [](BatchDialog &dialog) { dialog.AllEntries->setChecked(true); });
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    QVERIFY(Printer.LastDocument().startsWith(u"Cap-"_s));
    // Sent to the queue is not printed: nothing counts yet.
    QCOMPARE(MarksOf(form, 1, 20), Repeated(QString(), 20));

    if (ending == u"cancelled"_s)
        QVERIFY(cups.CancelOncePrinting(u"Cap"_s));
    if (ending == u"completed"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(MarksOf(form, 1, 20), Repeated(u"送"_s, 20), 20000);
        QVERIFY(PlatformScript::TakeMessages().isEmpty());
        return;
    }
    QStringList told;
    QElapsedTimer waited;
    waited.start();
    while (told.isEmpty() && waited.elapsed() < 20000) {
        QTest::qWait(50);
        told = PlatformScript::TakeMessages();
    }
    QVERIFY2(told.join(u'\n').contains(u"送った記録には何も残していません"_s),
             qPrintable(told.join(u'\n')));
    QCOMPARE(MarksOf(form, 1, 20), Repeated(QString(), 20));
}

QTEST_MAIN(TestSentWindow)
#include "tst_sentwindow.moc"

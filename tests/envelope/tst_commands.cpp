// The print and sender commands act only while the record list is shown.
#include "envelope/commands.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"

#include <QTest>

using namespace Module1;

// Runs three commands, each with the list hidden and shown, and checks two effects: how many PDF
// files were added and whether the picture box was shown. The book is loaded and normalised once,
// before the first row. Each row then sets the layout and makes its own list and box, so a box
// shown in one row cannot carry over to the next.
class CommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commands_data();
    void commands();
};

void CommandsTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    QVERIFY(LoadEnvelopeBook());
    NormaliseBook();
}

void CommandsTest::commands_data()
{
    QTest::addColumn<int>("command"); // 0 宛名印刷, 1 差出人印刷, 2 差出人プレビュー
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("宛名印刷, no book") << 0 << false << 0 << false;
    QTest::newRow("宛名印刷") << 0 << true << 1 << false;
    QTest::newRow("差出人印刷, no book") << 1 << false << 0 << false;
    QTest::newRow("差出人印刷") << 1 << true << 1 << false;
    QTest::newRow("差出人プレビュー, no book") << 2 << false << 0 << false;
    QTest::newRow("差出人プレビュー") << 2 << true << 0 << true;
}

void CommandsTest::commands()
{
    QFETCH(int, command);
    QFETCH(bool, listShown);
    QFETCH(int, files);
    QFETCH(bool, boxShown);
    UseLayout(1);
    QWidget List1;
    List1.setVisible(listShown);
    PictureBox Picture1;
    Picture1.hide();
    // Read before the command, so PDFs already there drop out of the difference: a print with the
    // list shown must add 1, a preview 0.
    const int before = PdfFileCount();
    switch (command) {
    case 0:
        mnuFilePrint_Click(List1, 1);
        break;
    case 1:
        mnuSenderPrint_Click(List1, 1);
        break;
    default:
        mnuSenderPrintPreview_Click(List1, Picture1, 1);
        break;
    }
    QCOMPARE(PdfFileCount() - before, files);
    QCOMPARE(!Picture1.isHidden(), boxShown);
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"

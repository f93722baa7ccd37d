// Documents of many pages: NewPage ends a page into the document, EndDoc prints the whole,
// KillDoc throws it away; each page keeps the page set-up it was ended with.
#include "platform/files/errors.h"
#include "platform/print/printer.h"
#include "tests/support/pdfread.h"
#include "tests/support/printersetup.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a printer object through documents of several pages and checks its page counter, its
// begun flag and the PDF read back afterwards. Each test ends pages with NewPage, then prints them
// with EndDoc or loses them through KillDoc or a failing NewPage. The tests share only the output
// folder under the home directory, which is removed before each of them, so its listing shows just
// what that test wrote.
QString Folder()
{
    return QDir::homePath() + u"/PDF"_s;
}

// Hidden and system entries are listed too, so a leftover file with a dot name would also be seen.
// A folder that does not exist gives an empty list.
QStringList EverythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Font and position are set on every call, because Print itself moves the position on.
void PrintAt(PrinterObject &printer, const QString &text, float x, float y)
{
    printer.FontName = u"@ＭＳ 明朝"_s;
    printer.FontSize = 16;
    printer.CurrentX = x;
    printer.CurrentY = y;
    printer.Print(text);
}

} // namespace

class TestPrinterPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pagesInOrderWithTheirOwnSize();
    void blankPagesAndTheLastNewPage();
    void killDocLeavesNothing();
    void impossiblePageDiscardsTheDocument();
};

void TestPrinterPages::init()
{
    QDir(Folder()).removeRecursively();
}

void TestPrinterPages::pagesInOrderWithTheirOwnSize()
{
    PrinterObject printer;
    SetUpEnvelopePage(printer, 12644, 5103); // 長形４号
    PrintAt(printer, u"一番"_s, 45, 6);
    QCOMPARE(printer.PagesInDocument(), 1);
    printer.NewPage();
    // The page NewPage opens is not counted until something is printed on it or another NewPage
    // ends it, so the count goes 1, 1, 2 and falls to 0 after EndDoc.
    QCOMPARE(printer.PagesInDocument(), 1);
    QVERIFY(printer.DocumentBegun());
    SetUpEnvelopePage(printer, 20979, 13608); // 角形２号
    PrintAt(printer, u"二番"_s, 90, 30);
    QCOMPARE(printer.PagesInDocument(), 2);
    printer.EndDoc();
    QVERIFY(!printer.DocumentBegun());
    QCOMPARE(printer.PagesInDocument(), 0);

    const QString path = printer.LastDocument();
    QCOMPARE(EverythingIn(Folder()), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(PdfPageCount(path), 2);
    QCOMPARE(ReadPdfPage(path, 0).sizePt, QSizeF(632.2, 255.15));
    QCOMPARE(ReadPdfPage(path, 1).sizePt, QSizeF(1048.95, 680.4));
    QCOMPARE(ReadPdfText(path, 0), u"一番"_s);
    QCOMPARE(ReadPdfText(path, 1), u"二番"_s);
    const QList<PdfChar> second = ReadPdfChars(path, 1);
    QVERIFY(qAbs(second[0].box.left() - 90) < 0.2 && qAbs(second[0].box.top() - 30) < 0.2);
}

// A page with nothing printed on it is a blank page; a NewPage just before EndDoc adds none.
void TestPrinterPages::blankPagesAndTheLastNewPage()
{
    PrinterObject printer;
    SetUpEnvelopePage(printer, 14742, 6804);
    PrintAt(printer, u"表"_s, 57, 18);
    printer.NewPage();
    printer.NewPage(); // nothing printed: a blank page
    PrintAt(printer, u"裏"_s, 57, 18);
    printer.NewPage();
    // Two printed pages and the blank one between them make 3; the page opened by the third
    // NewPage is still empty and does not count.
    QCOMPARE(printer.PagesInDocument(), 3);
    printer.EndDoc();
    const QString path = printer.LastDocument();
    QCOMPARE(PdfPageCount(path), 3);
    QCOMPARE(ReadPdfText(path, 0), u"表"_s);
    QVERIFY(ReadPdfChars(path, 1).isEmpty());
    QCOMPARE(ReadPdfText(path, 2), u"裏"_s);
}

void TestPrinterPages::killDocLeavesNothing()
{
    PrinterObject printer;
    SetUpEnvelopePage(printer, 14742, 6804);
    for (int k = 0; k < 5; ++k) {
        PrintAt(printer, u"頁"_s, 57, 18);
        printer.NewPage();
    }
    // Five pages are ended and a sixth is in progress, so both kinds have to go.
    PrintAt(printer, u"途中"_s, 57, 18);
    printer.KillDoc();
    QVERIFY(!printer.DocumentBegun());
    QVERIFY(printer.LastDocument().isEmpty());
    QVERIFY(EverythingIn(Folder()).isEmpty());
    printer.EndDoc(); // nothing is left to end
    QVERIFY(printer.LastDocument().isEmpty());

    PrintAt(printer, u"次"_s, 57, 18);
    printer.EndDoc();
    QCOMPARE(PdfPageCount(printer.LastDocument()), 1);
    QCOMPARE(ReadPdfText(printer.LastDocument()), u"次"_s);
}

// A page that cannot be made ends the whole document: none of its pages is printed later.
void TestPrinterPages::impossiblePageDiscardsTheDocument()
{
    PrinterObject printer;
    SetUpEnvelopePage(printer, 14742, 6804);
    PrintAt(printer, u"前"_s, 57, 18);
    printer.NewPage();
    // 10 twips are half a point. Neither the set-up nor Print fails; the error comes when NewPage
    // makes the page.
    SetUpEnvelopePage(printer, 10, 10);
    PrintAt(printer, u"無理"_s, 1, 1);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, printer.NewPage());
    QVERIFY(!printer.DocumentBegun());
    QVERIFY(EverythingIn(Folder()).isEmpty());

    SetUpEnvelopePage(printer, 14742, 6804);
    PrintAt(printer, u"後"_s, 57, 18);
    printer.EndDoc();
    QCOMPARE(PdfPageCount(printer.LastDocument()), 1);
    QCOMPARE(ReadPdfText(printer.LastDocument()), u"後"_s);
}

QTEST_MAIN(TestPrinterPages)
#include "tst_printerpages.moc"

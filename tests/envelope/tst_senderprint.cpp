// The sender side as printed, read back from the PDF the "PDF" printer writes.
#include "data/addressbook.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/print/printer.h"
#include "printedpage.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

// Prints the sender side of an envelope for one address book entry at a time, through the PDF
// printer, and checks where single characters landed and how they were set. A test fixes the
// envelope size and the down and left corrections with UseLayout, prints inside PrintAndRead, and
// then questions the page that comes back. The Printer object is shared by the tests, so a test
// sets the state it depends on before it prints. Expected places are a fixed base plus the
// corrections, shifted along Y for each column or postal position. The last two tests cover sizes
// and entries outside that scheme.
class SenderPrintTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void columns_data();
    void columns();
    void postalRow_data();
    void postalRow();
    void outOfTableSizePrintsFromBareCorrection();
    void nothingPrinted_data();
    void nothingPrinted();
};

void SenderPrintTest::initTestCase()
{
    // Later rows name entries by number and expect the characters of this book once normalised, so
    // both steps come before any print. A failure here makes Qt Test skip the test functions.
    QVERIFY(LoadEnvelopeBook());
    NormaliseBook();
}

void SenderPrintTest::columns_data()
{
    // Values streamed into a row must match the column types exactly, which Qt checks at run time;
    // hence 0.0f and not 0 for the float columns.
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("down");
    QTest::addColumn<float>("left");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QSizeF>("pageMm");
    QTest::addColumn<QStringList>("firsts");  // first characters of the printed columns, in order
    QTest::addColumn<QList<double>>("steps"); // Y below the base, column by column

    // Long side first, converted from 1440 units per inch to millimetres: 12644 gives about 223
    // and 6804 about 120, while 14742 below gives about 260.
    const QSizeF chou4(12644 * 25.4 / 1440, 6804 * 25.4 / 1440);
    const QSizeF chou3(14742 * 25.4 / 1440, 6804 * 25.4 / 1440);
    const QStringList all{u"山"_s, u"営"_s, u"株"_s, u"丸"_s, u"東"_s};
    QTest::newRow("長形３号 all present")
        << 1.0f << 0.0f << 0.0f << 1 << chou3 << all << QList<double>{0, 5, 10, 17, 22};
    QTest::newRow("長形４号 all present")
        << 0.0f << 0.0f << 0.0f << 1 << chou4 << all << QList<double>{0, 5, 10, 17, 22};
    QTest::newRow("長形３号 moved")
        << 1.0f << 3.0f << -2.0f << 1 << chou3 << all << QList<double>{0, 5, 10, 17, 22};
    QTest::newRow("no second address line")
        << 1.0f << 0.0f << 0.0f << 2 << chou3 << QStringList{u"武"_s, u"総"_s, u"海"_s, u"神"_s}
        << QList<double>{0, 5, 10, 17};
    // An absent column takes no step, but the first address line keeps the 7 in front of it: here
    // it stands at 0 + 7, and at 10 + 7 = 17 when two columns come between it and the name.
    QTest::newRow("only name and first address line")
        << 0.0f << 0.0f << 0.0f << 4 << chou4 << QStringList{u"鈴"_s, u"北"_s}
        << QList<double>{0, 7};
    // Entry 5 holds an ideographic space and spaces in its blank columns: they count as absent.
    QTest::newRow("blank columns of spaces")
        << 1.0f << 0.0f << 0.0f << 5 << chou3 << QStringList{u"高"_s, u"京"_s}
        << QList<double>{0, 7};
}

void SenderPrintTest::columns()
{
    QFETCH(float, size);
    QFETCH(float, down);
    QFETCH(float, left);
    QFETCH(int, entry);
    QFETCH(QSizeF, pageMm);
    QFETCH(QStringList, firsts);
    QFETCH(QList<double>, steps);
    UseLayout(size, down, left, u"@IPAexGothic"_s);

    const PrintedPage page = PrintAndRead([entry] { PrintSender(entry); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const QString sizeProblem = page.WrongLandscapeSize(pageMm);
    QVERIFY2(sizeProblem.isEmpty(), qPrintable(sizeProblem));
    for (qsizetype i = 0; i < firsts.size(); ++i) {
        // The moved row, down 3 and left -2, expects its first column at (150, 98) and its last,
        // step 22, at (150, 76). A row needs a step for each first character, since the loop
        // counts only the characters.
        const QPointF at(down + 147, left + 100 - steps[i]);
        const PdfChar *c = nullptr;
        const QString cProblem = page.Misplaced(firsts[i], at, &c);
        QVERIFY2(cProblem.isEmpty(), qPrintable(cProblem));
        // The first column is the name, set larger than the rest. Rounding absorbs a fraction in
        // the size read from the PDF.
        QCOMPARE(qRound(c->sizePt), i == 0 ? 16 : 12);
        QVERIFY(!c->bold);
    }
}

void SenderPrintTest::postalRow_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("shown"); // "." a position that must stay empty, "?" one not read
    QTest::addColumn<float>("down");
    QTest::addColumn<float>("left");
    // 〒, three digits, the dash (not read back: it takes its vertical form), four digits.
    QTest::newRow("seven digits") << 1 << u"〒１３５?２４６８"_s << 0.0f << 0.0f;
    // Only two digits follow the dash, so the last two positions must stay empty.
    QTest::newRow("five digits") << 5 << u"〒１２３?４５.."_s << 0.0f << 0.0f;
    QTest::newRow("moved down and left") << 1 << u"〒１３５?２４６８"_s << 4.5f << 3.0f;
    QTest::newRow("moved up and right") << 1 << u"〒１３５?２４６８"_s << -6.0f << -2.5f;
}

void SenderPrintTest::postalRow()
{
    QFETCH(int, entry);
    QFETCH(QString, shown);
    QFETCH(float, down);
    QFETCH(float, left);
    UseLayout(1, down, left, u"@IPAexGothic"_s);
    Printer.FontBold = true; // as the addressee side's postal boxes leave it
    const PrintedPage page = PrintAndRead([entry] { PrintSender(entry); });
    QVERIFY2(page.ok, qPrintable(page.problem));

    // Y offsets of the nine positions: digits stand 2 apart, and the dash 3 from the digit on
    // either side (-4, -7, -10). With left at 3 the row runs from 105 down to 87.
    const QList<double> dy{2, 0, -2, -4, -7, -10, -12, -14, -16};
    for (int k = 0; k < 9; ++k) {
        const QPointF at(down + 142, left + 100 + dy[k]);
        if (shown[k] == u'?')
            continue;
        if (shown[k] == u'.') {
            // The neighbours' cells overlap this one by design: only a glyph starting here counts.
            QVERIFY2(!page.AnyCharWithin(at, 0.5), qPrintable(u"position %1 not empty"_s.arg(k)));
            continue;
        }
        const PdfChar *c = nullptr;
        const QString cProblem = page.Misplaced(shown.mid(k, 1), at, &c);
        QVERIFY2(cProblem.isEmpty(), qPrintable(cProblem));
        QCOMPARE(qRound(c->sizePt), 9);
        // The layout asks for a Gothic font, so Mincho here shows that the postal row picks its
        // own.
        QVERIFY(c->font.contains(u"Mincho"_s));
        QVERIFY(!c->bold);
    }
}

// A hand-edited size of 0.5 is no 長形 size but not above 1: no page set-up and no bases.
void SenderPrintTest::outOfTableSizePrintsFromBareCorrection()
{
    UseLayout(0.5f, 20, 30, u"@IPAexGothic"_s);
    // An upright page set beforehand: if PaperSize is still 9 and the page is not landscape
    // afterwards, printing left the page set-up alone.
    Printer.Orientation = 1;
    Printer.PaperSize = 9;
    Printer.Height = 16838;
    Printer.Width = 11906;
    const PrintedPage page = PrintAndRead([] { PrintSender(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    QCOMPARE(Printer.PaperSize, 9);
    QVERIFY(!page.info.landscape);
    // With the bases of the other tests added, the name would stand at (167, 130) instead.
    const QPointF at(20, 30);
    const QString nameProblem = page.Misplaced(u"山"_s, at);
    QVERIFY2(nameProblem.isEmpty(), qPrintable(nameProblem));
}

void SenderPrintTest::nothingPrinted_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("entry");
    QTest::newRow("角形４号") << 2.0f << 1;
    QTest::newRow("角形２号") << 3.0f << 1;
    QTest::newRow("above the table") << 4.0f << 1;
    // Both ends of the entry range, with a size that does print for entry 1, so that the entry
    // alone is the reason for printing nothing.
    QTest::newRow("record 0") << 1.0f << 0;
    QTest::newRow("past the end") << 1.0f << 99;
}

void SenderPrintTest::nothingPrinted()
{
    QFETCH(float, size);
    QFETCH(int, entry);
    UseLayout(size);
    Printer.ScaleMode = 1;
    Printer.PaperSize = 9;
    // Compared with the count after the call, so the test holds however many PDF files are there
    // already.
    const int before = PdfFileCount();
    PrintSender(entry);
    QCOMPARE(Printer.ScaleMode, 1);
    QCOMPARE(Printer.PaperSize, 9);
    QVERIFY(!Printer.DocumentBegun());
    QCOMPARE(PdfFileCount(), before);
}

QTEST_MAIN(SenderPrintTest)
#include "tst_senderprint.moc"

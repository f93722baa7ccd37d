// 連名: joint names as further columns beside the name, away from the address; a shared surname
// left out with the given name level with the main one; each with its honorific ending level
// with the main name's; all set smaller together, and those that still find no room left out
// and told.
#include "data/addressbook.h"
#include "envelope/addressee.h"
#include "envelope/honorific.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"
#include "previewink.h"
#include "printedpage.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

AddressRecord Family(const std::vector<JointName> &joints)
{
    AddressRecord r;
    r.Address1 = u"東京都港区"_s;
    r.Name = u"山田 太郎"_s;
    auto table = std::make_shared<TableFields>();
    table->FamilyName = u"山田"_s;
    table->GivenName = u"太郎"_s;
    table->JointNames = joints;
    r.Table = table;
    return r;
}

const PdfChar *Find(const PrintedPage &page, const QString &text, int nth = 0)
{
    for (const PdfChar &c : page.chars) {
        if (c.text == text && nth-- == 0)
            return &c;
    }
    return nullptr;
}

// The cell's edge nearest the page's top: where a column's right edge lies on the envelope.
double ColumnEdge(const PdfChar &c)
{
    return c.box.bottom() - PointsToMm(c.sizePt);
}

} // namespace

class JointNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void columns_data();
    void columns();
    void honorificsEndLevel();
    void fiveNames_data();
    void fiveNames();
    void senderPrintsNone();
    void previewShowsThem();

private:
    PictureBox *box = nullptr;
};

void JointNamesTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    box = new PictureBox;
    box->hide();
}

void JointNamesTest::cleanup()
{
    SetCurrentHonorific(HonorificMode::None);
}

void JointNamesTest::columns_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<JointName>("joint");
    QTest::addColumn<QString>("first");     // the joint column's first character
    QTest::addColumn<QString>("levelWith"); // the main name's character it starts level with
    QTest::addColumn<QString>("absent");    // a character the joint column must not print
    const char *sizes[] = {"長形４号", "長形３号", "角形４号", "角形２号"};
    for (int s = 0; s < 4; ++s) {
        QTest::addRow("%s same surname", sizes[s])
            << float(s) << JointName{u"山田"_s, u"花子"_s, {}} << u"花"_s << u"太"_s << u"山"_s;
        QTest::addRow("%s another surname", sizes[s])
            << float(s) << JointName{u"鈴木"_s, u"一郎"_s, {}} << u"鈴"_s << u"山"_s << QString();
    }
    QTest::newRow("長形３号 one cell, no surname")
        << 1.0f << JointName{{}, u"次郎"_s, {}} << u"次"_s << u"山"_s << QString();
}

// One joint name: its column stands an em and a half from the name's, on the side away from the
// address, in the name's size and weight.
void JointNamesTest::columns()
{
    QFETCH(float, size);
    QFETCH(JointName, joint);
    QFETCH(QString, first);
    QFETCH(QString, levelWith);
    QFETCH(QString, absent);
    UseLayout(size);
    StoreAddressBook({Family({joint})});
    const PrintedPage page = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const PdfChar *main = Find(page, u"山"_s);
    const PdfChar *level = Find(page, levelWith);
    const PdfChar *start = Find(page, first);
    QVERIFY(main && level && start);
    const double em = PointsToMm(main->sizePt);
    QCOMPARE(start->sizePt, main->sizePt);
    QVERIFY(start->bold && main->bold);
    QVERIFY2(qAbs(start->box.left() - level->box.left()) < 0.2,
             qPrintable(u"%1 at %2, %3 at %4"_s.arg(first)
                            .arg(start->box.left())
                            .arg(levelWith)
                            .arg(level->box.left())));
    QVERIFY2(
        qAbs(ColumnEdge(*start) - ColumnEdge(*main) - 1.5 * em) < 0.2,
        qPrintable(u"column at %1, name at %2"_s.arg(ColumnEdge(*start)).arg(ColumnEdge(*main))));
    if (!absent.isEmpty())
        QVERIFY2(!Find(page, absent, 1), "the shared surname is printed again");
}

// Every honorific ends level with the main name's: a shorter joint name's stands where the
// main one's does, its own word (殿) in place of the entry's (様).
void JointNamesTest::honorificsEndLevel()
{
    UseLayout(1);
    SetCurrentHonorific(HonorificMode::Sama);
    StoreAddressBook({Family({{u"山田"_s, u"花"_s, {}}, {u"佐藤"_s, u"次郎"_s, u"殿"_s}})});
    const PrintedPage page = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const PdfChar *mainWord = Find(page, u"様"_s, 0);
    const PdfChar *shortWord = Find(page, u"様"_s, 1);
    const PdfChar *ownWord = Find(page, u"殿"_s);
    QVERIFY(mainWord && shortWord && ownWord);
    QVERIFY(!Find(page, u"様"_s, 2));
    if (ColumnEdge(*shortWord) < ColumnEdge(*mainWord))
        std::swap(mainWord, shortWord);
    const double em = PointsToMm(mainWord->sizePt);
    QVERIFY(qAbs(shortWord->box.left() - mainWord->box.left()) < 0.2);
    QVERIFY(qAbs(ownWord->box.left() - mainWord->box.left()) < 0.2);
    // Beside each other, column by column.
    QVERIFY(qAbs(ColumnEdge(*shortWord) - ColumnEdge(*mainWord) - 1.5 * em) < 0.2);
    QVERIFY(qAbs(ColumnEdge(*ownWord) - ColumnEdge(*mainWord) - 3 * em) < 0.2);
    // The main name's word a quarter em after 郎.
    const PdfChar *ro = Find(page, u"郎"_s);
    QVERIFY(qAbs(mainWord->box.left() - ro->box.left() - 1.25 * em) < 0.2);
}

void JointNamesTest::fiveNames_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("printed");
    QTest::addColumn<QStringList>("unfit");
    QTest::addColumn<double>("largestPoints");
    QTest::newRow("長形４号: the fifth finds no room")
        << 0.0f << 4 << QStringList{u"連名５"_s} << 24.0 * 0.71;
    QTest::newRow("長形３号: all five, smaller") << 1.0f << 5 << QStringList() << 26.0 * 0.72;
    QTest::newRow("角形２号: all five as they are") << 3.0f << 5 << QStringList() << 32.0;
}

// Five joint names share one size, no smaller than 60 %; what still has no room is told.
void JointNamesTest::fiveNames()
{
    QFETCH(float, size);
    QFETCH(int, printed);
    QFETCH(QStringList, unfit);
    QFETCH(double, largestPoints);
    UseLayout(size);
    const QString given = u"一二三四五"_s;
    std::vector<JointName> joints;
    for (int k = 0; k < 5; ++k)
        joints.push_back({u"山田"_s, u"子"_s + given[k], {}});
    StoreAddressBook({Family(joints)});
    const PrintedPage page = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const PdfChar *main = Find(page, u"山"_s);
    QVERIFY(main);
    QVERIFY2(main->sizePt <= largestPoints + 0.01 && main->sizePt >= 24 * 0.6 - 0.01,
             qPrintable(u"%1 pt"_s.arg(main->sizePt)));
    for (int k = 0; k < 5; ++k) {
        const PdfChar *c = Find(page, QString(given[k]));
        QCOMPARE(c != nullptr, k < printed);
        if (c) {
            QCOMPARE(c->sizePt, main->sizePt);
            const double em = PointsToMm(c->sizePt);
            QVERIFY(qAbs(ColumnEdge(*c) - ColumnEdge(*main) - (k + 1) * 1.5 * em) < 0.2);
            // Inside the envelope, with its margin.
            QVERIFY(ColumnEdge(*c) + em <= page.info.sizeMm.height() - 8 + 0.1);
        }
    }
    QStringList told{u"not asked"_s};
    PreviewFront(1, *box, &told);
    QCOMPARE(told, unfit);
}

void JointNamesTest::senderPrintsNone()
{
    UseLayout(0);
    StoreAddressBook({Family({{u"鈴木"_s, u"花子"_s, {}}})});
    const PrintedPage page = PrintAndRead([] { PrintSender(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    QVERIFY(Find(page, u"山"_s));
    QVERIFY(!Find(page, u"鈴"_s));
    QVERIFY(!Find(page, u"花"_s));
}

// The preview puts the joint columns to the left of the name, at its own half scale.
void JointNamesTest::previewShowsThem()
{
    UseLayout(1);
    StoreAddressBook({Family({})});
    PreviewFront(1, *box);
    const Ink alone = InkOf(*box, QRectF(20, 19, 14, 60));
    StoreAddressBook({Family({{u"鈴木"_s, u"一郎"_s, {}}, {u"山田"_s, u"花子"_s, {}}})});
    PreviewFront(1, *box);
    const Ink joined = InkOf(*box, QRectF(10, 19, 24, 60));
    const double em = 12 * 25.4 / 72;
    const double pixel = MmPerImagePixel(*box);
    QVERIFY(qAbs(joined.mm.right() - alone.mm.right()) < 2 * pixel);
    QVERIFY2(qAbs(alone.mm.left() - joined.mm.left() - 3 * em) < em / 5 + 2 * pixel,
             qPrintable(u"%1 mm wider, em %2"_s.arg(alone.mm.left() - joined.mm.left()).arg(em)));
}

QTEST_MAIN(JointNamesTest)
#include "tst_jointnames.moc"

// What the preview shows is what prints: for a table of entries (plain, fitted, cut, with
// honorifics and joint names), each column's ink in the preview against the same column's ink
// on the printed page. The sender preview is the page at half scale; the addressee preview
// starts its columns where its own table has them and draws each at its own size, so there
// each column's length and everything placed along or beside it follows the paper at that
// column's size ratio.
#include "data/addressbook.h"
#include "envelope/addressee.h"
#include "envelope/geometry.h"
#include "envelope/honorific.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"
#include "previewink.h"
#include "printedpage.h"
#include "tests/support/pdfink.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

// Where the page's ink of the column holding `marker` lies: along (x) and across (y), mm.
QRectF PrintedColumn(const PrintedPage &page, const QString &marker)
{
    const PdfChar *found = nullptr;
    for (const PdfChar &c : page.chars) {
        if (c.text == marker && (!found || c.box.left() < found->box.left()))
            found = &c;
    }
    if (!found)
        return QRectF();
    const double em = PointsToMm(found->sizePt);
    const double edge = found->box.bottom() - em;
    // From the column's first character on: the sender's postal row stands above it.
    const double from = found->box.left() - 0.5;
    return PdfInkBox(page.path, QRectF(from, edge, page.info.sizeMm.width() - from, em), 0, 300);
}

// The preview asks for its em in whole pixels: a column may come out shorter by up to a
// pixel an em.
double PixelsShort(const QRectF &paper, double paperEm, double pixel)
{
    return paper.width() / paperEm * pixel;
}

struct Column
{
    QString marker;   // a character only this column holds
    double previewX;  // the column's right edge in the box, mm
    double previewEm; // the preview's em of the column, mm
    double ratio;     // the preview's size to the paper's
    bool fitted;      // set smaller on paper: the preview ends it where the paper does
};

AddressRecord Entry(const QString &address1, const QString &name,
                    const std::vector<JointName> &joints = {})
{
    AddressRecord r;
    r.Address1 = address1;
    r.Company = u"青空商事"_s;
    r.Name = name;
    if (!joints.empty()) {
        auto table = std::make_shared<TableFields>();
        table->FamilyName = name.left(2);
        table->GivenName = name.mid(2);
        table->JointNames = joints;
        r.Table = table;
    }
    return r;
}

} // namespace

Q_DECLARE_METATYPE(Column)
Q_DECLARE_METATYPE(HonorificMode)

class PreviewMatchesPrintTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void sender_data();
    void sender();
    void addressee_data();
    void addressee();

private:
    PictureBox *box = nullptr;
};

void PreviewMatchesPrintTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    box = new PictureBox;
    box->hide();
}

void PreviewMatchesPrintTest::cleanup()
{
    SetCurrentHonorific(HonorificMode::None);
}

void PreviewMatchesPrintTest::sender_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<AddressRecord>("entry");
    QTest::addColumn<QStringList>("markers");
    for (int s = 0; s < 2; ++s) {
        const char *name = s == 0 ? "長形４号" : "長形３号";
        AddressRecord all;
        all.Name = u"山田太郎"_s;
        all.Department = u"営業部"_s;
        all.Company = u"青空商事"_s;
        all.Address2 = u"丸の内ビル"_s;
        all.Address1 = u"東京都千代田区"_s;
        QTest::addRow("%s every column", name)
            << float(s) << all << QStringList{u"山"_s, u"営"_s, u"青"_s, u"丸"_s, u"東"_s};
        AddressRecord fitted;
        fitted.Name = u"武者小路実篤太郎次郎三郎丸"_s + u"子"_s;
        fitted.Address1 = QString(30, u'北') + u"端"_s;
        QTest::addRow("%s a long name and a long address", name)
            << float(s) << fitted << QStringList{u"武"_s, u"北"_s};
    }
}

// The sender preview is the page at half scale: each column's ink starts, ends and stands
// across where the page's does, halved, measured from the fold.
void PreviewMatchesPrintTest::sender()
{
    QFETCH(float, size);
    QFETCH(AddressRecord, entry);
    QFETCH(QStringList, markers);
    UseLayout(size);
    StoreAddressBook({entry});
    const PrintedPage page = PrintAndRead([] { PrintSender(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    PreviewSender(*box, 1);
    const double flap = size == 0 ? 18 : 25;
    const double width = 120;
    const double tolerance = 0.5;
    double lastRight = -1e9;
    for (const QString &marker : markers) {
        const QRectF paper = PrintedColumn(page, marker);
        QVERIFY2(!paper.isEmpty(), qPrintable(marker));
        const QRectF expected((width - paper.bottom()) / 2, (paper.left() - flap) / 2,
                              paper.height() / 2, paper.width() / 2);
        const Ink ink = InkOf(*box, expected.adjusted(-0.5, -0.3, 0.5, 1));
        QVERIFY2(ink.any, qPrintable(marker));
        const QString why = u"%1: preview %2–%3 × %4–%5, paper halved %6–%7 × %8–%9"_s.arg(marker)
                                .arg(ink.mm.top())
                                .arg(ink.mm.bottom())
                                .arg(ink.mm.left())
                                .arg(ink.mm.right())
                                .arg(expected.top())
                                .arg(expected.bottom())
                                .arg(expected.left())
                                .arg(expected.right());
        QVERIFY2(qAbs(ink.mm.top() - expected.top()) < tolerance, qPrintable(why));
        const double shortBy = expected.bottom() - ink.mm.bottom();
        QVERIFY2(shortBy > -tolerance && shortBy < tolerance + PixelsShort(paper, paper.height(),
                                                                           MmPerImagePixel(*box)),
                 qPrintable(why));
        QVERIFY2(qAbs(ink.mm.right() - expected.right()) < tolerance, qPrintable(why));
        // In the paper's order: from the name at the base outwards, rightwards in the box.
        QVERIFY2(ink.mm.right() > lastRight, qPrintable(why));
        lastRight = ink.mm.right();
    }
}

void PreviewMatchesPrintTest::addressee_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<AddressRecord>("entry");
    QTest::addColumn<HonorificMode>("honorific");
    QTest::addColumn<QList<Column>>("columns");
    // The preview's table: Address1, Company and Name, X and points; the paper's points.
    // はがき's preview is its paper at half scale: the name's right edge is the centre line less
    // half its em, halved.
    const double x[5][3] = {
        {41, 30, 23}, {52, 40, 32}, {85, 65, 53}, {105, 75, 58}, {46, 39.25, 25 + 6.5 * 25.4 / 72}};
    const double previewPoints[5][3] = {
        {9, 11, 12}, {9, 11, 12}, {11, 12, 16}, {12, 14, 17}, {7, 6, 13}};
    const double paperPoints[5][3] = {
        {16, 20, 24}, {18, 22, 26}, {22, 24, 32}, {22, 24, 32}, {14, 12, 26}};
    const char *sizes[] = {"長形４号", "長形３号", "角形４号", "角形２号", "はがき"};
    const int longAddress[] = {41, 41, 44, 44, 30}; // set smaller, not cut
    for (int s = 0; s < 5; ++s) {
        const auto column = [&](const QString &marker, int k, double acrossEms = 0,
                                bool fitted = false) {
            const double em = previewPoints[s][k] * 25.4 / 72;
            const double ratio = previewPoints[s][k] / paperPoints[s][k];
            return Column{marker, x[s][k] - acrossEms * paperPoints[s][k] * 25.4 / 72 * ratio, em,
                          ratio, fitted};
        };
        const QList<Column> plain{column(u"東"_s, 0), column(u"青"_s, 1), column(u"山"_s, 2)};
        const QList<Column> fitted{column(u"東"_s, 0, 0, true), column(u"青"_s, 1),
                                   column(u"山"_s, 2)};
        QTest::addRow("%s plain", sizes[s])
            << float(s) << Entry(u"東京都港区芝公園"_s, u"山田太郎"_s) << HonorificMode::None
            << plain;
        QTest::addRow("%s 様", sizes[s]) << float(s) << Entry(u"東京都港区芝公園"_s, u"山田太郎"_s)
                                         << HonorificMode::Sama << plain;
        QTest::addRow("%s a long address set smaller", sizes[s])
            << float(s) << Entry(QString(longAddress[s], u'東') + u"端"_s, u"山田太郎"_s)
            << HonorificMode::None << fitted;
        QTest::addRow("%s an address cut", sizes[s])
            << float(s) << Entry(QString(150, u'東'), u"山田太郎"_s) << HonorificMode::None
            << fitted;
        QTest::addRow("%s joint names with 様", sizes[s])
            << float(s)
            << Entry(u"東京都港区"_s, u"山田太郎"_s,
                     {{u"山田"_s, u"花子"_s, {}}, {u"鈴木"_s, u"一郎"_s, {}}})
            << HonorificMode::Sama
            << QList<Column>{column(u"東"_s, 0), column(u"青"_s, 1), column(u"山"_s, 2),
                             column(u"花"_s, 2, 1.5), column(u"鈴"_s, 2, 3)};
    }
}

// Each column of the addressee preview is as long as the paper's at the preview's size, and
// its parts (an honorific, a joint name's given name) lie along it as on paper.
void PreviewMatchesPrintTest::addressee()
{
    QFETCH(float, size);
    QFETCH(AddressRecord, entry);
    QFETCH(HonorificMode, honorific);
    QFETCH(QList<Column>, columns);
    UseLayout(size);
    SetCurrentHonorific(honorific);
    StoreAddressBook({entry});
    const PrintedPage page = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    PreviewFront(1, *box);
    const double pixel = MmPerImagePixel(*box);
    const double flap[] = {18, 25, 33, 38, 0};

    double nameStartPaper = 0, nameStartPreview = 0;
    for (const Column &c : columns) {
        const QRectF paper = PrintedColumn(page, c.marker);
        QVERIFY2(!paper.isEmpty(), qPrintable(c.marker));
        const Ink ink =
            InkOf(*box, QRectF(c.previewX - c.previewEm * 0.95, 0, c.previewEm * 0.9, 400));
        QVERIFY2(ink.any, qPrintable(c.marker));
        const double paperEm = paper.height();
        const double shortest = PixelsShort(paper, paperEm, pixel) + 3 * pixel;
        if (c.fitted) {
            // Ends where the paper's column ends, halved from the face's top, inside the box.
            const double end = (paper.right() - flap[int(size)]) / 2;
            const QString why =
                u"%1: ends at %2 mm in the preview, the paper's halved %3"_s.arg(c.marker)
                    .arg(ink.mm.bottom())
                    .arg(end);
            QVERIFY2(ink.mm.bottom() < end + 3 * pixel && ink.mm.bottom() > end - shortest,
                     qPrintable(why));
            continue;
        }
        if (IsPostcard(size)) {
            // The card at half scale: each column starts and stands where the paper's does,
            // halved.
            const double top = paper.left() / 2;
            const double right = 50 - paper.top() / 2;
            const QString where =
                u"%1: at %2, %3 mm in the preview, the paper's halved %4, %5"_s.arg(c.marker)
                    .arg(ink.mm.top())
                    .arg(ink.mm.right())
                    .arg(top)
                    .arg(right);
            QVERIFY2(qAbs(ink.mm.top() - top) < 3 * pixel &&
                         qAbs(ink.mm.right() - right) < 3 * pixel,
                     qPrintable(where));
        }
        const double expected = paper.width() * c.ratio;
        const QString why =
            u"%1: %2 mm long in the preview, the paper's %3 mm at its size %4"_s.arg(c.marker)
                .arg(ink.mm.height())
                .arg(paper.width())
                .arg(expected);
        QVERIFY2(ink.mm.height() < expected + 0.03 * expected + 3 * pixel &&
                     ink.mm.height() > expected - 0.03 * expected - shortest,
                 qPrintable(why));
        if (c.marker == u"山"_s) {
            nameStartPaper = paper.left();
            nameStartPreview = ink.mm.top();
        } else if (c.marker == u"花"_s || c.marker == u"鈴"_s) {
            // A joint name starts where it does on paper, from the name's start.
            const double along = (paper.left() - nameStartPaper) * c.ratio;
            QVERIFY2(qAbs(ink.mm.top() - nameStartPreview - along) < 3 * pixel,
                     qPrintable(u"%1 starts %2 mm after the name, the paper's %3"_s.arg(c.marker)
                                    .arg(ink.mm.top() - nameStartPreview)
                                    .arg(along)));
        }
    }
}

QTEST_MAIN(PreviewMatchesPrintTest)
#include "tst_previewmatchesprint.moc"

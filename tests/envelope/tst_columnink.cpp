// What the columns show, read from the ink (the PDF rendered back, the preview box's image): the
// dash the user chose is a stroke down the column, on paper and in the preview; the sender's
// postal row keeps its "－" lying along the row; a kanji beyond the IPA faces (𠮷) is drawn, not
// left as an empty box.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/geometry.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"
#include "previewink.h"
#include "printedpage.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfink.h"
#include "tests/support/pdfobjects.h"
#include "text/normalise.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

void UseDash(const QString &dash)
{
    PrintSettings settings = GetSettings();
    settings.HyphenChar = dash;
    PutSettings(settings);
}

QString Describe(QRectF ink)
{
    return u"ink %1 x %2 mm at %3, %4"_s.arg(ink.width())
        .arg(ink.height())
        .arg(ink.left())
        .arg(ink.top());
}

// Inside a cell, a little in from its edges so that the neighbours' ink stays out.
QRectF Inside(QRectF cell)
{
    return cell.adjusted(0.25, 0.25, -0.25, -0.25);
}

} // namespace

class ColumnInkTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnDashOnPaper_data();
    void columnDashOnPaper();
    void dashChosenBeforeStillStands();
    void columnDashInThePreview_data();
    void columnDashInThePreview();
    void postalRowDashLiesAlongTheRow_data();
    void postalRowDashLiesAlongTheRow();
    void kanjiBeyondTheIpaFacesOnPaper();
    void kanjiBeyondTheIpaFacesInThePreview();
};

void ColumnInkTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    UseLayout(1);
}

void ColumnInkTest::cleanupTestCase()
{
    Screen.SetTwipsPerPixelForTest(0);
}

static void AddDashRows()
{
    QTest::addColumn<QString>("dash");
    QTest::addColumn<QString>("face");
    const QList<std::pair<const char *, QString>> dashes = {
        {"full-width vertical line", u"｜"_s},
        {"long vowel mark", u"ー"_s},
        {"horizontal bar", u"―"_s},
        {"hyphen", u"‐"_s},
        {"full-width hyphen-minus", u"－"_s},
        {"box drawing vertical", u"│"_s},
        {"box drawing horizontal", u"─"_s},
    };
    for (const QString &face : {u"@ＭＳ 明朝"_s, u"@ＭＳ ゴシック"_s}) {
        for (const auto &[name, dash] : dashes)
            QTest::newRow(qPrintable(face + u' ' + QString::fromLatin1(name))) << dash << face;
    }
}

void ColumnInkTest::columnDashOnPaper_data()
{
    AddDashRows();
}

// 営業｜課 must not read 営業一課: on the landscape page the column runs along x, so the dash's
// ink is long along x and thin across.
void ColumnInkTest::columnDashOnPaper()
{
    QFETCH(QString, dash);
    QFETCH(QString, face);
    UseDash(dash);
    const float X = 40, Y = 30;
    const PrintedPage page = PrintAndRead([&] {
        PrintText(u"営業"_s + dash + u"課"_s, 20, face, false, X, Y);
        Printer.EndDoc();
    });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const double em = PointsToMm(20);
    const QRectF ink = PdfInkBox(page.path, Inside(QRectF(X + 2 * em, Y, em, em)));
    QVERIFY2(!ink.isEmpty(), "no ink where the dash stands");
    QVERIFY2(ink.width() > 2 * ink.height(), qPrintable(Describe(ink)));
    // The kanji before it stand as always.
    QVERIFY(!PdfInkBox(page.path, Inside(QRectF(X, Y, em, em))).isEmpty());
}

// Printing does not normalise: an entry last previewed with "｜" as the dash still holds it
// after ー was chosen at 選択, and its "｜" stands in the column all the same.
void ColumnInkTest::dashChosenBeforeStillStands()
{
    UseDash(u"｜"_s);
    QVERIFY(LoadEnvelopeBook());
    NormaliseRecord(1);
    const QString address1 = BookEntry(1)->Address1;
    const qsizetype at = address1.indexOf(u"｜"_s);
    QVERIFY2(at > 0, qPrintable(address1));
    UseDash(u"ー"_s);
    const float X = 20, Y = 30;
    const PrintedPage page = PrintAndRead([&] {
        PrintText(address1, 12, u"@ＭＳ 明朝"_s, false, X, Y);
        Printer.EndDoc();
    });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const double em = PointsToMm(12);
    const QRectF ink = PdfInkBox(page.path, Inside(QRectF(X + at * em, Y, em, em)));
    QVERIFY2(!ink.isEmpty(), "no ink where the dash stands");
    QVERIFY2(ink.width() > 2 * ink.height(), qPrintable(Describe(ink)));
}

void ColumnInkTest::columnDashInThePreview_data()
{
    AddDashRows();
}

// In the box the column runs down: the dash is taller than wide.
void ColumnInkTest::columnDashInThePreview()
{
    QFETCH(QString, dash);
    QFETCH(QString, face);
    UseDash(dash);
    PictureBox box;
    box.Move(0, 0, 3400, 6660);
    box.Cls();
    const float X = 30, Y = 10;
    PreviewText(box, 20, face, false, Y, X, u"営業"_s + dash + u"課"_s);
    const double em =
        -PreviewFontHeight(20, 15) * MmPerImagePixel(box) * box.Image().devicePixelRatio();
    const Ink ink = InkOf(box, Inside(QRectF(X - em, Y + 2 * em, em, em)));
    QVERIFY2(ink.any, "no ink where the dash stands");
    QVERIFY2(ink.mm.height() > 2 * ink.mm.width(), qPrintable(Describe(ink.mm)));
}

void ColumnInkTest::postalRowDashLiesAlongTheRow_data()
{
    QTest::addColumn<QString>("dash");
    QTest::newRow("dash ー") << u"ー"_s;
    // The user's dash is the row's own character: the row still lies, the columns still stand.
    QTest::newRow("dash －") << u"－"_s;
}

// 〒100－0005 on the upright back: the row runs across the landscape page's y, so its dash is
// long along y and thin along x; the dash in Address1 ("霞が関一－一") stands in its column.
void ColumnInkTest::postalRowDashLiesAlongTheRow()
{
    QFETCH(QString, dash);
    UseLayout(1);
    UseDash(dash);
    QVERIFY(LoadEnvelopeBook());
    NormaliseRecord(1);
    const PrintedPage page = PrintAndRead([] { PrintSender(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));

    const double em9 = PointsToMm(9);
    const QRectF rowDash = PdfInkBox(page.path, Inside(QRectF(142, 93, em9, em9)));
    QVERIFY2(!rowDash.isEmpty(), "no ink where the row's dash stands");
    QVERIFY2(rowDash.height() > 2 * rowDash.width(), qPrintable(Describe(rowDash)));
    // The digit beside it is where it was, and upright.
    QVERIFY(!PdfInkBox(page.path, Inside(QRectF(142, 90, em9, em9))).isEmpty());

    const QString address1 = BookEntry(1)->Address1;
    const qsizetype at = address1.indexOf(dash);
    QVERIFY2(at > 0, qPrintable(address1));
    const double em12 = PointsToMm(12);
    const QRectF columnDash =
        PdfInkBox(page.path, Inside(QRectF(147 + at * em12, 100 - 22, em12, em12)));
    QVERIFY2(!columnDash.isEmpty(), "no ink where the address's dash stands");
    QVERIFY2(columnDash.width() > 2 * columnDash.height(), qPrintable(Describe(columnDash)));
}

// 𠮷 (U+20BB7, the 吉 of 𠮷野家) is in none of the IPA faces; the fallback's IPAmj Mincho
// draws it, embedded, instead of the missing-glyph box.
void ColumnInkTest::kanjiBeyondTheIpaFacesOnPaper()
{
    UseDash(u"ー"_s);
    const float X = 40, Y = 30;
    const PrintedPage page = PrintAndRead([&] {
        PrintText(u"𠮷野"_s, 20, u"@ＭＳ 明朝"_s, false, X, Y);
        Printer.EndDoc();
    });
    QVERIFY2(page.ok, qPrintable(page.problem));
    // Qt's text layer leaves characters beyond the BMP out of its ToUnicode map, so the face is
    // what tells: IPAmj Mincho is embedded for it.
    QVERIFY(ReadPdfText(page.path).contains(u"野"_s));
    bool mj = false;
    for (const PdfFont &font : ReadPdfFonts(page.path))
        mj = mj || (font.name == u"IPAmjMincho"_s && font.embedded);
    QVERIFY(mj);

    // Not the face's missing-glyph box: the glyph shown in IPAmj Mincho is a real one.
    QFile file(page.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PdfObjects objects(file.readAll());
    QVERIFY(!objects.Pages().isEmpty());
    const QList<PdfGlyph> glyphs =
        ReadPdfGlyphs(objects, objects.Pages().constFirst(), page.info.sizePt.height());
    bool drawn = false;
    for (const PdfGlyph &glyph : glyphs)
        drawn = drawn || (glyph.font == u"IPAmjMincho"_s && glyph.code != 0);
    QVERIFY(drawn);

    const double em = PointsToMm(20);
    const QRectF kanji = PdfInkBox(page.path, Inside(QRectF(X, Y, em, em)));
    QVERIFY2(!kanji.isEmpty(), "no ink where 𠮷 stands");
    QVERIFY(kanji.width() > em / 2 && kanji.height() > em / 2);
}

void ColumnInkTest::kanjiBeyondTheIpaFacesInThePreview()
{
    PictureBox box;
    box.Move(0, 0, 3400, 6660);
    box.Cls();
    const float X = 30, Y = 10;
    PreviewText(box, 20, u"@ＭＳ 明朝"_s, false, Y, X, u"𠮷"_s);
    PictureBox reference;
    reference.Move(0, 0, 3400, 6660);
    reference.Cls();
    // The same place with the missing-glyph box of a character no face has.
    PreviewText(reference, 20, u"@ＭＳ 明朝"_s, false, Y, X, QString::fromUcs4(U"\U0010FFFD"));
    const double em =
        -PreviewFontHeight(20, 15) * MmPerImagePixel(box) * box.Image().devicePixelRatio();
    const QRectF cell(X - em, Y, em, em);
    const Ink kanji = InkOf(box, cell);
    QVERIFY2(kanji.any, "no ink where 𠮷 stands");
    QVERIFY(kanji.mm.width() > em / 2 && kanji.mm.height() > em / 2);
    // Were 𠮷 missing, the two boxes would hold the same missing-glyph box.
    QVERIFY(InkOf(reference, cell).any);
    QVERIFY(box.Image() != reference.Image());
}

QTEST_MAIN(ColumnInkTest)
#include "tst_columnink.moc"

// The entry as the user wrote it: the book keeps what it read, every layout sets a copy
// normalised with the settings in force, and a line break or a tab inside a value stays in its
// column as one full-width space.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/batchprint.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"
#include "previewink.h"
#include "printedpage.h"
#include "tests/support/pdfink.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

enum class Output { AddresseePreview, SenderPreview, AddresseePrint, SenderPrint, Batch };

void UseDash(const QString &dash)
{
    PrintSettings settings = GetSettings();
    settings.HyphenChar = dash;
    PutSettings(settings);
}

// The ink of the whole page: the text layer leaves out the vertical forms of ー and 〜.
QByteArray PageInk(const QString &path, int page = 0)
{
    const QImage mask = PdfInkMask(path, QRectF(0, 0, 400, 400), page, 150);
    return QByteArray(reinterpret_cast<const char *>(mask.constBits()), mask.sizeInBytes());
}

// What a page carries, character by character, where and how.
QString Describe(const QList<PdfChar> &chars)
{
    QStringList lines;
    for (const PdfChar &c : chars)
        lines << u"%1 %2 %3 %4 %5 %6"_s.arg(c.text)
                     .arg(c.box.left(), 0, 'f', 2)
                     .arg(c.box.top(), 0, 'f', 2)
                     .arg(c.sizePt, 0, 'f', 1)
                     .arg(c.font)
                     .arg(c.bold);
    return lines.join(u'\n');
}

QByteArray Pixels(const PictureBox &box)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    box.Image().save(&buffer, "PNG");
    return bytes;
}

// The drawing or page entry 1 makes with the settings in force now.
QByteArray Made(Output output, PictureBox &box)
{
    switch (output) {
    case Output::AddresseePreview:
        PreviewFront(1, box);
        return Pixels(box);
    case Output::SenderPreview:
        PreviewSender(box, 1);
        return Pixels(box);
    case Output::AddresseePrint:
    case Output::SenderPrint: {
        const PrintedPage page = PrintAndRead(
            [output] { output == Output::AddresseePrint ? PrintFront(1) : PrintSender(1); });
        return page.ok ? Describe(page.chars).toUtf8() + PageInk(page.path) : page.problem.toUtf8();
    }
    case Output::Batch: {
        const QString path =
            PrintBatch(EnvelopeSide::Addressee, AllRecords(BookCount()), GetSettings(), nullptr);
        return Describe(ReadPdfChars(path)).toUtf8() + PageInk(path);
    }
    }
    return QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Output)

class EntryTextTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dashChoiceReturns_data();
    void dashChoiceReturns();
    void lineBreakStaysInColumn_data();
    void lineBreakStaysInColumn();
    void lineBreakInPreview_data();
    void lineBreakInPreview();

private:
    PictureBox *box = nullptr;
};

void EntryTextTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    box = new PictureBox;
    box->hide();
}

void EntryTextTest::dashChoiceReturns_data()
{
    QTest::addColumn<Output>("output");
    QTest::newRow("宛名 preview") << Output::AddresseePreview;
    QTest::newRow("差出人 preview") << Output::SenderPreview;
    QTest::newRow("宛名 single print") << Output::AddresseePrint;
    QTest::newRow("差出人 single print") << Output::SenderPrint;
    QTest::newRow("一括印刷") << Output::Batch;
}

// Another dash tried for a few previews, then ー again: every output is what it was before, the
// ー of タワー too, and the book still holds what the file says.
void EntryTextTest::dashChoiceReturns()
{
    QFETCH(Output, output);
    UseLayout(1);
    AddressRecord raw;
    raw.PostalCode = u"530-0001"_s;
    raw.Address1 = u"大阪市北区梅田3-1"_s;
    raw.Address2 = u"梅田タワー12階"_s;
    raw.Company = u"(株)北浜"_s;
    raw.Name = u"武者小路実篤"_s;
    StoreAddressBook({raw});

    const QByteArray before = Made(output, *box);
    QVERIFY(!before.isEmpty());
    for (const QString &dash : {u"〜"_s, u"│"_s}) {
        UseDash(dash);
        PreviewFront(1, *box);
        PreviewSender(*box, 1);
        QVERIFY2(Made(output, *box) != before, "the other dash changes nothing");
    }
    UseDash(u"ー"_s);
    QCOMPARE(Made(output, *box), before);
    QCOMPARE(BookEntry(1)->Address1, raw.Address1);
    QCOMPARE(BookEntry(1)->Address2, raw.Address2);
    QCOMPARE(BookEntry(1)->Company, raw.Company);
    QCOMPARE(BookEntry(1)->PostalCode, raw.PostalCode);
}

void EntryTextTest::lineBreakStaysInColumn_data()
{
    QTest::addColumn<QString>("lineBreak");
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("sender");
    QTest::newRow("LF 長形３号") << u"\n"_s << 1.0f << false;
    QTest::newRow("CR LF 長形３号") << u"\r\n"_s << 1.0f << false;
    QTest::newRow("CR 角形２号") << u"\r"_s << 3.0f << false;
    QTest::newRow("tab 長形４号") << u"\t"_s << 0.0f << false;
    QTest::newRow("LF sender 長形４号") << u"\n"_s << 0.0f << true;
}

// The value prints as if it held a full-width space: one column, the text after the break
// one em further along, nothing anywhere else.
void EntryTextTest::lineBreakStaysInColumn()
{
    QFETCH(QString, lineBreak);
    QFETCH(float, size);
    QFETCH(bool, sender);
    UseLayout(size);
    const auto print = [sender](const QString &address1) {
        AddressRecord r;
        r.Address1 = address1;
        r.Name = u"山田"_s;
        StoreAddressBook({r});
        return PrintAndRead([sender] { sender ? PrintSender(1) : PrintFront(1); });
    };
    const PrintedPage broken = print(u"東京"_s + lineBreak + u"港区"_s);
    QVERIFY2(broken.ok, qPrintable(broken.problem));
    const PrintedPage spaced = print(u"東京　港区"_s);
    QVERIFY2(spaced.ok, qPrintable(spaced.problem));
    QCOMPARE(Describe(broken.chars), Describe(spaced.chars));

    const QList<PdfChar> run = FindPdfRun(broken.chars, u"東京港区"_s);
    QCOMPARE(run.size(), 4);
    const double em = PointsToMm(run[0].sizePt);
    QVERIFY(qAbs(run[2].box.top() - run[0].box.top()) < 0.1);
    QVERIFY2(qAbs(run[2].box.left() - run[0].box.left() - 3 * em) < 0.2,
             qPrintable(u"港 at %1 mm, 東 at %2"_s.arg(run[2].box.left()).arg(run[0].box.left())));
}

void EntryTextTest::lineBreakInPreview_data()
{
    QTest::addColumn<QString>("lineBreak");
    QTest::addColumn<bool>("sender");
    QTest::newRow("LF") << u"\n"_s << false;
    QTest::newRow("CR LF") << u"\r\n"_s << false;
    QTest::newRow("tab") << u"\t"_s << false;
    QTest::newRow("LF sender") << u"\n"_s << true;
}

// The preview shows the same: one column, no box for a missing character.
void EntryTextTest::lineBreakInPreview()
{
    QFETCH(QString, lineBreak);
    QFETCH(bool, sender);
    UseLayout(1);
    const auto draw = [&](const QString &address1) {
        AddressRecord r;
        r.Address1 = address1;
        StoreAddressBook({r});
        sender ? PreviewSender(*box, 1) : PreviewFront(1, *box);
        return box->Image();
    };
    const QImage spaced = draw(u"東京　港区"_s);
    const QImage broken = draw(u"東京"_s + lineBreak + u"港区"_s);
    QCOMPARE(broken, spaced);
    QVERIFY(draw(u"東京港区"_s) != spaced); // the space is there
}

QTEST_MAIN(EntryTextTest)
#include "tst_entrytext.moc"

// Japan Post's customer barcode on the addressee side, read back from the PDF: the bars' sizes
// and pitch, their order, the clear zones, the place below the address on each size, its text,
// and the entries that get none.
#include "data/addressbook.h"
#include "envelope/addressee.h"
#include "envelope/barcodeplan.h"
#include "envelope/batchprint.h"
#include "envelope/geometry.h"
#include "envelope/postcardframes.h"
#include "envelope/postcardsender.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "previewink.h"
#include "printedpage.h"
#include "tests/support/pdfcontent.h"
#include "tests/support/pdfobjects.h"
#include "text/customerbarcode.h"

#include <QFile>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

constexpr double Tolerance = 0.05;

AddressRecord Entry(const QString &code, const QString &address1, const QString &address2)
{
    AddressRecord entry;
    entry.PostalCode = code;
    entry.Address1 = address1;
    entry.Address2 = address2;
    entry.Name = u"郵便太郎"_s;
    entry.Title = u"様"_s;
    return entry;
}

PrintSettings SettingsFor(float size, bool barcode)
{
    PrintSettings settings = GetSettings();
    settings.EnvelopeSize = size;
    settings.VerticalFont = u"@ＭＳ 明朝"_s;
    settings.CustomerBarcode = barcode;
    return settings;
}

struct Printed
{
    PrintedPage page;
    QList<QRectF> fills; // mm on the page as drawn
    QList<PdfGlyph> glyphs;
    QString noBarcode;
};

Printed PrintEntry(const AddressRecord &entry, const PrintSettings &settings)
{
    Printed printed;
    printed.page = PrintAndRead([&] {
        LayOutFront(entry, settings, HonorificMode::None, nullptr, &printed.noBarcode);
        Printer.EndDoc();
    });
    QFile file(printed.page.path);
    if (!printed.page.ok || !file.open(QIODevice::ReadOnly))
        return printed;
    const PdfObjects objects(file.readAll());
    QList<QRectF> fills;
    printed.glyphs = ReadPdfGlyphs(objects, objects.Pages().constFirst(),
                                   printed.page.info.sizePt.height(), nullptr, &fills);
    for (const QRectF &f : std::as_const(fills))
        printed.fills.append(QRectF(f.topLeft() * PdfMmPerPoint, f.size() * PdfMmPerPoint));
    return printed;
}

// The bars from the left of the envelope as it is read: on the page as drawn the envelope's
// right edge is the page's top, so the left is the largest y.
QList<QRectF> FromTheLeft(QList<QRectF> bars)
{
    std::sort(bars.begin(), bars.end(),
              [](const QRectF &a, const QRectF &b) { return a.top() > b.top(); });
    return bars;
}

QRectF Bounds(const QList<QRectF> &rects)
{
    QRectF all;
    for (const QRectF &r : rects)
        all = all.isNull() ? r : all.united(r);
    return all;
}

// The kind of each bar from where it reaches along the envelope (page x: down the envelope):
// 1 long, 2 semi-long upper, 3 semi-long lower, 4 timing.
QString Kinds(const QList<QRectF> &bars, const QRectF &all)
{
    QString kinds;
    for (const QRectF &b : bars) {
        const bool up = qAbs(b.left() - all.left()) < Tolerance;
        const bool down = qAbs(b.right() - all.right()) < Tolerance;
        kinds += up && down ? u'1' : up ? u'2' : down ? u'3' : u'4';
    }
    return kinds;
}

// A rectangle in a message: its corner and its size.
QString Described(const QRectF &r)
{
    return u"%1,%2 %3×%4"_s.arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

QString ExpectedKinds(const CustomerBarcode &code)
{
    QString kinds;
    for (const CustomerBar b : code.bars)
        kinds += QChar(char16_t(u'1' + int(b)));
    return kinds;
}

} // namespace

class BarcodePrintTest : public QObject
{
    Q_OBJECT
private slots:
    void barsOnEachSize_data();
    void barsOnEachSize();
    void noBarcodeWhenOff();
    void entriesWithoutACode_data();
    void entriesWithoutACode();
    void noRoomBelowTheAddress();
    void besideTheAddress();
    void horizontalAddressKeepsItsRows_data();
    void horizontalAddressKeepsItsRows();
    void cardKeepsClearOfTheSender_data();
    void cardKeepsClearOfTheSender();
    void batchListsThem();
    void singlePrintAndPreviewTellThem();
    void previewShowsTheBars_data();
    void previewShowsTheBars();
};

void BarcodePrintTest::barsOnEachSize_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("address1");
    QTest::addColumn<QString>("address2");
    QTest::addColumn<QString>("afterTown");
    QTest::addColumn<QString>("text");

    const QString kasumigaseki = u"東京都千代田区霞が関1丁目3番2号"_s;
    QTest::newRow("長形４号") << 0.0f << u"100-0013"_s << kasumigaseki << u"郵便プラザ503室"_s
                              << u"1丁目3番2号 郵便プラザ503室"_s << u"1000013 1-3-2-503"_s;
    QTest::newRow("長形３号") << 1.0f << u"263-0023"_s << u"千葉市稲毛区緑町3丁目30-8"_s
                              << u"郵便ビル403号"_s << u"3丁目30-8 郵便ビル403号"_s
                              << u"2630023 3-30-8-403"_s;
    QTest::newRow("角形４号") << 2.0f << u"910-0067"_s << u"福井県福井市新田塚3丁目80-25"_s
                              << u"J1ビル2-B"_s << u"3丁目80-25 J1ビル2-B"_s
                              << u"9100067 3-80-25J1-2"_s;
    QTest::newRow("角形２号") << 3.0f << u"317-0055"_s << u"茨城県日立市宮田町6丁目7-14"_s
                              << u"ABCビル2F"_s << u"6丁目7-14 ABCビル2F"_s
                              << u"3170055 6-7-14-2"_s;
    QTest::newRow("はがき") << 4.0f << u"100-0013"_s << kasumigaseki << QString()
                            << u"1丁目3番2号"_s << u"1000013 1-3-2"_s;
}

void BarcodePrintTest::barsOnEachSize()
{
    QFETCH(float, size);
    QFETCH(QString, code);
    QFETCH(QString, address1);
    QFETCH(QString, address2);
    QFETCH(QString, afterTown);
    QFETCH(QString, text);

    const Printed printed = PrintEntry(Entry(code, address1, address2), SettingsFor(size, true));
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QVERIFY2(printed.noBarcode.isEmpty(), qPrintable(printed.noBarcode));
    QCOMPARE(printed.fills.size(), CustomerBarCount);

    // Sizes: the long bar gives the size a, which the manual allows from 8 to 11.5; every other
    // measure follows from it.
    const QList<QRectF> bars = FromTheLeft(printed.fills);
    const QRectF all = Bounds(bars);
    const double a = all.width() / 0.36;
    QVERIFY2(a >= 8 - Tolerance && a <= 11.5 + Tolerance, qPrintable(QString::number(a)));
    for (int k = 0; k < bars.size(); ++k) {
        const QRectF &b = bars[k];
        QVERIFY2(qAbs(b.height() - 0.06 * a) <= Tolerance, qPrintable(QString::number(k)));
        const double length = b.width();
        const bool known = qAbs(length - 0.36 * a) <= Tolerance ||
                           qAbs(length - 0.24 * a) <= Tolerance ||
                           qAbs(length - 0.12 * a) <= Tolerance;
        QVERIFY2(known, qPrintable(u"bar %1 is %2 mm long"_s.arg(k).arg(length)));
        if (k > 0) {
            const double pitch = bars[k - 1].top() - b.top();
            QVERIFY2(qAbs(pitch - 0.12 * a) <= Tolerance,
                     qPrintable(u"pitch %1 before bar %2"_s.arg(pitch).arg(k)));
        }
    }

    // The bars are the entry's code, from the start code at the left to the stop code.
    const CustomerBarcodeResult expected = EncodeCustomerBarcode(code, afterTown);
    QVERIFY(expected.barcode);
    QCOMPARE(Kinds(bars, all), ExpectedKinds(*expected.barcode));

    // Placement: below every character of the address and 10 mm inside the envelope's edges
    // (the face starts after the flap on the opened envelope); 2 mm clear of any other print.
    const EnvelopeGeometry *geometry = EnvelopeBySize(size);
    QVERIFY(geometry);
    const QSizeF pageMm = printed.page.info.sizeMm;
    QVERIFY(all.left() >= geometry->flapMm + BarcodeEdgeMm);
    QVERIFY(all.right() <= pageMm.width() - BarcodeEdgeMm);
    QVERIFY(all.top() >= BarcodeEdgeMm);
    QVERIFY(all.bottom() <= pageMm.height() - BarcodeEdgeMm);
    // Centred across the envelope.
    QVERIFY(qAbs((all.top() + all.bottom()) / 2 - pageMm.height() / 2) <= Tolerance);

    QString row;
    QList<PdfChar> rowChars;
    for (const PdfChar &c : printed.page.chars) {
        const QRectF clear =
            all.adjusted(-BarcodeClearMm, -BarcodeClearMm, BarcodeClearMm, BarcodeClearMm);
        QVERIFY2(!clear.intersects(c.box),
                 qPrintable(u"「%1」 at %2 within the clear zone of %3"_s.arg(
                     c.text, Described(c.box), Described(all))));
        if (c.box.left() > all.right())
            rowChars.append(c);
        else
            QVERIFY2(c.box.right() < all.left(),
                     qPrintable(u"「%1」 beside the bars"_s.arg(c.text)));
    }
    // The text of the bars in the row below them, read from the left.
    std::sort(rowChars.begin(), rowChars.end(),
              [](const PdfChar &x, const PdfChar &y) { return x.box.top() > y.box.top(); });
    for (const PdfChar &c : std::as_const(rowChars))
        row += c.text.normalized(QString::NormalizationForm_KC);
    row.remove(u' ');
    QString wanted = text;
    wanted.remove(u' ');
    QCOMPARE(row, wanted);
    // Its characters stand upright on the envelope as it is read, a row of horizontal text:
    // each glyph's advance runs to the envelope's right, up the page as drawn, and none is a
    // turned glyph of a column.
    int upright = 0;
    for (const PdfGlyph &g : printed.glyphs) {
        if (g.origin.x() * PdfMmPerPoint <= all.right())
            continue;
        QVERIFY2(!g.vertical, qPrintable(u"「%1」 is set in a column"_s.arg(g.text)));
        const QPointF advance = g.advanceEnd - g.origin;
        QVERIFY2(qAbs(advance.x()) < 1e-3 && advance.y() < 0,
                 qPrintable(
                     u"「%1」 advances by %2,%3"_s.arg(g.text).arg(advance.x()).arg(advance.y())));
        ++upright;
    }
    QCOMPARE(upright, text.size());
}

void BarcodePrintTest::noBarcodeWhenOff()
{
    const Printed printed =
        PrintEntry(Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号"_s, QString()),
                   SettingsFor(1, false));
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QVERIFY(printed.fills.isEmpty());
    QVERIFY(printed.noBarcode.isEmpty());
}

void BarcodePrintTest::entriesWithoutACode_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("six digits") << u"100-001"_s;
    QTest::newRow("none") << QString();
    QTest::newRow("the town's representative code") << u"100-0000"_s;
}

void BarcodePrintTest::entriesWithoutACode()
{
    QFETCH(QString, code);
    const Printed printed = PrintEntry(Entry(code, u"東京都千代田区霞が関1丁目3番2号"_s, QString()),
                                       SettingsFor(1, true));
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    // Printed all the same, without bars, and the reason given.
    QVERIFY(printed.fills.isEmpty());
    QVERIFY(!printed.noBarcode.isEmpty());
    QVERIFY(!FindPdfRun(printed.page.chars, u"郵便太郎"_s).isEmpty());
}

void BarcodePrintTest::noRoomBelowTheAddress()
{
    // Columns that run to the envelope's foot leave the barcode no room: printed without it,
    // and told.
    AddressRecord entry =
        Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号霞が関ビルディング東館南棟大会議室"_s,
              u"郵便プラザ503室 株式会社見本商事 総務部 文書課 受付窓口気付"_s);
    entry.Name = u"郵便太郎左衛門"_s;
    const Printed printed = PrintEntry(entry, SettingsFor(0, true));
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QVERIFY(printed.fills.isEmpty());
    QCOMPARE(printed.noBarcode, u"宛名の下にも左にも余白がない"_s);
}

void BarcodePrintTest::besideTheAddress()
{
    // On a 角形２号 the columns that run to the foot leave room at their left: the barcode goes
    // there, alone, as low as below the address, 2 mm clear of every character and 10 mm inside
    // the left edge, its text row below it.
    AddressRecord entry =
        Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号霞が関ビルディング東館南棟大会議室"_s,
              u"郵便プラザ503室 株式会社見本商事 総務部 文書課 受付窓口気付"_s);
    entry.Name = u"郵便太郎左衛門"_s;
    const float size = 3;
    const Printed printed = PrintEntry(entry, SettingsFor(size, true));
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QVERIFY2(printed.noBarcode.isEmpty(), qPrintable(printed.noBarcode));
    QCOMPARE(printed.fills.size(), CustomerBarCount);
    const QList<QRectF> bars = FromTheLeft(printed.fills);
    const QRectF all = Bounds(bars);
    const CustomerBarcodeResult expected = EncodeCustomerBarcode(
        u"100-0013"_s, u"1丁目3番2号霞が関ビルディング東館南棟大会議室 郵便プラザ503室 "
                       u"株式会社見本商事 総務部 文書課 受付窓口気付"_s);
    QVERIFY(expected.barcode);
    QCOMPARE(Kinds(bars, all), ExpectedKinds(*expected.barcode));

    const EnvelopeGeometry *geometry = EnvelopeBySize(size);
    QVERIFY(geometry);
    const QSizeF pageMm = printed.page.info.sizeMm;
    QVERIFY(all.bottom() <= pageMm.height() - BarcodeEdgeMm);
    QVERIFY(all.right() <= pageMm.width() - BarcodeBottomMm);
    // The address reaches below the bars' top: the barcode stands beside it, not below.
    double addressEnd = 0;
    QString row;
    for (const PdfChar &c : printed.page.chars) {
        const QRectF clear =
            all.adjusted(-BarcodeClearMm, -BarcodeClearMm, BarcodeClearMm, BarcodeClearMm);
        QVERIFY2(!clear.intersects(c.box),
                 qPrintable(u"「%1」 within the clear zone"_s.arg(c.text)));
        if (c.box.left() > all.right() && c.box.top() > all.top()) {
            row += c.text;
            continue;
        }
        QVERIFY2(c.box.bottom() < all.top(), qPrintable(u"「%1」 left of the bars"_s.arg(c.text)));
        addressEnd = std::max(addressEnd, c.box.right());
    }
    QVERIFY2(addressEnd > all.left(), qPrintable(QString::number(addressEnd)));
    QVERIFY(!row.isEmpty());
}

void BarcodePrintTest::horizontalAddressKeepsItsRows_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("address2");
    const QString long2 =
        u"郵便プラザ503室 株式会社見本商事 総務部 文書課 受付窓口気付 第一営業所 資材調達担当"_s;
    QTest::newRow("長形４号") << 0.0f << long2;
    QTest::newRow("長形３号") << 1.0f << long2;
    QTest::newRow("角形２号") << 3.0f << long2;
    QTest::newRow("はがき") << 4.0f << u"郵便プラザ503室"_s;
}

void BarcodePrintTest::horizontalAddressKeepsItsRows()
{
    // An address written in rows: the barcode, when it has room, stands clear of every row.
    QFETCH(float, size);
    QFETCH(QString, address2);
    PrintSettings settings = SettingsFor(size, true);
    settings.Writing = WritingChoice::Horizontal;
    const Printed printed =
        PrintEntry(Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号"_s, address2), settings);
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QVERIFY(!FindPdfRun(printed.page.chars, u"郵便太郎"_s).isEmpty());
    if (printed.fills.isEmpty()) {
        QVERIFY(!printed.noBarcode.isEmpty());
        return;
    }
    QCOMPARE(printed.fills.size(), CustomerBarCount);
    const QRectF all = Bounds(printed.fills);
    const QRectF clear =
        all.adjusted(-BarcodeClearMm, -BarcodeClearMm, BarcodeClearMm, BarcodeClearMm);
    for (const PdfChar &c : printed.page.chars)
        QVERIFY2(!clear.intersects(c.box),
                 qPrintable(u"「%1」 at %2 within the clear zone of %3"_s.arg(
                     c.text, Described(c.box), Described(all))));
}

void BarcodePrintTest::cardKeepsClearOfTheSender_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("frames");
    QTest::addColumn<bool>("sender");
    QTest::addColumn<QString>("noBarcode");
    // The kinds printed with the sender's frames keep the barcode above them; a sender printed
    // in the lower left leaves it no room below the address.
    QTest::newRow("通常はがき") << int(PostcardKind::Ordinary) << false << false << QString();
    QTest::newRow("年賀はがき") << int(PostcardKind::Nenga) << false << false << QString();
    QTest::newRow("私製はがき, its frames printed")
        << int(PostcardKind::Plain) << true << false << QString();
    QTest::newRow("私製はがき") << int(PostcardKind::Plain) << false << false << QString();
    QTest::newRow("with its sender")
        << int(PostcardKind::Ordinary) << false << true << u"宛名の下に余白がない"_s;
}

void BarcodePrintTest::cardKeepsClearOfTheSender()
{
    QFETCH(int, kind);
    QFETCH(bool, frames);
    QFETCH(bool, sender);
    QFETCH(QString, noBarcode);
    PostcardSender card;
    card.Kind = PostcardKind(kind);
    card.PrintFrames = frames;
    if (sender) {
        card.Entry.PostalCode = u"390-0874"_s;
        card.Entry.Address1 = u"長野県松本市大手1-2-3"_s;
        card.Entry.Name = u"佐藤一郎"_s;
    }
    SetCurrentPostcardSender(card);
    const Printed printed =
        PrintEntry(Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号"_s, QString()),
                   SettingsFor(4, true));
    SetCurrentPostcardSender({});
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QCOMPARE(printed.noBarcode, noBarcode);
    if (!noBarcode.isEmpty()) {
        QVERIFY(printed.fills.isEmpty());
        return;
    }
    QCOMPARE(printed.fills.size(), CustomerBarCount);
    // The barcode and its text row end 2 mm above the sender's frames of the kind, printed or on
    // the card, and 10 mm above the bottom edge; they start below the postmark's field.
    const QRectF bars = Bounds(printed.fills);
    double lowest = bars.right();
    for (const PdfChar &c : printed.page.chars) {
        if (c.box.left() > bars.right())
            lowest = std::max(lowest, c.box.right());
    }
    QVERIFY2(lowest > bars.right(), "no text below the bars");
    QVERIFY(lowest <= printed.page.info.sizeMm.width() - BarcodeEdgeMm);
    if (PostcardKind(kind) != PostcardKind::Plain || frames)
        QVERIFY2(lowest + BarcodeClearMm <= SenderFrameRow(PostcardKind(kind)).top + Tolerance,
                 qPrintable(u"the barcode reaches %1 mm"_s.arg(lowest)));
    QVERIFY(bars.left() >= BarcodePostmarkMm + BarcodeClearMm);
}

void BarcodePrintTest::batchListsThem()
{
    StoreAddressBook({Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号"_s, QString()),
                      Entry(u"12345"_s, u"東京都千代田区霞が関1丁目3番2号"_s, QString()),
                      Entry(u"263-0023"_s, u"千葉市稲毛区緑町3丁目30-8"_s, QString())});
    std::vector<UnfitEntry> unfit, noBarcode;
    const QString where = PrintBatch(EnvelopeSide::Addressee, AllRecords(3), SettingsFor(1, true),
                                     {}, &unfit, &noBarcode);
    QVERIFY(!where.isEmpty());
    QCOMPARE(int(noBarcode.size()), 1);
    QCOMPARE(noBarcode.front().n, 2);
    QCOMPARE(NoBarcodeMessage(noBarcode.front()),
             u"2 番の宛先は郵便番号が７けたでないため、カスタマバーコードなしで印刷します。"_s);
    QVERIFY(NoBarcodeSummary(noBarcode).contains(u"2 番（郵便番号が７けたでない）"_s));
}

void BarcodePrintTest::singlePrintAndPreviewTellThem()
{
    // One envelope printed, and the preview, say why an entry has no barcode as the batch
    // does, and say nothing of an entry that has one.
    StoreAddressBook({Entry(u"100-0013"_s, u"東京都千代田区霞が関1丁目3番2号"_s, QString()),
                      Entry(u"12345"_s, u"東京都千代田区霞が関1丁目3番2号"_s, QString())});
    const PrintSettings before = GetSettings();
    PutSettings(SettingsFor(1, true));
    PictureBox box;
    for (const int n : {1, 2}) {
        QString printedWhy = u"not set"_s;
        const PrintedPage page = PrintAndRead([&] { PrintFront(n, nullptr, &printedWhy); });
        QVERIFY2(page.ok, qPrintable(page.problem));
        QString previewWhy = u"not set"_s;
        PreviewFront(n, box, nullptr, &previewWhy);
        const QString wanted = n == 1 ? QString() : u"郵便番号が７けたでない"_s;
        QCOMPARE(printedWhy, wanted);
        QCOMPARE(previewWhy, wanted);
    }
    PutSettings(before);
}

void BarcodePrintTest::previewShowsTheBars_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("address1");
    QTest::addColumn<QString>("address2");
    QTest::newRow("長形３号, below") << 1.0f << u"東京都千代田区霞が関1丁目3番2号"_s << QString();
    QTest::newRow("角形２号, beside")
        << 3.0f << u"東京都千代田区霞が関1丁目3番2号霞が関ビルディング東館南棟大会議室"_s
        << u"郵便プラザ503室 株式会社見本商事 総務部 文書課 受付窓口気付"_s;
    QTest::newRow("はがき") << 4.0f << u"東京都千代田区霞が関1丁目3番2号"_s << QString();
}

void BarcodePrintTest::previewShowsTheBars()
{
    // The preview draws the bars the paper has, at half scale from the face's top and the
    // page's right edge.
    QFETCH(float, size);
    QFETCH(QString, address1);
    QFETCH(QString, address2);
    AddressRecord entry = Entry(u"100-0013"_s, address1, address2);
    entry.Name = u"郵便太郎左衛門"_s;
    const Printed printed = PrintEntry(entry, SettingsFor(size, true));
    QVERIFY2(printed.page.ok, qPrintable(printed.page.problem));
    QCOMPARE(printed.fills.size(), CustomerBarCount);
    const QRectF paper = Bounds(printed.fills);

    StoreAddressBook({entry});
    const PrintSettings before = GetSettings();
    PutSettings(SettingsFor(size, true));
    PictureBox box;
    PreviewFront(1, box, nullptr, nullptr);
    PutSettings(before);
    const EnvelopeGeometry *geometry = EnvelopeBySize(size);
    QVERIFY(geometry);
    const double boxWidthMm = geometry->boxWidth * 25.4 / 1440;
    const QRectF expected(boxWidthMm - paper.bottom() / 2, (paper.left() - geometry->flapMm) / 2,
                          paper.height() / 2, paper.width() / 2);
    const Ink ink = InkOf(box, expected.adjusted(-0.7, -0.7, 0.7, 0.7));
    QVERIFY(ink.any);
    const double tolerance = 2 * MmPerImagePixel(box);
    const QString why =
        u"preview %1, paper halved %2"_s.arg(Described(ink.mm), Described(expected));
    QVERIFY2(qAbs(ink.mm.left() - expected.left()) <= tolerance &&
                 qAbs(ink.mm.right() - expected.right()) <= tolerance &&
                 qAbs(ink.mm.top() - expected.top()) <= tolerance &&
                 qAbs(ink.mm.bottom() - expected.bottom()) <= tolerance,
             qPrintable(why));
}

QTEST_MAIN(BarcodePrintTest)
#include "tst_barcodeprint.moc"

// Text that always fits: a column that would run past the envelope's far edge, less 8 mm, is set
// smaller alone, down to 60 % of its size, and cut there and told when even that runs past.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/batchprint.h"
#include "envelope/columnfit.h"
#include "envelope/geometry.h"
#include "envelope/sender.h"
#include "envelope/units.h"
#include "envelopebook.h"
#include "platform/picturebox.h"
#include "platform/print/printer.h"
#include "platform/screen.h"
#include "printedpage.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

constexpr double MarginMm = 8;

// Page long sides (mm, from the twips of each size) and the Address1 column of the table.
struct SizeRow
{
    float size;
    double pageLong;
    double a, b, points;
};
constexpr SizeRow Sizes[] = {
    {0, 12644 * 25.4 / 1440, 45, 6, 16},
    {1, 14742 * 25.4 / 1440, 57, 18, 18},
    {2, 17010 * 25.4 / 1440, 60, 15, 22},
    {3, 20979 * 25.4 / 1440, 90, 30, 22},
};
const char *SizeNames[] = {"長形４号", "長形３号", "角形４号", "角形２号"};

// A column of `length` ideographs whose last one is told apart from the rest.
QString Ideographs(int length)
{
    return QString(length - 1, u'東') + u'端';
}

AddressRecord WithAddress1(const QString &address1)
{
    AddressRecord r;
    r.Address1 = address1;
    r.Name = u"山田"_s;
    return r;
}

// The characters of the page whose cells lie across `b` (the column's right edge), in order.
QList<PdfChar> ColumnAt(const PrintedPage &page, double b, double em)
{
    QList<PdfChar> column;
    for (const PdfChar &c : page.chars) {
        if (qAbs(c.box.bottom() - PointsToMm(c.sizePt) - b) < em / 4)
            column << c;
    }
    return column;
}

} // namespace

class ColumnFitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void longAddressIsSetSmaller_data();
    void longAddressIsSetSmaller();
    void tooLongAddressIsCutAndTold_data();
    void tooLongAddressIsCutAndTold();
    void senderLongName_data();
    void senderLongName();
    void hugeValueCostsAColumn();
    void batchListsWhatDidNotFit();
    void postalCodeToldNotCut_data();
    void postalCodeToldNotCut();
    void characterWithoutGlyphTold();
    void leftOutJointNamesAreNamed_data();
    void leftOutJointNamesAreNamed();
    void columnMeasuresAsPrinted_data();
    void columnMeasuresAsPrinted();

private:
    PictureBox *box = nullptr;
};

void ColumnFitTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(15);
    box = new PictureBox;
    box->hide();
}

void ColumnFitTest::cleanup()
{
    PrintSettings settings = GetSettings();
    settings.FlapClosed = false;
    PutSettings(settings);
}

void ColumnFitTest::longAddressIsSetSmaller_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("closed"); // fed with the flap closed: the sheet is the face alone
    for (int k = 0; k < 4; ++k) {
        // Long enough to run past, short enough to fit at 60 %: 42 ideographs on the 長形 sizes,
        // more on the wider 角形 sizes, whose columns are longer.
        const int length = k < 2 ? 42 : 45;
        QTest::addRow("%s %d characters", SizeNames[k], length) << k << length << false;
        QTest::addRow("%s %d characters, flap closed", SizeNames[k], length) << k << length << true;
    }
}

// The 42-character address of the report: every character printed, from the table's place, at
// one smaller size, the last ending before the margin; nothing told.
void ColumnFitTest::longAddressIsSetSmaller()
{
    QFETCH(int, row);
    QFETCH(int, length);
    QFETCH(bool, closed);
    SizeRow s = Sizes[row];
    UseLayout(s.size, 2, 1.5f);
    if (closed) {
        // The same place on the envelope: every position and the far edge a flap further up.
        const double flap[] = {18, 25, 33, 38};
        s.pageLong -= flap[row];
        s.a -= flap[row];
        PrintSettings settings = GetSettings();
        settings.FlapClosed = true;
        PutSettings(settings);
    }
    StoreAddressBook({WithAddress1(Ideographs(length))});
    const PrintedPage page = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));

    const double room = s.pageLong - s.a - MarginMm;
    QVERIFY2(length * PointsToMm(s.points) > room, "the test text fits at the table's size");
    const QList<PdfChar> column = ColumnAt(page, 1.5 + s.b, PointsToMm(s.points));
    QCOMPARE(column.size(), length);
    const PdfChar &first = column.front();
    const PdfChar &last = column.back();
    QCOMPARE(last.text, u"端"_s);
    QVERIFY2(first.sizePt < s.points && first.sizePt >= 0.6 * s.points - 0.01,
             qPrintable(u"%1 pt"_s.arg(first.sizePt)));
    QCOMPARE(last.sizePt, first.sizePt);
    const QString start = page.Misplaced(u"東"_s, QPointF(2 + s.a, 1.5 + s.b));
    QVERIFY2(start.isEmpty(), qPrintable(start));
    const double end = last.box.left() + PointsToMm(last.sizePt) - 2;
    QVERIFY2(end <= s.pageLong - MarginMm + 0.1,
             qPrintable(u"ends at %1 of %2 mm"_s.arg(end).arg(s.pageLong)));
    // Set no smaller than it needs: a tenth of a point more would run past.
    QVERIFY2(end + length * PointsToMm(0.1) > s.pageLong - MarginMm,
             qPrintable(u"ends at %1 mm, at %2 pt"_s.arg(end).arg(first.sizePt)));

    QStringList unfit{u"not asked"_s};
    PreviewFront(1, *box, &unfit);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(u", "_s)));
}

void ColumnFitTest::tooLongAddressIsCutAndTold_data()
{
    QTest::addColumn<int>("row");
    for (int k = 0; k < 4; ++k)
        QTest::addRow("%s", SizeNames[k]) << k;
}

// At 60 % it still runs past: printed at 60 % up to the room's end, and told by the preview.
void ColumnFitTest::tooLongAddressIsCutAndTold()
{
    QFETCH(int, row);
    const SizeRow &s = Sizes[row];
    UseLayout(s.size);
    StoreAddressBook({WithAddress1(Ideographs(200))});
    const PrintedPage page = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));

    const double smallest = 0.6 * s.points;
    const double room = s.pageLong - s.a - MarginMm;
    const QList<PdfChar> column = ColumnAt(page, s.b, PointsToMm(s.points));
    QCOMPARE(column.size(), int(room / PointsToMm(smallest)));
    for (const PdfChar &c : column)
        QCOMPARE(qRound(c.sizePt * 10), qRound(smallest * 10));
    QVERIFY(column.back().box.left() + PointsToMm(smallest) <= s.pageLong - MarginMm + 0.1);

    QStringList unfit;
    PreviewFront(1, *box, &unfit);
    QCOMPARE(unfit, QStringList{u"住所１"_s});
}

void ColumnFitTest::senderLongName_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("長形４号 14 characters") << 0.0f << 14 << true;
    QTest::newRow("長形３号 14 characters, as it was") << 1.0f << 14 << false;
    QTest::newRow("長形４号 12 characters, as it was") << 0.0f << 12 << false;
}

// The 長形４号 sender's 14-character name lost its last character off the page: now whole, set
// smaller, and ending before the margin. Names that fitted keep their size.
void ColumnFitTest::senderLongName()
{
    QFETCH(float, size);
    QFETCH(int, length);
    QFETCH(bool, smaller);
    UseLayout(size);
    AddressRecord r;
    r.Name = Ideographs(length);
    r.Address1 = u"東京"_s;
    StoreAddressBook({r});
    const PrintedPage page = PrintAndRead([] { PrintSender(1); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    const QList<PdfChar> column = ColumnAt(page, 100 - 0.5, PointsToMm(16));
    QCOMPARE(column.size(), length);
    QCOMPARE(column.back().text, u"端"_s);
    const double pageLong = (size == 0 ? 12644 : 14742) * 25.4 / 1440;
    QVERIFY(column.back().box.left() + PointsToMm(column.back().sizePt) <=
            pageLong - MarginMm + 0.1);
    if (smaller)
        QVERIFY2(column.front().sizePt < 16 && column.front().sizePt >= 9.6 - 0.01,
                 qPrintable(u"%1 pt"_s.arg(column.front().sizePt)));
    else
        QCOMPARE(qRound(column.front().sizePt * 10), 160);
    const QString start = page.Misplaced(u"東"_s, QPointF(147, 100));
    QVERIFY2(start.isEmpty(), qPrintable(start));
}

// A value of 50 MB (a stray quote does this) prints exactly as one that just overfills its
// column, and the preview tells it as not fitting.
void ColumnFitTest::hugeValueCostsAColumn()
{
    UseLayout(1);
    StoreAddressBook({WithAddress1(Ideographs(2000))});
    const PrintedPage ordinary = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(ordinary.ok, qPrintable(ordinary.problem));

    StoreAddressBook({WithAddress1(QString(50 * 1024 * 1024 / 2, u'東'))});
    const PrintedPage huge = PrintAndRead([] { PrintFront(1); });
    QVERIFY2(huge.ok, qPrintable(huge.problem));
    QCOMPARE(huge.chars.size(), ordinary.chars.size());
    for (qsizetype k = 0; k < huge.chars.size(); ++k)
        QCOMPARE(huge.chars[k].box, ordinary.chars[k].box);
    QStringList unfit;
    PreviewFront(1, *box, &unfit);
    QCOMPARE(unfit, QStringList{u"住所１"_s});
    QStringList senderUnfit;
    PreviewSender(*box, 1, &senderUnfit);
    QCOMPARE(senderUnfit, QStringList{u"住所１"_s});
}

// The batch lists each entry that did not fit, by number and field, in the order printed.
void ColumnFitTest::batchListsWhatDidNotFit()
{
    UseLayout(0);
    AddressRecord both = WithAddress1(Ideographs(200));
    both.Name = Ideographs(60);
    StoreAddressBook({WithAddress1(u"東京"_s), both, WithAddress1(Ideographs(42)),
                      WithAddress1(Ideographs(300))});
    std::vector<UnfitEntry> unfit;
    const QString path = PrintBatch(EnvelopeSide::Addressee, AllRecords(BookCount()), GetSettings(),
                                    nullptr, &unfit);
    QCOMPARE(PdfPageCount(path), 4);
    QCOMPARE(unfit.size(), std::size_t(2));
    QCOMPARE(unfit[0].n, 2);
    QCOMPARE(unfit[0].fields, (QStringList{u"住所１"_s, u"氏名"_s}));
    QCOMPARE(unfit[1].n, 4);
    QCOMPARE(unfit[1].fields, QStringList{u"住所１"_s});
    QCOMPARE(UnfitSummary(unfit, GetSettings().EnvelopeSize),
             u"封筒に収まらず入る所までを印刷した宛先: 2 番（住所１、氏名）、4 番（住所１）"_s);
    // On a card the words name the card.
    QCOMPARE(UnfitSummary(unfit, PostcardSize),
             u"はがきに収まらず入る所までを印刷した宛先: 2 番（住所１、氏名）、4 番（住所１）"_s);
    QCOMPARE(UnfitMessage(unfit[1], PostcardSize),
             u"4 番の宛先の住所１ははがきに収まらないため、入る所までを印刷します。"_s);
    QCOMPARE(UnfitMessage(unfit[1], 1),
             u"4 番の宛先の住所１は封筒に収まらないため、入る所までを印刷します。"_s);

    // A whole book of them: the first twenty, and how many more.
    std::vector<UnfitEntry> many;
    for (std::int32_t n = 1; n <= 25; ++n)
        many.push_back({n, {u"住所１"_s}});
    const QString summary = UnfitSummary(many, GetSettings().EnvelopeSize);
    QVERIFY2(summary.endsWith(u"20 番（住所１）、ほか 5 件"_s), qPrintable(summary));
    QVERIFY(!summary.contains(u"21 番"_s));

    std::vector<UnfitEntry> senderUnfit;
    PrintBatch(EnvelopeSide::Sender, AllRecords(BookCount()), GetSettings(), nullptr, &senderUnfit);
    // The sender's columns are shorter: 42 characters of address do not fit there at 60 %.
    QCOMPARE(senderUnfit.size(), std::size_t(3));
    QCOMPARE(senderUnfit[0].fields, (QStringList{u"氏名"_s, u"住所１"_s}));
    QCOMPARE(senderUnfit[1].n, 3);
}

void ColumnFitTest::postalCodeToldNotCut_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("code");    // as the book has it
    QTest::addColumn<QString>("printed"); // in the boxes, or empty
    QTest::addColumn<QString>("note");    // part of what is told, or empty
    QTest::newRow("seven digits") << 1.0f << u"100-0001"_s << u"１０００００１"_s << QString();
    QTest::newRow("eight digits on an envelope")
        << 1.0f << u"10000012"_s << QString() << u"郵便番号「１０００００１２」は 8 桁あり"_s;
    QTest::newRow("eight digits after a dash on a card")
        << PostcardSize << u"100-00012"_s << QString()
        << u"郵便番号「１０００００１２」は 8 桁あり"_s;
    QTest::newRow("letters on a card")
        << PostcardSize << u"ABC-DEFG"_s << QString()
        << u"郵便番号「ＡＢＣＤＥＦＧ」には数字でない文字があるため"_s;
}

// A postal code the boxes cannot take is not cut to seven: none of it is printed, on paper or
// in the preview, and the print, the preview and the batch tell it, apart from fields cut.
void ColumnFitTest::postalCodeToldNotCut()
{
    QFETCH(float, size);
    QFETCH(QString, code);
    QFETCH(QString, printed);
    QFETCH(QString, note);
    UseLayout(size);
    AddressRecord entry = WithAddress1(u"東京都千代田区"_s);
    entry.Name = u"山田太郎"_s;
    entry.PostalCode = code;
    StoreAddressBook({entry, WithAddress1(Ideographs(300))});

    QStringList unfit;
    const PrintedPage page = PrintAndRead([&unfit] {
        LayOutFront(*BookEntry(1), GetSettings(), CurrentHonorific(), &unfit);
        Printer.EndDoc();
    });
    QVERIFY2(page.ok, qPrintable(page.problem));
    QString digits;
    for (const PdfChar &c : page.chars)
        if (u"０１２３４５６７８９ＡＢＣＤＥＦＧ"_s.contains(c.text))
            digits += c.text;
    QCOMPARE(digits, printed);
    QStringList previewed;
    PreviewFront(1, *box, &previewed);
    QCOMPARE(previewed, unfit);
    if (note.isEmpty()) {
        QCOMPARE(unfit, QStringList());
        return;
    }
    QCOMPARE(unfit.size(), 1);
    QVERIFY2(unfit[0].startsWith(note), qPrintable(unfit[0]));
    const QString message = UnfitMessage({1, unfit}, size);
    QCOMPARE(message, u"1 番の宛先の"_s + unfit[0] + u"。"_s);

    std::vector<UnfitEntry> batch;
    PrintBatch(EnvelopeSide::Addressee, AllRecords(BookCount()), GetSettings(), nullptr, &batch);
    QCOMPARE(batch.size(), std::size_t(2));
    QCOMPARE(UnfitSummary(batch, size), (IsPostcard(size) ? u"はがき"_s : u"封筒"_s) +
                                            u"に収まらず入る所までを印刷した宛先: 2 番（住所１）\n"
                                            u"郵便番号を印刷しなかった宛先: 1 番（"_s +
                                            unfit[0] + u"）"_s);
}

// A character no installed face has (one of the second private use plane stands for it) is
// told with the entry, on either side, by the preview, the print and the batch, each field once.
void ColumnFitTest::characterWithoutGlyphTold()
{
    const QString nowhere = u"\U0010FFFD"_s;
    UseLayout(1);
    AddressRecord entry = WithAddress1(u"東京都"_s + nowhere + u"区"_s);
    entry.Name = u"山田"_s + nowhere + u"太郎"_s + nowhere;
    StoreAddressBook({WithAddress1(u"東京"_s), entry});
    const QStringList notes{
        u"住所１の「"_s + nowhere + u"」はどのフォントにもない文字のため、〓 で印刷します"_s,
        u"氏名の「"_s + nowhere + u"」はどのフォントにもない文字のため、〓 で印刷します"_s};

    QStringList previewed;
    PreviewFront(2, *box, &previewed);
    QCOMPARE(previewed, notes);
    // The paper's text layer keeps the character, drawn as the mark.
    const PrintedPage page = PrintAndRead([] { PrintFront(2); });
    QVERIFY2(page.ok, qPrintable(page.problem));
    QVERIFY(page.CharNear(nowhere, QPointF(0, 0)));
    QStringList printed;
    LayOutFront(*BookEntry(2), GetSettings(), CurrentHonorific(), &printed);
    Printer.KillDoc();
    QCOMPARE(printed, notes);
    QStringList sender;
    PreviewSender(*box, 2, &sender);
    QCOMPARE(sender, notes);
    QCOMPARE(UnfitMessage({2, printed}, 1),
             u"2 番の宛先の"_s + notes[0] + u"。2 番の宛先の"_s + notes[1] + u"。"_s);

    std::vector<UnfitEntry> batch;
    PrintBatch(EnvelopeSide::Addressee, AllRecords(BookCount()), GetSettings(), nullptr, &batch);
    QCOMPARE(batch.size(), std::size_t(1));
    QCOMPARE(UnfitSummary(batch, 1), u"どのフォントにもない文字を 〓 で印刷した宛先: 2 番（"_s +
                                         notes.join(u"、"_s) + u"）"_s);
}

void ColumnFitTest::leftOutJointNamesAreNamed_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    QTest::newRow("one left out") << QStringList{LeftOutJointName(u"翔太"_s)}
                                  << u"3 番の宛先の連名の「翔太」は入らないため印刷しません。"_s;
    QTest::newRow("two left out")
        << QStringList{LeftOutJointName(u"翔太"_s), LeftOutJointName(u"鈴木　健"_s)}
        << u"3 番の宛先の連名の「翔太」、連名の「鈴木　健」は入らないため印刷しません。"_s;
    QTest::newRow("a field cut, a name left out")
        << QStringList{u"住所１"_s, LeftOutJointName(u"翔太"_s)}
        << u"3 番の宛先の住所１ははがきに収まらないため、入る所までを印刷します。"
           u"3 番の宛先の連名の「翔太」は入らないため印刷しません。"_s;
}

// A joint name left out whole is never told as printed in part: the message names it by the
// text it would have printed, apart from the fields printed up to the room's end.
void ColumnFitTest::leftOutJointNamesAreNamed()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QCOMPARE(UnfitMessage({3, fields}, PostcardSize), message);
    const QString summary =
        UnfitSummary({{3, fields}, {5, {LeftOutJointName(u"花子"_s)}}}, PostcardSize);
    QVERIFY2(summary.contains(u"入らないため印刷しなかった連名: 3 番（"_s) &&
                 summary.endsWith(u"5 番（花子）"_s),
             qPrintable(summary));
    QCOMPARE(summary.contains(u"入る所までを印刷した宛先: 3 番（住所１）"_s),
             fields.contains(u"住所１"_s));
}

void ColumnFitTest::columnMeasuresAsPrinted_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("dash"); // the chosen dash
    QTest::addColumn<QString>("text");
    // A bar lies on its side in a column unless it is a dash, and then it stands: 1 em along
    // instead of its own narrow width.
    QTest::newRow("chosen bar") << u"@ＭＳ 明朝"_s << u"|"_s << u"大手１|２|３"_s;
    QTest::newRow("chosen dash, proportional face")
        << u"@ＭＳ Ｐ明朝"_s << u"－"_s << u"大手１－２－３"_s;
    QTest::newRow("other dashes and side by side")
        << u"@ＭＳ 明朝"_s << u"ー"_s << u"城山｜ハイツ‐２０１号―12"_s;
    QTest::newRow("no dash") << u"@ＭＳ ゴシック"_s << u"ー"_s << u"中央ビル"_s;
}

// The length fitting works with is the length of the column printed, to the last bit: its dashes
// stand along it both times, whatever dash is chosen.
void ColumnFitTest::columnMeasuresAsPrinted()
{
    QFETCH(QString, face);
    QFETCH(QString, dash);
    QFETCH(QString, text);
    PrintSettings settings = GetSettings();
    const QString kept = settings.HyphenChar;
    settings.HyphenChar = dash;
    PutSettings(settings);
    for (const double points : {9.0, 14.5, 22.0}) {
        const ShapedRun printed =
            ShapeRun(text, RunFont{face, points * MmPerPoint, false}, ColumnRule(text));
        QCOMPARE(ColumnLength(text, face, points, false), double(printed.Advance()));
    }
    settings.HyphenChar = kept;
    PutSettings(settings);
}

QTEST_MAIN(ColumnFitTest)
#include "tst_columnfit.moc"

// The addressee side in the preview box: where its ink lands, in millimetres of the box.
#include "data/addressbook.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "envelope/sender.h"
#include "envelopebook.h"
#include "platform/gdi.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "previewink.h"

#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace Module1;

namespace {

// At a fixed 15 twips per pixel a box millimetre is 3.78 pixels.
constexpr float TwipsPerPixel = 15;

// A column drawn at X, Y has its cell's right edge at X and its top at Y. The IPA faces centre
// the em in a cell one em thick and keep an ideograph's ink inside its em, a little in from
// each edge; a tenth of an em plus a pixel covers that margin and the antialiasing.
bool InkStartsAt(const Ink &ink, double X, double Y, double emMm, double pixelMm, QString *why)
{
    const double margin = emMm / 10 + pixelMm;
    const double right = ink.mm.right();
    const double top = ink.mm.top();
    *why = u"ink right %1 top %2 mm, column at X %3 Y %4 (margin %5)"_s.arg(right)
               .arg(top)
               .arg(X)
               .arg(Y)
               .arg(margin);
    return ink.any && right <= X + pixelMm && right >= X - margin && top >= Y - pixelMm &&
           top <= Y + margin;
}

double EmMm(int points)
{
    // The preview asks for the em in whole pixels: PreviewFontHeight.
    return (points * 20 / 15) * 15 * 25.4 / 1440.0;
}

AddressRecord Only(int field, const QString &text)
{
    AddressRecord r;
    QString *fields[] = {&r.Address1, &r.Address2, &r.Company, &r.Department, &r.Title, &r.Name};
    *fields[field] = text;
    return r;
}

} // namespace

class AddresseePreviewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void boxRectangle_data();
    void boxRectangle();
    void columnStarts_data();
    void columnStarts();
    void titleAndNameShift_data();
    void titleAndNameShift();
    void postalLine_data();
    void postalLine();
    void postcardDigitsInTheirFrames();
    void normalisedBeforeDrawing();
    void startsFromClearedBox();
    void unmatchedSizeOnlyHidesAndShows();
    void noEntryLeavesBox_data();
    void noEntryLeavesBox();
    void bookReplacedDuringYield();
    void newerPreviewDuringYieldWins();
    void senderPreviewDuringYieldWins_data();
    void senderPreviewDuringYieldWins();
    void fontsAreNotLeaked();

private:
    PictureBox *box = nullptr;
};

void AddresseePreviewTest::initTestCase()
{
    Screen.SetTwipsPerPixelForTest(TwipsPerPixel);
    box = new PictureBox;
    box->hide();
}

void AddresseePreviewTest::cleanupTestCase()
{
    delete box;
    Screen.SetTwipsPerPixelForTest(0);
}

void AddresseePreviewTest::boxRectangle_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QRect>("pixels"); // twips ÷ 15, to the nearest pixel
    QTest::newRow("長形４号") << 0.0f << QRect(313, 47, 170, 387);
    QTest::newRow("長形３号") << 1.0f << QRect(313, 47, 227, 444);
    QTest::newRow("角形４号") << 2.0f << QRect(313, 47, 372, 505);
    QTest::newRow("角形２号") << 3.0f << QRect(313, 47, 453, 627);
}

void AddresseePreviewTest::boxRectangle()
{
    QFETCH(float, size);
    QFETCH(QRect, pixels);
    UseLayout(size);
    QVERIFY(LoadEnvelopeBook());
    PreviewFront(1, *box);
    QCOMPARE(box->geometry(), pixels);
    QVERIFY(!box->isHidden());
}

void AddresseePreviewTest::columnStarts_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("field"); // Address1, Address2, Company, Department, Title, Name
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Y");
    // A lone Name follows an empty title: d is 2 (1.5 rounds to even).
    const double table[4][6][3] = {
        {{9, 41, 14}, {9, 38, 28}, {11, 30, 17}, {10, 26, 17}, {7, 22, 17}, {12, 23, 19}},
        {{9, 52, 15}, {9, 47, 32}, {11, 40, 20}, {10, 35.5, 20}, {7, 30.8, 20}, {12, 32, 22}},
        {{11, 85, 20}, {11, 80, 50}, {12, 65, 20}, {12, 59, 20}, {9, 51.5, 20}, {16, 53, 22}},
        {{12, 105, 20}, {12, 100, 54}, {14, 75, 20}, {14, 67, 20}, {10, 57, 20}, {17, 58, 22}},
    };
    const char *sizes[] = {"長形４号", "長形３号", "角形４号", "角形２号"};
    const char *fields[] = {"Address1", "Address2", "Company", "Department", "Title", "Name"};
    for (int s = 0; s < 4; ++s) {
        for (int f = 0; f < 6; ++f) {
            QTest::addRow("%s %s", sizes[s], fields[f])
                << float(s) << f << int(table[s][f][0]) << table[s][f][1] << table[s][f][2];
        }
    }
}

// Each field alone, so that its ink is all there is: the first glyph starts at the column's
// top right corner.
void AddresseePreviewTest::columnStarts()
{
    QFETCH(float, size);
    QFETCH(int, field);
    QFETCH(int, points);
    QFETCH(double, X);
    QFETCH(double, Y);
    UseLayout(size, 4.5f, -3); // the print-position correction is not applied to the preview
    StoreAddressBook({Only(field, u"東京"_s)});
    PreviewFront(1, *box);
    const Ink ink = InkOf(*box);
    QString why;
    QVERIFY2(InkStartsAt(ink, X, Y, EmMm(points), MmPerImagePixel(*box), &why), qPrintable(why));
    // Two ideographs one below the other: the column is taller than wide.
    QVERIFY(ink.mm.height() > 1.5 * ink.mm.width());
}

void AddresseePreviewTest::titleAndNameShift_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("nameInked"); // false: the name is ideographic spaces, no ink
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Y");
    QTest::addColumn<int>("points");
    const QString blankTitle = u"　　"_s; // two ems wide at 7 pt: 4.94 mm, d = round(6.44) = 6
    QTest::newRow("長形４号 title, 13") << 0.0f << u"部長"_s << 13 << false << 22.0 << 17.0 << 7;
    QTest::newRow("長形４号 title, 14") << 0.0f << u"部長"_s << 14 << false << 22.0 << 12.0 << 7;
    QTest::newRow("長形３号 title, 14") << 1.0f << u"部長"_s << 14 << false << 30.8 << 15.0 << 7;
    QTest::newRow("角形４号 title, 14") << 2.0f << u"部長"_s << 14 << false << 51.5 << 20.0 << 9;
    QTest::newRow("角形２号 title, 14") << 3.0f << u"部長"_s << 14 << false << 57.0 << 20.0 << 10;
    QTest::newRow("長形４号 name 13") << 0.0f << QString() << 13 << true << 23.0 << 19.0 << 12;
    QTest::newRow("長形４号 name 14") << 0.0f << QString() << 14 << true << 23.0 << 14.0 << 12;
    QTest::newRow("長形３号 name 14") << 1.0f << QString() << 14 << true << 32.0 << 17.0 << 12;
    QTest::newRow("角形２号 name 14") << 3.0f << QString() << 14 << true << 58.0 << 22.0 << 17;
    QTest::newRow("長形４号 name after title")
        << 0.0f << blankTitle << 13 << true << 23.0 << 23.0 << 12;
    QTest::newRow("長形３号 long name after title")
        << 1.0f << blankTitle << 14 << true << 32.0 << 21.0 << 12;
}

// The name's length is counted in the normalised entry; 14 characters move title and name up
// 5 mm on the 長形 sizes only.
void AddresseePreviewTest::titleAndNameShift()
{
    QFETCH(float, size);
    QFETCH(QString, title);
    QFETCH(int, nameLength);
    QFETCH(bool, nameInked);
    QFETCH(double, X);
    QFETCH(double, Y);
    QFETCH(int, points);
    UseLayout(size);
    AddressRecord r;
    r.Title = title;
    r.Name = nameInked ? u"武者小路実篤太郎次郎三郎丸子"_s.left(nameLength)
                       : QString(nameLength, QChar(0x3000));
    StoreAddressBook({r});
    box->FontName = u"ＭＳ 明朝"_s; // the face the title is measured in
    PreviewFront(1, *box);
    QString why;
    QVERIFY2(InkStartsAt(InkOf(*box), X, Y, EmMm(points), MmPerImagePixel(*box), &why),
             qPrintable(why));
}

void AddresseePreviewTest::postalLine_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<double>("X");
    QTest::addColumn<float>("points");
    QTest::newRow("長形４号") << 0.0f << 18.0 << 9.0f;
    QTest::newRow("長形３号") << 1.0f << 33.0 << 9.0f;
    QTest::newRow("角形４号") << 2.0f << 55.0 << 14.0f;
    QTest::newRow("角形２号") << 3.0f << 75.0 << 14.0f;
}

// Horizontal text in "ＭＳ 明朝" at Y 8 whatever VerticalFont holds: exactly what the box's
// own Print draws there, on a box of the same size.
void AddresseePreviewTest::postalLine()
{
    QFETCH(float, size);
    QFETCH(double, X);
    QFETCH(float, points);
    UseLayout(size, 0, 0, u"@IPAexGothic"_s);
    AddressRecord r;
    r.PostalCode = u"１３５２４６８"_s;
    StoreAddressBook({r});
    PreviewFront(1, *box);
    QCOMPARE(box->FontName, u"ＭＳ 明朝"_s);
    QCOMPARE(box->FontSize, points);
    QCOMPARE(box->ScaleMode, 6);

    const Ink ink = InkOf(*box);
    QVERIFY(ink.any);
    QVERIFY2(ink.mm.width() > 3 * ink.mm.height(), "the postal line runs across");
    // Full-width digits stand centred in their em: even "１" leaves less than half an em free.
    QVERIFY2(ink.mm.left() >= X && ink.mm.left() < X + PointsToMm(points) / 2 &&
                 ink.mm.top() >= 8 && ink.mm.top() < 8 + PointsToMm(points) / 2,
             qPrintable(u"ink at (%1, %2) mm"_s.arg(ink.mm.left()).arg(ink.mm.top())));

    PictureBox reference;
    reference.setGeometry(box->geometry());
    reference.SetEmptyPicture();
    reference.ScaleMode = 6;
    reference.CurrentX = float(X);
    reference.CurrentY = 8;
    reference.FontName = u"ＭＳ 明朝"_s;
    reference.FontSize = points;
    reference.Print(r.PostalCode);
    QCOMPARE(box->Image(), reference.Image());
}

// On はがき each digit stands in its Japan Post frame at half scale, as on paper: the frames
// 12.0–20.0 mm down the card, their edges from its right edge as the published rules give them.
void AddresseePreviewTest::postcardDigitsInTheirFrames()
{
    UseLayout(4, 0, 0, u"@IPAexGothic"_s);
    AddressRecord r;
    r.PostalCode = u"１３５２４６８"_s;
    StoreAddressBook({r});
    PreviewFront(1, *box);
    const double pixel = MmPerImagePixel(*box);
    const double frames[7][2] = {{50.0, 55.7}, {43.0, 48.7}, {36.0, 41.7}, {28.4, 34.1},
                                 {21.6, 27.3}, {14.8, 20.5}, {8.0, 13.7}};
    for (int k = 0; k < 7; ++k) {
        // The frame in the box, halved: 50 mm across, measured from the right.
        const QRectF frame(50 - frames[k][1] / 2, 12.0 / 2, 5.7 / 2, 8.0 / 2);
        const Ink ink = InkOf(*box, frame.adjusted(-1, -1, 1, 1));
        const QString why =
            u"digit %1: ink %2, %3 – %4, %5 mm; its frame %6, %7 – %8, %9 mm"_s.arg(k + 1)
                .arg(ink.mm.left())
                .arg(ink.mm.top())
                .arg(ink.mm.right())
                .arg(ink.mm.bottom())
                .arg(frame.left())
                .arg(frame.top())
                .arg(frame.right())
                .arg(frame.bottom());
        QVERIFY2(ink.any, qPrintable(why));
        QVERIFY2(frame.adjusted(-pixel, -pixel, pixel, pixel).contains(ink.mm), qPrintable(why));
        QVERIFY2(qAbs(ink.mm.center().x() - frame.center().x()) < 0.5 &&
                     qAbs(ink.mm.center().y() - frame.center().y()) < 0.5,
                 qPrintable(why));
    }
}

// The entry is drawn normalised, from a copy: the book keeps what it read, and a raw entry
// looks exactly like one that was already normalised.
void AddresseePreviewTest::normalisedBeforeDrawing()
{
    UseLayout(1);
    AddressRecord raw;
    raw.Address1 = u"3-12"_s;
    raw.Company = u"(株)青空"_s;
    raw.PostalCode = u"〒135-2468"_s;
    StoreAddressBook({raw});
    PreviewFront(1, *box);
    QCOMPARE(BookEntry(1)->Address1, u"3-12"_s);
    QCOMPARE(BookEntry(1)->Company, u"(株)青空"_s);
    QCOMPARE(BookEntry(1)->PostalCode, u"〒135-2468"_s);
    const QImage drawn = box->Image();

    AddressRecord ready;
    ready.Address1 = u"三ー一二"_s;
    ready.Company = u"株式会社青空"_s;
    ready.PostalCode = u"１３５２４６８"_s;
    StoreAddressBook({ready});
    PreviewFront(1, *box);
    QCOMPARE(drawn, box->Image());
}

// Nothing of an earlier entry or size stays: after a 角形２号 preview of one entry, a 長形４号
// preview of another looks as it does on a fresh box.
void AddresseePreviewTest::startsFromClearedBox()
{
    QVERIFY(LoadEnvelopeBook());
    UseLayout(3);
    PreviewFront(3, *box);
    UseLayout(0);
    PreviewFront(1, *box);
    const QImage after = box->Image();

    QVERIFY(LoadEnvelopeBook());
    PictureBox fresh;
    PreviewFront(1, fresh);
    QCOMPARE(after, fresh.Image());
}

void AddresseePreviewTest::unmatchedSizeOnlyHidesAndShows()
{
    UseLayout(1);
    QVERIFY(LoadEnvelopeBook());
    PreviewFront(1, *box);
    const QRect geometry = box->geometry();
    const QImage image = box->Image();

    for (float size : {1.5f, 5.0f}) {
        UseLayout(size);
        AddressRecord raw;
        raw.Address1 = u"12"_s;
        StoreAddressBook({raw});
        PreviewFront(1, *box);
        QCOMPARE(BookEntry(1)->Address1, u"12"_s); // the book keeps what it read
        QCOMPARE(box->geometry(), geometry);
        QCOMPARE(box->Image(), image);
        QVERIFY(!box->isHidden());
    }
}

void AddresseePreviewTest::noEntryLeavesBox_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("emptyBook");
    QTest::newRow("record 0") << 0 << false;
    QTest::newRow("negative") << -3 << false;
    QTest::newRow("past the end") << 7 << false;
    QTest::newRow("empty book") << 1 << true;
}

void AddresseePreviewTest::noEntryLeavesBox()
{
    QFETCH(int, entry);
    QFETCH(bool, emptyBook);
    UseLayout(1);
    QVERIFY(LoadEnvelopeBook());
    PreviewFront(2, *box);
    const QRect geometry = box->geometry();
    const QImage image = box->Image();
    if (emptyBook)
        StoreAddressBook({});
    UseLayout(0);
    PreviewFront(entry, *box);
    QCOMPARE(box->geometry(), geometry);
    QCOMPARE(box->Image(), image);
    QVERIFY(!box->isHidden());
}

// An event handled during the yield empties the book: the preview ends on its cleared box.
void AddresseePreviewTest::bookReplacedDuringYield()
{
    UseLayout(1);
    QVERIFY(LoadEnvelopeBook());
    QTimer::singleShot(0, this, [] { StoreAddressBook({}); });
    PreviewFront(1, *box);
    QVERIFY(!InkOf(*box).any);
    QVERIFY(!box->isHidden());
}

// A preview started from an event during the yield is the one the box shows.
void AddresseePreviewTest::newerPreviewDuringYieldWins()
{
    UseLayout(0);
    QVERIFY(LoadEnvelopeBook());
    PictureBox alone;
    PreviewFront(4, alone);

    QVERIFY(LoadEnvelopeBook());
    QTimer::singleShot(0, this, [this] { PreviewFront(4, *box); });
    PreviewFront(1, *box);
    QCOMPARE(box->Image(), alone.Image());
}

void AddresseePreviewTest::senderPreviewDuringYieldWins_data()
{
    QTest::addColumn<float>("size");
    QTest::newRow("長形３号 draws the sender") << 1.0f;
    QTest::newRow("角形４号 hides the box") << 2.0f;
}

// A sender preview started from an event during the yield is the last drawing asked for: the
// box ends as that preview leaves it, not with the addressee drawn over it or shown again.
void AddresseePreviewTest::senderPreviewDuringYieldWins()
{
    QFETCH(float, size);
    UseLayout(size);
    QVERIFY(LoadEnvelopeBook());
    PictureBox alone;
    PreviewFront(1, alone);
    PreviewSender(alone, 1);

    QVERIFY(LoadEnvelopeBook());
    QTimer::singleShot(0, this, [this] { PreviewSender(*box, 1); });
    PreviewFront(1, *box);
    QCOMPARE(box->isHidden(), alone.isHidden());
    if (!alone.isHidden())
        QCOMPARE(box->Image(), alone.Image());
}

void AddresseePreviewTest::fontsAreNotLeaked()
{
    const int before = LiveFontCount();
    QVERIFY(LoadEnvelopeBook());
    for (float size : {0.0f, 1.0f, 2.0f, 3.0f}) {
        UseLayout(size);
        for (std::int32_t n = 1; n <= BookCount(); ++n)
            PreviewFront(n, *box);
    }
    QCOMPARE(LiveFontCount(), before);
    QCOMPARE(box->SelectedFont(), box->OwnFontHandle());
}

QTEST_MAIN(AddresseePreviewTest)
#include "tst_addresseepreview.moc"

// Japan Post's customer barcode: the address display number, the check digit and the bars of
// the post office manual's worked examples, and the cut to twenty characters.
#include "text/customerbarcode.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Module1::CustomerBar;

namespace {

// The bars as the manual's tables write them: 1 long, 2 semi-long upper, 3 semi-long lower,
// 4 timing.
QString BarDigits(const std::array<CustomerBar, Module1::CustomerBarCount> &bars)
{
    QString out;
    for (const CustomerBar b : bars)
        out += QChar(char16_t(u'1' + int(b)));
    return out;
}

// The twenty characters written the way the manual writes them: digits, "-" and "CCn".
QString CharactersText(const std::vector<std::uint8_t> &characters)
{
    QString out;
    for (const std::uint8_t c : characters) {
        if (c < 10)
            out += QChar(char16_t(u'0' + c));
        else if (c == Module1::CustomerHyphen)
            out += u'-';
        else
            out += u"(CC%1)"_s.arg(c - Module1::CustomerCc1 + 1);
    }
    return out;
}

} // namespace

class TestCustomerBarcode : public QObject
{
    Q_OBJECT

private slots:
    void displayNumber_data();
    void displayNumber();
    void workedExamples_data();
    void workedExamples();
    void barsOfTheFirstExample();
    void charactersAreTellApart();
    void lettersAsTheSecondSourceShowsThem();
    void afterTownName_data();
    void afterTownName();
    void townMayHoldANumber_data();
    void townMayHoldANumber();
    void noBarcode_data();
    void noBarcode();
};

void TestCustomerBarcode::displayNumber_data()
{
    QTest::addColumn<QString>("afterTown");
    QTest::addColumn<QString>("expected");

    // The manual's examples, the address after the town.
    QTest::newRow("丁目番号, room") << u"1丁目3番2号 郵便プラザ503室"_s << u"1-3-2-503"_s;
    QTest::newRow("building's 号") << u"3丁目30-8 郵便ビル403号"_s << u"3-30-8-403"_s;
    QTest::newRow("floor F, word of capitals") << u"6丁目7-14 ABCビル2F"_s << u"6-7-14-2"_s;
    QTest::newRow("floor 10F") << u"5-6-3 ABCビル10F"_s << u"5-6-3-10"_s;
    QTest::newRow("long") << u"29丁目1524-23 第2郵便ハウス501"_s << u"29-1524-23-2-501"_s;
    QTest::newRow("letters") << u"3丁目80-25 J1ビル2-B"_s << u"3-80-25J1-2B"_s;
    QTest::newRow("small letter, & and ・")
        << u"東3丁目-20-5 郵便・A&bコーポB604号"_s << u"3-20-5B604"_s;
    QTest::newRow("号館") << u"4丁目 郵便センター6号館"_s << u"4-6"_s;
    QTest::newRow("号館 10") << u"8丁目 郵便センター10号館"_s << u"8-10"_s;
    QTest::newRow("小字 before the number") << u"南田茂木 添60-1"_s << u"60-1"_s;
    QTest::newRow("place name before the number") << u"韮崎400"_s << u"400"_s;
    QTest::newRow("kanji numerals") << u"三丁目十六番四号 郵政マンション205号"_s << u"3-16-4-205"_s;
    // Our own: the forms an address book holds.
    QTest::newRow("full width") << u"１丁目３－２　ＡＢＣ５０３"_s << u"1-3-2-503"_s;
    QTest::newRow("百, 二十") << u"百一番地二十号"_s << u"101-20"_s;
    QTest::newRow("kanji digit by digit") << u"一〇三番地"_s << u"103"_s;
    QTest::newRow("kanji not before a number word") << u"五反田3-1"_s << u"3-1"_s;
    QTest::newRow("の") << u"1の2"_s << u"1-2"_s;
    // Each word after which kanji numerals are a number; 地 alone is not one.
    QTest::newRow("kanji before 地割") << u"二地割三番"_s << u"2-3"_s;
    QTest::newRow("kanji before 線") << u"北十線五"_s << u"10"_s;
    QTest::newRow("kanji before の") << u"三の五番"_s << u"3-5"_s;
    QTest::newRow("kanji before ノ") << u"七ノ二号"_s << u"7-2"_s;
    QTest::newRow("kanji before 地 of another word") << u"五地区3"_s << u"3"_s;
    QTest::newRow("nothing") << u"郵便局前"_s << QString();
    // A run of numerals far beyond any address stops at twelve nines, and nothing overflows.
    QTest::newRow("endless numerals") << (QString(40, u'九') + u"十番"_s) << u"999999999999"_s;
}

void TestCustomerBarcode::displayNumber()
{
    QFETCH(QString, afterTown);
    QFETCH(QString, expected);
    QCOMPARE(Module1::AddressDisplayNumber(afterTown), expected);
}

void TestCustomerBarcode::workedExamples_data()
{
    QTest::addColumn<QString>("postalCode");
    QTest::addColumn<QString>("afterTown");
    QTest::addColumn<QString>("characters");

    // The manual writes these with the twenty characters before the check digit.
    QTest::newRow("霞が関") << u"100-0013"_s << u"1丁目3番2号 郵便プラザ503室"_s
                            << u"10000131-3-2-503(CC4)(CC4)(CC4)(CC4)"_s;
    QTest::newRow("日立市宮田町") << u"317-0055"_s << u"6丁目7-14 ABCビル2F"_s
                                  << u"31700556-7-14-2(CC4)(CC4)(CC4)(CC4)(CC4)"_s;
    QTest::newRow("cut after a digit")
        << u"064-0804"_s << u"29丁目1524-23 第2郵便ハウス501"_s << u"064080429-1524-23-2-"_s;
    QTest::newRow("a letter cut in half")
        << u"910-0067"_s << u"3丁目80-25 J1ビル2-B"_s << u"91000673-80-25(CC1)91-2(CC1)"_s;
    QTest::newRow("full-width code") << u"２６３－００２３"_s << u"3丁目30-8 郵便ビル403号"_s
                                     << u"26300233-30-8-403(CC4)(CC4)(CC4)"_s;
}

void TestCustomerBarcode::workedExamples()
{
    QFETCH(QString, postalCode);
    QFETCH(QString, afterTown);
    QFETCH(QString, characters);
    const Module1::CustomerBarcodeResult result =
        Module1::EncodeCustomerBarcode(postalCode, afterTown);
    QVERIFY(result.barcode);
    const Module1::CustomerBarcode &code = *result.barcode;
    QCOMPARE(CharactersText(code.characters), characters);
    QCOMPARE(int(code.characters.size()), 20);
    // The check digit makes the sum of all twenty-one a multiple of nineteen.
    int sum = code.checkDigit;
    for (const std::uint8_t c : code.characters)
        sum += c;
    QCOMPARE(sum % 19, 0);
    QVERIFY(code.checkDigit < 19);
}

void TestCustomerBarcode::barsOfTheFirstExample()
{
    // The manual's first example: check digit 9, and its 67 bars from the start code to the
    // stop code, character by character as the table gives them.
    const auto result =
        Module1::EncodeCustomerBarcode(u"1000013"_s, u"1丁目3番2号 郵便プラザ503室"_s);
    QVERIFY(result.barcode);
    QCOMPARE(int(result.barcode->checkDigit), 9);
    QCOMPARE(result.barcode->text, u"1000013 1-3-2-503"_s);
    const QString expected = u"13"_s                            // start
                             + u"114144144144144114312"_s       // 1000013
                             + u"114414312414132414141144312"_s // 1-3-2-503
                             + u"432432432432"_s                // CC4 × 4
                             + u"411"_s                         // check digit 9
                             + u"31"_s;                         // stop
    QCOMPARE(BarDigits(result.barcode->bars), expected);
}

void TestCustomerBarcode::charactersAreTellApart()
{
    // A reader tells the nineteen characters apart by their bars alone, and a character is
    // never the start or the stop code's first two bars.
    QSet<QString> seen;
    for (std::uint8_t c = 0; c < 19; ++c) {
        QString bars;
        for (const CustomerBar b : Module1::CustomerCharacterBars(c))
            bars += QChar(char16_t(u'1' + int(b)));
        QVERIFY2(!seen.contains(bars), qPrintable(bars));
        seen.insert(bars);
    }
    QCOMPARE(seen.size(), 19);
}

void TestCustomerBarcode::lettersAsTheSecondSourceShowsThem()
{
    // Published readings of the barcode give F as CC1 and 5 (324141) and V as CC3 and 1
    // (234114): the letter's bars stand right after the postal code.
    const auto f = Module1::EncodeCustomerBarcode(u"1000013"_s, u"郵便F"_s);
    const auto v = Module1::EncodeCustomerBarcode(u"1000013"_s, u"郵便V"_s);
    QVERIFY(f.barcode && v.barcode);
    QCOMPARE(BarDigits(f.barcode->bars).mid(2 + 21, 6), u"324141"_s);
    QCOMPARE(BarDigits(v.barcode->bars).mid(2 + 21, 6), u"234114"_s);
}

void TestCustomerBarcode::afterTownName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("after");

    QTest::newRow("whole name") << u"東京都千代田区霞が関1丁目3番2号"_s << u"東京都千代田区霞が関"_s
                                << u"1丁目3番2号"_s;
    QTest::newRow("without the prefecture")
        << u"千代田区霞が関1丁目3番2号"_s << u"東京都千代田区霞が関"_s << u"1丁目3番2号"_s;
    // The town's own numeral stays out of the number: 一番町 is no 1.
    QTest::newRow("numeral in the town")
        << u"千代田区一番町5-2"_s << u"東京都千代田区一番町"_s << u"5-2"_s;
    QTest::newRow("the town's numeral in digits")
        << u"札幌市中央区南4条西29丁目1524-23"_s << u"北海道札幌市中央区南四条西"_s
        << u"29丁目1524-23"_s;
    QTest::newRow("not found") << u"どこか1-2"_s << u"東京都千代田区霞が関"_s << u"どこか1-2"_s;
}

void TestCustomerBarcode::afterTownName()
{
    QFETCH(QString, address);
    QFETCH(QString, town);
    QFETCH(QString, after);
    QCOMPARE(Module1::AfterTownName(address, town), after);
}

void TestCustomerBarcode::townMayHoldANumber_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("may");
    QTest::newRow("丁目番号") << u"東京都千代田区霞が関1丁目3番2号 郵便プラザ503室"_s << false;
    QTest::newRow("hyphens, full width") << u"千葉市稲毛区緑町３－３０－８"_s << false;
    QTest::newRow("漢数字の丁目") << u"世田谷区若林三丁目16-4"_s << false;
    QTest::newRow("floor") << u"台東区台東5-6-3 ABCビル10F"_s << false;
    QTest::newRow("条 in digits") << u"札幌市中央区南4条西29丁目1524-23"_s << true;
    QTest::newRow("一番町") << u"千代田区一番町5-2"_s << true;
    QTest::newRow("八丁堀") << u"中央区八丁堀2-1"_s << true;
    QTest::newRow("1丁") << u"某市某町1丁5"_s << true;
}

void TestCustomerBarcode::townMayHoldANumber()
{
    QFETCH(QString, address);
    QFETCH(bool, may);
    QCOMPARE(Module1::TownMayHoldANumber(address), may);
}

void TestCustomerBarcode::noBarcode_data()
{
    QTest::addColumn<QString>("postalCode");
    QTest::addColumn<int>("problem");
    QTest::newRow("empty") << QString() << int(Module1::CustomerBarcodeProblem::NoPostalCode);
    QTest::newRow("six digits") << u"100-001"_s
                                << int(Module1::CustomerBarcodeProblem::NoPostalCode);
    QTest::newRow("letters") << u"100-00AB"_s << int(Module1::CustomerBarcodeProblem::NoPostalCode);
    QTest::newRow("representative")
        << u"100-0000"_s << int(Module1::CustomerBarcodeProblem::RepresentativeCode);
}

void TestCustomerBarcode::noBarcode()
{
    QFETCH(QString, postalCode);
    QFETCH(int, problem);
    const auto result = Module1::EncodeCustomerBarcode(postalCode, u"1-2-3"_s);
    QVERIFY(!result.barcode);
    QCOMPARE(int(result.problem), problem);
    QVERIFY(!Module1::CustomerBarcodeProblemText(result.problem).isEmpty());
}

QTEST_GUILESS_MAIN(TestCustomerBarcode)
#include "tst_customerbarcode.moc"

// The correction boxes' numbers: written shortest, read leniently.
#include "app/numbertext.h"

#include <QTest>
#include <limits>

using namespace Qt::Literals::StringLiterals;

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once for each
// row that one adds, so a new case usually needs only a new row.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void val_data();
    void val();
    void typedNumber_data();
    void typedNumber();
    void singleText_data();
    void singleText();
    void singleTextReadsBack_data();
    void singleTextReadsBack();
};

void TestNumberText::val_data()
{
    // QFETCH finds a column by this name and type, so a change here must be made in val() too.
    // Values are written 0.0 and not 0 because a row takes only the column's own type.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("number then letters") << u"2.5abc"_s << 2.5;
    QTest::newRow("letters only") << u"abc"_s << 0.0;
    QTest::newRow("negative") << u"-3"_s << -3.0;
    QTest::newRow("blank between digits") << u"1 2"_s << 12.0;
    // Without its tabs, line feed and blank the text is "-1.5": they are dropped even between the
    // sign and the digits.
    QTest::newRow("tab and line feed anywhere") << u"\t-\n1.\t5 "_s << -1.5;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("plus sign") << u"+4"_s << 4.0;
    QTest::newRow("leading point") << u".25"_s << 0.25;
    QTest::newRow("trailing point") << u"7."_s << 7.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    QTest::newRow("point alone") << u"."_s << 0.0;
    QTest::newRow("second point ends it") << u"1.2.3"_s << 1.2;
    QTest::newRow("exponent") << u"1.5e2"_s << 150.0;
    // The blank goes first, leaving 25E-1, which is 25 / 10 = 2.5; a capital E counts as well.
    QTest::newRow("negative exponent with blank") << u"25E -1"_s << 2.5;
    QTest::newRow("exponent without digits") << u"2e"_s << 2.0;
    QTest::newRow("comma is no decimal point") << u"2,5"_s << 2.0;
    // Unlike the tab and line feed above, a carriage return is not skipped, so this gives 1 and
    // not 12.
    QTest::newRow("carriage return ends it") << u"1\r2"_s << 1.0;
    // What an input method types in full-width or kana mode.
    QTest::newRow("full-width digits and point") << u"１．５"_s << 1.5;
    QTest::newRow("full-width minus") << u"－２．２５"_s << -2.25;
    QTest::newRow("full-width plus") << u"＋３"_s << 3.0;
    QTest::newRow("long vowel mark as minus") << u"ー０．５"_s << -0.5;
    QTest::newRow("half-width long vowel mark as minus") << u"ｰ4"_s << -4.0;
    QTest::newRow("minus sign") << u"−1"_s << -1.0;
    QTest::newRow("full-width exponent") << u"１Ｅ２"_s << 100.0;
    QTest::newRow("ideographic space is a blank") << u"1\u30002"_s << 12.0;
    QTest::newRow("full-width and ASCII mixed") << u"1．５mm"_s << 1.5;
    QTest::newRow("full-width letters only") << u"ａｂｃ"_s << 0.0;
    QTest::newRow("ideographic full stop is no point") << u"１。５"_s << 1.0;
    QTest::newRow("kanji numeral is no digit") << u"一"_s << 0.0;
    // The mark that stands for a minus in front of a number stops the reading once a digit has
    // come.
    QTest::newRow("long vowel mark between digits ends it") << u"１ー２"_s << 1.0;
    // A single holds up to about 3.4e38. 1e39 would fit a double, yet it gives 0, neither infinity
    // nor the largest single.
    QTest::newRow("too large for single precision") << u"1e39"_s << 0.0;
    QTest::newRow("too large for anything") << u"1e999"_s << 0.0;
    QTest::newRow("largest single still read") << u"3e38"_s << 3e38;
}

void TestNumberText::val()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // For doubles QCOMPARE allows a relative difference of about 1 in 10^12, so a result rounded
    // to single precision fails on 1.2. Rows that expect 0 accept nothing but zero.
    QCOMPARE(Val(text), value);
}

void TestNumberText::typedNumber_data()
{
    // The command line's corrections: the window's reading, with nothing left over.
    QTest::addColumn<QString>("text");
    // Where this is false the value column is only a filler, which typedNumber() does not compare.
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("ASCII") << u"1.5"_s << true << 1.5;
    QTest::newRow("full-width digits and point") << u"１．５"_s << true << 1.5;
    QTest::newRow("full-width minus") << u"－２．２５"_s << true << -2.25;
    QTest::newRow("long vowel mark as minus") << u"ー０．５"_s << true << -0.5;
    QTest::newRow("minus sign") << u"−1"_s << true << -1.0;
    QTest::newRow("full-width plus") << u"＋３"_s << true << 3.0;
    QTest::newRow("ideographic spaces around") << u"\u3000１\u3000"_s << true << 1.0;
    QTest::newRow("blank between digits, as the window") << u"1 2"_s << true << 12.0;
    QTest::newRow("exponent") << u"1.5e1"_s << true << 15.0;
    QTest::newRow("leading point") << u".25"_s << true << 0.25;
    // Val() would read 2 from such a text and drop the rest; here the leftover letters refuse the
    // whole text.
    QTest::newRow("a unit after it") << u"2mm"_s << false << 0.0;
    QTest::newRow("full-width unit after it") << u"１．５ｍｍ"_s << false << 0.0;
    QTest::newRow("second point") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("ideographic full stop") << u"１。５"_s << false << 0.0;
    QTest::newRow("exponent without digits") << u"2e"_s << false << 0.0;
    QTest::newRow("letters only") << u"abc"_s << false << 0.0;
    // Val() gives 0 for an empty text; here it gives no value, so a typed 0 can be told from
    // nothing typed.
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("sign alone") << u"-"_s << false << 0.0;
    QTest::newRow("too large for single precision") << u"1e39"_s << false << 0.0;
}

void TestNumberText::typedNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    const std::optional<double> read = TypedNumber(text);
    // A failed QCOMPARE leaves the function, so the optional is not dereferenced below when it
    // holds nothing.
    QCOMPARE(read.has_value(), number);
    if (number) {
        QCOMPARE(*read, value);
        // Whatever the command line takes, the window's box reads the same.
        QCOMPARE(Val(text), value);
    }
}

void TestNumberText::singleText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0f << u"0"_s;
    // The sign of a negative zero is dropped, so the box does not show "-0".
    QTest::newRow("negative zero") << -0.0f << u"0"_s;
    QTest::newRow("two and a half") << 2.5f << u"2.5"_s;
    QTest::newRow("minus one") << -1.0f << u"-1"_s;
    QTest::newRow("a tenth") << 0.1f << u"0.1"_s;
    QTest::newRow("a third, seven digits") << 1.0f / 3 << u"0.3333333"_s;
    QTest::newRow("small, no exponent") << 0.0001f << u"0.0001"_s;
    QTest::newRow("smaller, no exponent") << 1.5e-5f << u"0.000015"_s;
    // A single holds 12345678 exactly, but only seven digits are written: 1.234568e7, filled up
    // with a zero to 12345680.
    QTest::newRow("large, no exponent") << 12345678.0f << u"12345680"_s;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << u"0"_s;
    QTest::newRow("largest, its seven digits and zeros")
        << std::numeric_limits<float>::max() << u"340282300000000000000000000000000000000"_s;
    // The single nearest to -1e20 is -100000002004087734272; digits after the seventh become zeros
    // instead of showing that tail.
    QTest::newRow("large negative, no binary digits") << -1e20f << u"-100000000000000000000"_s;
}

void TestNumberText::singleText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(SingleText(value), text);
}

void TestNumberText::singleTextReadsBack_data()
{
    QTest::addColumn<float>("value");
    // These have at most seven significant digits, as many as SingleText() writes, so nothing is
    // lost. A value like 12345678 would come back as 12345680.
    for (float v : {0.5f, -2.25f, 1.1f, 123.456f, -0.007f, 3e-6f, 7654321.0f})
        QTest::addRow("%g", double(v)) << v;
}

void TestNumberText::singleTextReadsBack()
{
    // What the panel writes into its box reads back to the same single-precision value.
    QFETCH(float, value);
    // Val() gives the double nearest to "1.1", which is not the same number as 1.1f, so it is
    // narrowed to single before the comparison.
    QCOMPARE(float(Val(SingleText(value))), value);
}

// Only strings and numbers are tested, so a main without a GUI is enough and no display is needed.
QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"

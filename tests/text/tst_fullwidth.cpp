#include "text/fullwidth.h"

#include <QTest>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

using namespace Qt::Literals::StringLiterals;

class TestFullWidth : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void sameAsTransliteratorForEveryCharacter();
};

void TestFullWidth::convert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("digits and letters") << u"09AZaz"_s << u"０９ＡＺａｚ"_s;
    QTest::newRow("space is the ideographic space") << u"A B"_s << u"Ａ\u3000Ｂ"_s;
    QTest::newRow("hyphen-minus") << u"-"_s << u"\uFF0D"_s;
    QTest::newRow("backslash") << u"\\"_s << u"\uFF3C"_s;
    QTest::newRow("tilde is the full-width tilde") << u"~"_s << u"\uFF5E"_s;
    QTest::newRow("apostrophe") << u"'"_s << u"\uFF07"_s;
    QTest::newRow("quotation mark") << u"\""_s << u"\uFF02"_s;
    QTest::newRow("other ASCII punctuation")
        << u"!#$%&()*+,./:;<=>?@[]^_`{|}"_s
        << u"！＃＄％＆（）＊＋，．／：；＜＝＞？＠［］＾＿｀｛｜｝"_s;
    QTest::newRow("yen sign") << u"\u00A5"_s << u"\uFFE5"_s;
    QTest::newRow("half-width katakana") << u"ﾔﾏﾀﾞ ﾀﾛｳ"_s << u"ヤマダ\u3000タロウ"_s;
    QTest::newRow("half-width prolonged sound mark") << u"\uFF70"_s << u"\u30FC"_s;
    QTest::newRow("half-width punctuation") << u"｡｢｣､･"_s << u"。「」、・"_s;
    QTest::newRow("voiced pair composes") << u"ｶﾞ"_s << u"ガ"_s;
    QTest::newRow("vu composes") << u"ｳﾞ"_s << u"ヴ"_s;
    QTest::newRow("semi-voiced pair composes") << u"ﾊﾟﾋﾟ"_s << u"パピ"_s;
    QTest::newRow("lone voiced mark is spacing") << u"\uFF9E"_s << u"\u309B"_s;
    QTest::newRow("lone semi-voiced mark is spacing") << u"\uFF9F"_s << u"\u309C"_s;
    QTest::newRow("voiced mark on a kana without a voiced form") << u"ｱﾞ"_s << u"ア\u309B"_s;
    QTest::newRow("semi-voiced mark on a kana without one") << u"ｶﾟ"_s << u"カ\u309C"_s;
    QTest::newRow("second mark after a pair") << u"ｶﾞﾞ"_s << u"ガ\u309B"_s;
    QTest::newRow("mark at the start") << u"\uFF9Eｶ"_s << u"\u309Bカ"_s;
    QTest::newRow("half-width mark after full-width kana") << u"カ\uFF9E"_s << u"カ\u309B"_s;
    QTest::newRow("combining mark already given stays") << u"か\u3099"_s << u"か\u3099"_s;
    QTest::newRow("already full-width") << u"ＡＢＣ１２３－（）"_s << u"ＡＢＣ１２３－（）"_s;
    QTest::newRow("kanji, kana and postal mark") << u"東京都ひらがな〒"_s << u"東京都ひらがな〒"_s;
    QTest::newRow("Latin-1 letter without a wide form") << u"café"_s << u"ｃａｆé"_s;
    QTest::newRow("outside the BMP") << u"𠮷田1"_s << u"𠮷田１"_s;
}

void TestFullWidth::convert()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Module1::ToFullWidth(text), expected);
}

// Most text is converted without ICU; ICU's own rules are the reference for every character of
// the BMP, alone and between ASCII, so a table that drifts from them shows here. The two
// half-width sound marks are left out: on their own they take the spacing form on purpose.
void TestFullWidth::sameAsTransliteratorForEveryCharacter()
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Transliterator> icuRules(icu::Transliterator::createInstance(
        icu::UnicodeString(u"Halfwidth-Fullwidth"), UTRANS_FORWARD, status));
    QVERIFY2(U_SUCCESS(status), u_errorName(status));
    const auto reference = [&](const QString &text) {
        icu::UnicodeString converted(reinterpret_cast<const char16_t *>(text.utf16()),
                                     int32_t(text.size()));
        icuRules->transliterate(converted);
        return QString(reinterpret_cast<const QChar *>(converted.getBuffer()), converted.length());
    };
    int differences = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFF9E || c == 0xFF9F)
            continue;
        const QString alone{QChar(char16_t(c))};
        const QString between = u"a"_s + alone + u" 1~"_s;
        for (const QString &text : {alone, between}) {
            const QString got = Module1::ToFullWidth(text);
            const QString want = reference(text);
            if (got != want && ++differences <= 10)
                qWarning("U+%04X: got %s, ICU gives %s", unsigned(c), qPrintable(got),
                         qPrintable(want));
        }
    }
    QCOMPARE(differences, 0);
}

QTEST_GUILESS_MAIN(TestFullWidth)
#include "tst_fullwidth.moc"

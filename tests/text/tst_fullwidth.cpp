#include "text/fullwidth.h"

#include <QTest>
#include <functional>
#include <memory>
#include <random>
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
    void sameAsTransliteratorWithSoundMarks_data();
    void sameAsTransliteratorWithSoundMarks();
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

namespace {

// The conversion as ICU does it, with the one rule of this program's own put first: a sound
// mark that ICU would not join to the character before it takes its spacing form.
class TransliteratorReference
{
public:
    TransliteratorReference()
    {
        UErrorCode status = U_ZERO_ERROR;
        rules.reset(icu::Transliterator::createInstance(icu::UnicodeString(u"Halfwidth-Fullwidth"),
                                                        UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            rules.reset();
    }

    bool valid() const { return rules != nullptr; }

    QString convert(const QString &text) const
    {
        icu::UnicodeString converted(reinterpret_cast<const char16_t *>(text.utf16()),
                                     int32_t(text.size()));
        for (int32_t i = 0; i < converted.length(); ++i) {
            const char16_t c = converted[i];
            if (c != 0xFF9E && c != 0xFF9F)
                continue;
            if (!joinsPrevious(converted, i))
                converted.setCharAt(i, c == 0xFF9E ? u'\u309B' : u'\u309C');
        }
        rules->transliterate(converted);
        return QString(reinterpret_cast<const QChar *>(converted.getBuffer()), converted.length());
    }

private:
    bool joinsPrevious(const icu::UnicodeString &text, int32_t index) const
    {
        if (index == 0)
            return false;
        icu::UnicodeString pair(text, index - 1, 2);
        rules->transliterate(pair);
        return pair.length() == 1;
    }

    std::unique_ptr<icu::Transliterator> rules;
};

using TextSource = std::function<void(const std::function<void(const QString &)> &)>;

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

QString Units(const QString &text)
{
    QStringList units;
    for (const QChar c : text)
        units << u"U+%1"_s.arg(unsigned(c.unicode()), 4, 16, QChar(u'0')).toUpper();
    return units.join(u' ');
}

void EveryCharacterAlone(const std::function<void(const QString &)> &check)
{
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (!IsSurrogate(c))
            check(QString(QChar(char16_t(c))));
    }
}

// Every character of the blocks where sound marks, kana and their neighbours live, followed by
// the one mark.
void EveryCharacterBeforeMark(char16_t mark, const std::function<void(const QString &)> &check)
{
    const std::pair<char16_t, char16_t> ranges[] = {
        {0x0000, 0x00FF}, {0x2000, 0x20FF}, {0x3000, 0x30FF}, {0xFF00, 0xFFFF}};
    for (const auto &[low, high] : ranges) {
        for (char32_t c = low; c <= high; ++c)
            check(QString(QChar(char16_t(c))) + QChar(mark));
    }
}

void EveryHalfwidthKatakanaPair(const std::function<void(const QString &)> &check)
{
    for (char16_t a = 0xFF61; a <= 0xFF9F; ++a) {
        for (char16_t b = 0xFF61; b <= 0xFF9F; ++b)
            check(QString(QChar(a)) + QChar(b));
    }
}

// Mixed strings of the characters an address book holds, sound marks in every place among
// them; the seed is fixed, so a failure shows again on the next run.
void RandomMixedStrings(const std::function<void(const QString &)> &check)
{
    const QString kanji = u"東京都山田太郎〒ー"_s;
    const QString nonBmp = u"𠮷"_s;
    std::mt19937 random(20260101);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int n = 0; n < 4000; ++n) {
        QString text;
        const int length = pick(1, 12);
        for (int i = 0; i < length; ++i) {
            switch (pick(0, 8)) {
            case 0:
                text += QChar(char16_t(pick(0x20, 0x7E)));
                break;
            case 1:
            case 2:
                text += QChar(char16_t(pick(0xFF61, 0xFF9D)));
                break;
            case 3:
                text += QChar(char16_t(pick(0xFF9E, 0xFF9F)));
                break;
            case 4:
                text += QChar(char16_t(pick(0xA0, 0xFF)));
                break;
            case 5:
                text += kanji[pick(0, int(kanji.size()) - 1)];
                break;
            case 6:
                text += nonBmp;
                break;
            case 7:
                text += QChar(char16_t(pick(0xFFA0, 0xFFEF)));
                break;
            default:
                text += QChar(char16_t(pick(0, 1) ? 0x20A9 : pick(0x309B, 0x309C)));
                break;
            }
        }
        check(text);
    }
}

} // namespace

Q_DECLARE_METATYPE(TextSource)

void TestFullWidth::sameAsTransliteratorWithSoundMarks_data()
{
    QTest::addColumn<TextSource>("source");

    QTest::newRow("every BMP character alone") << TextSource(EveryCharacterAlone);
    QTest::newRow("every character before a voiced mark")
        << TextSource([](const auto &check) { EveryCharacterBeforeMark(0xFF9E, check); });
    QTest::newRow("every character before a semi-voiced mark")
        << TextSource([](const auto &check) { EveryCharacterBeforeMark(0xFF9F, check); });
    QTest::newRow("every half-width katakana pair") << TextSource(EveryHalfwidthKatakanaPair);
    QTest::newRow("random mixed strings") << TextSource(RandomMixedStrings);
}

// The table was read out of ICU while building; here the live transliterator, with the
// sound-mark rule applied first, is the reference for the whole conversion.
void TestFullWidth::sameAsTransliteratorWithSoundMarks()
{
    QFETCH(TextSource, source);
    const TransliteratorReference reference;
    QVERIFY(reference.valid());
    QString firstDifference;
    int checked = 0;
    source([&](const QString &text) {
        ++checked;
        if (!firstDifference.isEmpty())
            return;
        const QString got = Module1::ToFullWidth(text);
        const QString want = reference.convert(text);
        if (got != want)
            firstDifference =
                u"%1: got %2, ICU gives %3"_s.arg(Units(text), Units(got), Units(want));
    });
    QVERIFY(checked > 0);
    QVERIFY2(firstDifference.isEmpty(), qPrintable(firstDifference));
}

QTEST_GUILESS_MAIN(TestFullWidth)
#include "tst_fullwidth.moc"

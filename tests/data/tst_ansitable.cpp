// The table decoder gives exactly what the platform's converter gives: every character of one
// or two bytes, and random byte strings with their first bad byte.
#include "data/ansitable.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Gives the hex of the failing bytes, such as "81 20", for a QVERIFY2 message. The raw bytes may
// hold a NUL or control bytes, which would cut off or garble the printed text.
QString Describe(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// Offset and text must both match, so failed decodings are compared too: the two functions have to
// stop at the same byte and return the same text from before it.
bool Same(QByteArrayView bytes)
{
    const AnsiDecoded expected = AnsiToUnicode(bytes);
    const AnsiDecoded actual = AnsiToUnicodeByTable(bytes);
    return expected.badByteOffset == actual.badByteOffset && expected.text == actual.text;
}

} // namespace

// The first two tests take the platform's answer as the expectation; the last two use literal
// characters, so a mistake shared by both decoders would still show. Qt Test runs a function
// ending in _data first, then the test of the same name once for each row it added.
class AnsiTableTest : public QObject
{
    Q_OBJECT
private slots:
    void everyOneAndTwoByteSequence();
    void randomStrings();
    void knownCharacters_data();
    void knownCharacters();
    void singleBytes_data();
    void singleBytes();
};

void AnsiTableTest::everyOneAndTwoByteSequence()
{
    for (int a = 0; a < 256; ++a) {
        // The length is passed because the array has no terminator and 0x00 is one of the values
        // tried. The 65,536 pairs below put each lead byte before each possible second byte.
        const char one[1] = {char(a)};
        QVERIFY2(Same(QByteArrayView(one, 1)), qPrintable(Describe(QByteArrayView(one, 1))));
        for (int b = 0; b < 256; ++b) {
            const char two[2] = {char(a), char(b)};
            QVERIFY2(Same(QByteArrayView(two, 2)), qPrintable(Describe(QByteArrayView(two, 2))));
        }
    }
}

void AnsiTableTest::randomStrings()
{
    // Mostly valid text with some bad bytes, so that failures fall at varied offsets.
    QRandomGenerator random(932);
    // The length of 20 keeps the final NUL in the alphabet. Lead bytes such as 0x81 are mixed with
    // bytes that can follow them, such as 0x40, so many pairs come out valid. The fixed seed
    // repeats the same strings in each run.
    const QByteArray alphabet(
        "a,\"\r\n\x5c\x82\xa0\x88\x9f\xfb\xfc\x81\x40\x80\xa0\xfd\x7f\xef\x00", 20);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // The upper bound is exclusive, so strings have 1 to 23 bytes.
        const int length = int(random.bounded(1, 24));
        for (int i = 0; i < length; ++i)
            bytes += random.bounded(4) == 0 ? char(random.bounded(256))
                                            : alphabet[int(random.bounded(alphabet.size()))];
        QVERIFY2(Same(bytes), qPrintable(Describe(bytes)));
    }
}

void AnsiTableTest::knownCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bad");
    QTest::newRow("backslash") << QByteArray("\x5c") << QStringLiteral("\\") << -1;
    QTest::newRow("wave dash is U+FF5E")
        << QByteArray("\x81\x60") << QStringLiteral("\uff5e") << -1;
    QTest::newRow("IBM extension") << QByteArray("\xfb\xfc") << QStringLiteral("髙") << -1;
    QTest::newRow("half-width katakana") << QByteArray("\xb1") << QStringLiteral("ｱ") << -1;
    QTest::newRow("lead byte cut off") << QByteArray("ab\x82") << QStringLiteral("ab") << 2;
    // The offset names the lead byte at 1, not the 0x20 at 2 that cannot follow it, and the text
    // stops before the pair.
    QTest::newRow("bad trail byte") << QByteArray("a\x81\x20z") << QStringLiteral("a") << 1;
}

void AnsiTableTest::knownCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, bad);
    const AnsiDecoded decoded = AnsiToUnicodeByTable(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.badByteOffset, qsizetype(bad));
}

void AnsiTableTest::singleBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unit"); // -1: not a character on its own
    // The bytes where ICU's table and the platform's differ, and their neighbours.
    QTest::newRow("0x00") << 0x00 << 0x0000;
    QTest::newRow("0x19") << 0x19 << 0x0019;
    QTest::newRow("0x1A end-of-file byte") << 0x1A << 0x001A;
    QTest::newRow("0x1B") << 0x1B << 0x001B;
    QTest::newRow("0x1C") << 0x1C << 0x001C;
    QTest::newRow("0x1D") << 0x1D << 0x001D;
    QTest::newRow("0x7E") << 0x7E << 0x007E;
    QTest::newRow("0x7F") << 0x7F << 0x007F;
    QTest::newRow("0x80") << 0x80 << 0x0080;
    QTest::newRow("0x81 lead byte") << 0x81 << -1;
    QTest::newRow("0x9F lead byte") << 0x9F << -1;
    QTest::newRow("0xA0") << 0xA0 << 0xF8F0;
    QTest::newRow("0xA1 katakana") << 0xA1 << 0xFF61;
    QTest::newRow("0xDF katakana") << 0xDF << 0xFF9F;
    QTest::newRow("0xE0 lead byte") << 0xE0 << -1;
    QTest::newRow("0xFC lead byte") << 0xFC << -1;
    QTest::newRow("0xFD") << 0xFD << 0xF8F1;
    QTest::newRow("0xFE") << 0xFE << 0xF8F2;
    QTest::newRow("0xFF") << 0xFF << 0xF8F3;
}

void AnsiTableTest::singleBytes()
{
    QFETCH(int, byte);
    QFETCH(int, unit);
    // Alone, and between a letter and a comma, which is never a trail byte.
    const char alone[1] = {char(byte)};
    const char between[3] = {'a', char(byte), ','};
    for (const QByteArrayView bytes : {QByteArrayView(alone, 1), QByteArrayView(between, 3)}) {
        const AnsiDecoded platform = AnsiToUnicode(bytes);
        const AnsiDecoded table = AnsiToUnicodeByTable(bytes);
        // A lead byte fails in both settings: alone nothing follows it, and in the middle the
        // comma cannot. There is no text to compare, so the checks below are skipped.
        if (unit < 0) {
            QVERIFY2(!platform.ok(), qPrintable(Describe(bytes)));
            continue;
        }
        // The middle form shows that the byte neither swallows the comma nor disturbs the letter:
        // 0xA1 must give a, U+FF61 and a comma.
        const QString expected = bytes.size() == 1 ? QString(QChar(char16_t(unit)))
                                                   : u'a' + QString(QChar(char16_t(unit))) + u',';
        QCOMPARE(platform.badByteOffset, qsizetype(-1));
        QCOMPARE(platform.text, expected);
        QCOMPARE(table.badByteOffset, qsizetype(-1));
        QCOMPARE(table.text, expected);
    }
}

QTEST_GUILESS_MAIN(AnsiTableTest)
#include "tst_ansitable.moc"

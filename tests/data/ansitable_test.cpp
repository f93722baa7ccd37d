// The table decoder gives exactly what the platform's converter gives: every character of one
// or two bytes, and random byte strings with their first bad byte.
#include "data/ansitable.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QString Describe(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

bool Same(QByteArrayView bytes)
{
    const AnsiDecoded expected = AnsiToUnicode(bytes);
    const AnsiDecoded actual = AnsiToUnicodeByTable(bytes);
    return expected.badByteOffset == actual.badByteOffset && expected.text == actual.text;
}

} // namespace

class AnsiTableTest : public QObject
{
    Q_OBJECT
private slots:
    void everyOneAndTwoByteSequence();
    void randomStrings();
    void knownCharacters_data();
    void knownCharacters();
};

void AnsiTableTest::everyOneAndTwoByteSequence()
{
    for (int a = 0; a < 256; ++a) {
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
    const QByteArray alphabet(
        "a,\"\r\n\x5c\x82\xa0\x88\x9f\xfb\xfc\x81\x40\x80\xa0\xfd\x7f\xef\x00", 20);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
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

QTEST_GUILESS_MAIN(AnsiTableTest)
#include "ansitable_test.moc"

// The PDF writer's words byte for byte: numbers as PDF writes reals (no exponent, no sign on
// zero, at most four decimals), hexadecimal codes, text strings in UTF-16BE, names, the runs of
// a W or W2 array, the ToUnicode CMap in blocks of at most a hundred codes, and objects with
// their cross-reference table. Each expected text is written out from the PDF and CMap
// formats, not taken from the writer.
#include "platform/print/pdf/cidfont.h"
#include "platform/print/pdf/objectwriter.h"
#include "platform/print/pdf/syntax.h"

#include <QBuffer>
#include <QTest>
#include <map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using CodeValues = std::vector<std::pair<quint32, std::vector<double>>>;
using CodeTexts = std::map<quint32, QString>;

Q_DECLARE_METATYPE(CodeValues)
Q_DECLARE_METATYPE(CodeTexts)

namespace {

QByteArray Bytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

const QByteArray MapStart = "/CIDInit /ProcSet findresource begin\n"
                            "12 dict begin\n"
                            "begincmap\n"
                            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 "
                            ">> def\n"
                            "/CMapName /Adobe-Identity-UCS def\n"
                            "/CMapType 2 def\n"
                            "1 begincodespacerange\n"
                            "<0000> <FFFF>\n"
                            "endcodespacerange\n";
const QByteArray MapEnd = "endcmap\n"
                          "CMapName currentdict /CMap defineresource pop\n"
                          "end\n"
                          "end\n";

// Codes `first` to `last`, each for the character U+3041 (ぁ) + code.
CodeTexts Consecutive(quint32 first, quint32 last)
{
    CodeTexts texts;
    for (quint32 code = first; code <= last; ++code)
        texts.emplace(code, QString(QChar(char16_t(0x3041 + code))));
    return texts;
}

// Their bfchar lines, as the CMap format writes them: "<code> <UTF-16BE>".
QByteArray ConsecutiveLines(quint32 first, quint32 last)
{
    QByteArray lines;
    for (quint32 code = first; code <= last; ++code)
        lines += QString::asprintf("<%04X> <%04X>\n", code, 0x3041 + code).toLatin1();
    return lines;
}

// A device that takes half of what it is given each time.
class TakesHalf : public QIODevice
{
public:
    qint64 taken = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        taken += size / 2;
        return size / 2;
    }
};

} // namespace

class TestPdfSyntax : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void integersAndCodes();
    void textStrings_data();
    void textStrings();
    void names_data();
    void names();
    void codeRuns_data();
    void codeRuns();
    void toUnicodeMap_data();
    void toUnicodeMap();
    void objectsAndCrossReference();
    void deviceTakingTooLittleIsNotedOnce();
};

void TestPdfSyntax::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("whole") << 842.0 << QByteArray("842");
    QTest::newRow("negative whole") << -1000.0 << QByteArray("-1000");
    QTest::newRow("half") << 12.5 << QByteArray("12.5");
    QTest::newRow("leading zeros of the fraction") << 0.01 << QByteArray("0.01");
    QTest::newRow("four decimals") << 737.0079 << QByteArray("737.0079");
    QTest::newRow("rounded up to four decimals") << 1.23456 << QByteArray("1.2346");
    QTest::newRow("rounded down to four decimals") << 1.23454 << QByteArray("1.2345");
    QTest::newRow("rounds to a whole") << 99.99996 << QByteArray("100");
    QTest::newRow("negative fraction") << -0.25 << QByteArray("-0.25");
    QTest::newRow("smallest negative") << -0.0001 << QByteArray("-0.0001");
    QTest::newRow("tiny negative rounds to zero") << -0.00001 << QByteArray("0");
    QTest::newRow("tiny negative rounds away") << -0.00006 << QByteArray("-0.0001");
    QTest::newRow("tiny positive rounds to zero") << 1e-9 << QByteArray("0");
    QTest::newRow("large, no exponent") << 1e10 << QByteArray("10000000000");
    QTest::newRow("large negative with fraction") << -123456.5 << QByteArray("-123456.5");
    // Exactly half a ten-thousandth (1/32 and 3/32 are exact in binary): away from zero.
    QTest::newRow("half a unit rounds up") << 0.03125 << QByteArray("0.0313");
    QTest::newRow("half a unit, odd, rounds up") << 0.09375 << QByteArray("0.0938");
    QTest::newRow("negative half a unit rounds down") << -0.03125 << QByteArray("-0.0313");
    QTest::newRow("half a unit of a large number") << 1048576.03125 << QByteArray("1048576.0313");
    // Beyond 2^52 ten-thousandths every double is whole.
    QTest::newRow("huge") << 1e12 << QByteArray("1000000000000");
    QTest::newRow("huge negative") << -4.5e12 << QByteArray("-4500000000000");
}

void TestPdfSyntax::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, written);
    std::string out = "x ";
    Pdf::AppendNumber(out, value);
    QCOMPARE(Bytes(out), "x " + written);
    // The same number handed over already scaled.
    std::string scaled;
    Pdf::AppendScaled(scaled, Pdf::Scaled(value));
    QCOMPARE(Bytes(scaled), written);
}

void TestPdfSyntax::integersAndCodes()
{
    std::string out;
    for (const long long value : {0LL, 7LL, -42LL, 9223372036854775807LL}) {
        Pdf::AppendInteger(out, value);
        out += ' ';
    }
    QCOMPARE(Bytes(out), QByteArray("0 7 -42 9223372036854775807 "));
    out.clear();
    for (const unsigned code : {0x0u, 0x1Au, 0x3000u, 0xFE41u, 0xFFFFu}) {
        Pdf::AppendHex4(out, code);
        out += ' ';
    }
    QCOMPARE(Bytes(out), QByteArray("0000 001A 3000 FE41 FFFF "));
}

void TestPdfSyntax::textStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("empty") << QString() << QByteArray("<FEFF>");
    QTest::newRow("ASCII") << u"Emblaro"_s << QByteArray("<FEFF0045006D0062006C00610072006F>");
    // In hex, the characters a literal string escapes are plain digits like any other.
    QTest::newRow("parentheses and backslash")
        << u"(a)\\"_s << QByteArray("<FEFF002800610029005C>");
    QTest::newRow("kanji") << u"宛名"_s << QByteArray("<FEFF5B9B540D>");
    QTest::newRow("beyond the BMP, a surrogate pair")
        << u"𠮷野"_s << QByteArray("<FEFFD842DFB791CE>");
    QTest::newRow("vertical form") << u"︱"_s << QByteArray("<FEFFFE31>");
}

void TestPdfSyntax::textStrings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    std::string out;
    Pdf::AppendTextString(out, text);
    QCOMPARE(Bytes(out), written);
}

void TestPdfSyntax::names_data()
{
    QTest::addColumn<QString>("postscript");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << u"IPAMincho"_s << QByteArray("IPAMincho");
    QTest::newRow("hyphen and digits") << u"Noto-Serif-CJK-2"_s << QByteArray("Noto-Serif-CJK-2");
    QTest::newRow("space") << u"MS Mincho"_s << QByteArray("MSMincho");
    QTest::newRow("delimiters") << u"a(b)c<d>e[f]g{h}i/j%k"_s << QByteArray("abcdefghijk");
    QTest::newRow("number sign") << u"Face#20"_s << QByteArray("Face20");
    QTest::newRow("tilde kept, DEL left out") << u"a~\x7F"_s << QByteArray("a~");
    QTest::newRow("control characters") << u"\tA\nB"_s << QByteArray("AB");
    QTest::newRow("Japanese among ASCII") << u"IPA明朝P"_s << QByteArray("IPAP");
    QTest::newRow("nothing left") << u"ＭＳ 明朝"_s << QByteArray("Font");
    QTest::newRow("empty") << QString() << QByteArray("Font");
}

void TestPdfSyntax::names()
{
    QFETCH(QString, postscript);
    QFETCH(QByteArray, name);
    QCOMPARE(Bytes(Pdf::NameOf(postscript)), name);
}

void TestPdfSyntax::codeRuns_data()
{
    QTest::addColumn<CodeValues>("codes");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("none") << CodeValues{} << QByteArray("");
    QTest::newRow("one") << CodeValues{{4, {1000}}} << QByteArray("4 [1000]");
    QTest::newRow("from code 0") << CodeValues{{0, {500}}, {1, {250}}} << QByteArray("0 [500 250]");
    // Widths with gaps between codes: each run of consecutive codes starts again.
    QTest::newRow("W with gaps") << CodeValues{{1, {500}},      {2, {1000}}, {3, {333.33333}},
                                               {7, {-0.00001}}, {9, {250}},  {10, {250.5}}}
                                 << QByteArray("1 [500 1000 333.3333] 7 [0] 9 [250 250.5]");
    // Vertical metrics: the advance and the origin, three numbers a code.
    QTest::newRow("W2 triples") << CodeValues{{0x3A, {-1000, 500, 880}},
                                              {0x3B, {-1000, 500, 880}},
                                              {0x100, {-500, 250, 440}}}
                                << QByteArray(
                                       "58 [-1000 500 880 -1000 500 880] 256 [-500 250 440]");
}

void TestPdfSyntax::codeRuns()
{
    QFETCH(CodeValues, codes);
    QFETCH(QByteArray, written);
    std::map<quint32, bool> used;
    std::map<quint32, std::vector<double>> values;
    for (const auto &[code, numbers] : codes) {
        used.emplace(code, true);
        values.emplace(code, numbers);
    }
    std::string out;
    Pdf::AppendCodeRuns(out, used, [&](quint32 code) {
        const std::vector<double> &numbers = values.at(code);
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            if (k > 0)
                out += ' ';
            Pdf::AppendNumber(out, numbers[k]);
        }
    });
    QCOMPARE(Bytes(out), written);
}

void TestPdfSyntax::toUnicodeMap_data()
{
    QTest::addColumn<CodeTexts>("texts");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("no codes") << CodeTexts{} << MapStart + MapEnd;
    QTest::newRow("one code") << CodeTexts{{0x0F31, u"宛"_s}}
                              << MapStart + "1 beginbfchar\n<0F31> <5B9B>\nendbfchar\n" + MapEnd;
    QTest::newRow("a hundred codes, one block")
        << Consecutive(1, 100)
        << MapStart + "100 beginbfchar\n" + ConsecutiveLines(1, 100) + "endbfchar\n" + MapEnd;
    // Past a hundred codes a second block starts. Among its codes: a character beyond the BMP
    // (a surrogate pair), a ligature standing for three characters, the glyph 〜 shares with ～
    // under its own code, and that second text under a code of its own past the face's glyphs.
    CodeTexts mixed = Consecutive(1, 100);
    mixed.emplace(0x0065, u"𠮷"_s);
    mixed.emplace(0x0066, u"ffi"_s);
    mixed.emplace(0x0067, u"〜"_s);
    mixed.emplace(0x5000, u"～"_s);
    QTest::newRow("two blocks, pairs, a ligature and an alias")
        << mixed
        << MapStart + "100 beginbfchar\n" + ConsecutiveLines(1, 100) +
               "endbfchar\n"
               "4 beginbfchar\n"
               "<0065> <D842DFB7>\n"
               "<0066> <006600660069>\n"
               "<0067> <301C>\n"
               "<5000> <FF5E>\n"
               "endbfchar\n" +
               MapEnd;
    QTest::newRow("three blocks") << Consecutive(0, 200)
                                  << MapStart + "100 beginbfchar\n" + ConsecutiveLines(0, 99) +
                                         "endbfchar\n" + "100 beginbfchar\n" +
                                         ConsecutiveLines(100, 199) + "endbfchar\n" +
                                         "1 beginbfchar\n<00C8> <3109>\nendbfchar\n" + MapEnd;
}

void TestPdfSyntax::toUnicodeMap()
{
    QFETCH(CodeTexts, texts);
    QFETCH(QByteArray, written);
    QCOMPARE(Bytes(Pdf::ToUnicodeMap(texts)), written);
}

void TestPdfSyntax::objectsAndCrossReference()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    std::vector<PdfProblem> problems;
    Pdf::ObjectWriter objects(buffer, 1, problems); // object 1 is numbered already
    QCOMPARE(objects.NewObject(), 2);
    QCOMPARE(objects.NewObject(), 3);
    objects.Out() += "%PDF-1.7\n";
    // Written out of their numbers' order: the table gives each its own offset.
    objects.BeginObject(3);
    objects.Out() += "<< /A 1 >>";
    objects.EndObject();
    objects.WriteDeflatedStream(2, "xyz", 3, " /Length1 9");
    objects.BeginObject(1);
    objects.Out() += "(x)";
    objects.EndObject();
    QVERIFY(bytes.isEmpty()); // nothing reaches the device before a chunk is full
    objects.Finish(1, 3);
    const QByteArray expected = "%PDF-1.7\n"                                  // 0
                                "3 0 obj\n<< /A 1 >>\nendobj\n"               // 9
                                "2 0 obj\n<< /Length 3 /Filter /FlateDecode " // 35
                                "/Length1 9 >>\nstream\nxyz\nendstream\nendobj\n"
                                "1 0 obj\n(x)\nendobj\n" // 119
                                "xref\n"                 // 138
                                "0 4\n"
                                "0000000000 65535 f \n"
                                "0000000119 00000 n \n"
                                "0000000035 00000 n \n"
                                "0000000009 00000 n \n"
                                "trailer\n"
                                "<< /Size 4 /Root 1 0 R /Info 3 0 R >>\n"
                                "startxref\n"
                                "138\n"
                                "%%EOF\n";
    QCOMPARE(bytes, expected);
    QVERIFY(problems.empty());
}

void TestPdfSyntax::deviceTakingTooLittleIsNotedOnce()
{
    TakesHalf device;
    QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    std::vector<PdfProblem> problems;
    Pdf::ObjectWriter objects(device, 0, problems);
    objects.Out() += "%PDF-1.7\n";
    objects.Flush();
    QCOMPARE(device.taken, 4);
    QCOMPARE(problems.size(), std::size_t(1));
    QCOMPARE(problems[0].kind, PdfProblem::WriteFailed);
    // Nothing more goes to a device that failed, and the failure is not noted again.
    const int id = objects.NewObject();
    objects.BeginObject(id);
    objects.Out() += std::string(Pdf::ObjectWriter::FlushBytes, ' ');
    objects.EndObject();
    objects.Finish(id, id);
    QCOMPARE(device.taken, 4);
    QCOMPARE(problems.size(), std::size_t(1));
}

QTEST_APPLESS_MAIN(TestPdfSyntax)
#include "tst_pdfsyntax.moc"

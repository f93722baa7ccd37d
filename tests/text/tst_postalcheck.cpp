// Entries' postal codes checked against a list: the tests' own small one, and Debian's where it
// is installed. Seeded faults are told with their reason and suggestion; entries written as
// people write them are not.
#include "tests/support/testfiles.h"
#include "text/postalcheck.h"
#include "text/postalmessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(PostalFault)

namespace {

std::shared_ptr<const PostalIndex> IndexOf(const QString &folder)
{
    const PostalListLoad load = LoadPostalCodeList(folder);
    if (!load.list)
        return nullptr;
    return std::make_shared<const PostalIndex>(load.list);
}

const QString InstalledFolder = u"/usr/share/skk"_s;

// Debian's list, read once for the tests that use it.
std::shared_ptr<const PostalIndex> InstalledIndex()
{
    static const std::shared_ptr<const PostalIndex> installed = IndexOf(InstalledFolder);
    return installed;
}

// The cases both lists answer alike: well-known codes, written as people write them.
void CommonCases()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("address1");
    QTest::addColumn<QString>("address2");
    QTest::addColumn<PostalFault>("fault");
    QTest::addColumn<QString>("suggestion");

    // Right, in the forms people use.
    QTest::newRow("as the list has it") << u"100-0001"_s << u"東京都千代田区千代田1-1"_s
                                        << QString() << PostalFault::None << QString();
    QTest::newRow("〒, full width, 都道府県 left out, Arabic 条")
        << u"〒０６０－０００１"_s << u"札幌市中央区北1条西2丁目"_s << QString()
        << PostalFault::None << QString();
    QTest::newRow("丁目 in kanji") << u"0600001"_s << u"北海道札幌市中央区北一条西二丁目3番地"_s
                                   << QString() << PostalFault::None << QString();
    QTest::newRow("ヶ for ケ") << u"004-0805"_s << u"札幌市清田区里塚緑ヶ丘3-1"_s << QString()
                               << PostalFault::None << QString();
    QTest::newRow("ケ for が") << u"1000013"_s << u"千代田区霞ケ関1丁目2番3号"_s << QString()
                               << PostalFault::None << QString();
    QTest::newRow("spaces, the address on two lines")
        << u"060 0042"_s << u"北海道 札幌市"_s << u"中央区大通西３丁目"_s << PostalFault::None
        << QString();
    QTest::newRow("a business code") << u"100-8111"_s << u"東京都千代田区千代田1-1"_s << QString()
                                     << PostalFault::None << QString();
    QTest::newRow("no address to compare")
        << u"1000001"_s << QString() << QString() << PostalFault::None << QString();
    QTest::newRow("nothing at all")
        << QString() << QString() << QString() << PostalFault::None << QString();

    // Seeded faults.
    QTest::newRow("leading 0 lost") << u"600001"_s << u"札幌市中央区北一条西2丁目"_s << QString()
                                    << PostalFault::LeadingZeroLost << u"0600001"_s;
    QTest::newRow("six digits, and 0 in front is elsewhere")
        << u"600001"_s << u"東京都千代田区千代田1-1"_s << QString() << PostalFault::NotSevenDigits
        << u"1000001"_s;
    QTest::newRow("eight digits") << u"100-00011"_s << u"東京都千代田区千代田1-1"_s << QString()
                                  << PostalFault::NotSevenDigits << u"1000001"_s;
    QTest::newRow("a letter") << u"100-00O1"_s << u"東京都千代田区千代田1-1"_s << QString()
                              << PostalFault::NotSevenDigits << u"1000001"_s;
    QTest::newRow("unknown code") << u"1000099"_s << u"東京都千代田区千代田1-1"_s << QString()
                                  << PostalFault::UnknownCode << u"1000001"_s;
    QTest::newRow("another prefecture's code, prefecture left out")
        << u"100-0001"_s << u"大阪市北区梅田1-1"_s << QString() << PostalFault::OtherPrefecture
        << u"5300001"_s;
    QTest::newRow("another prefecture's code, prefecture written")
        << u"5300001"_s << u"東京都千代田区丸の内1-1"_s << QString() << PostalFault::OtherPrefecture
        << u"1000005"_s;
    QTest::newRow("wrong city") << u"100-0001"_s << u"東京都新宿区西新宿2-8-1"_s << QString()
                                << PostalFault::OtherCity << u"1600023"_s;
    QTest::newRow("wrong city of the same prefecture, left out")
        << u"0600001"_s << u"函館市本町1-1"_s << QString() << PostalFault::OtherCity
        << u"0400011"_s;
    QTest::newRow("missing code with a unique address")
        << QString() << u"札幌市北区麻生町5丁目"_s << QString() << PostalFault::NoCode
        << u"0010045"_s;
    QTest::newRow("missing code, the town has two codes")
        << QString() << u"札幌市北区北十条西3丁目"_s << QString() << PostalFault::NoCode
        << QString();
    QTest::newRow("missing code, only the city is known")
        << QString() << u"東京都千代田区どこか町1"_s << QString() << PostalFault::NoCode
        << QString();
}

// The row's entry checked against a list.
void CheckRow(const PostalIndex &index)
{
    QFETCH(QString, code);
    QFETCH(QString, address1);
    QFETCH(QString, address2);
    QFETCH(PostalFault, fault);
    QFETCH(QString, suggestion);
    const PostalFinding finding = index.Check(code, address1, address2);
    QCOMPARE(finding.fault, fault);
    QCOMPARE(finding.suggestion, suggestion);
    QCOMPARE(finding.suggestedPlace.isEmpty(), suggestion.isEmpty());
}

// The index of a list folder read through a cache folder, and how it was had.
std::shared_ptr<const PostalIndex> ThroughCache(const QString &list, const QString &cache,
                                                PostalIndexOrigin &origin)
{
    const PostalCheckSource source = LoadPostalCheck(list, cache);
    origin = source.origin;
    return source.index;
}

// What an index answers for entries of every kind the check tells apart, as one text.
QString AnswersOf(const PostalIndex &index)
{
    static const std::vector<std::pair<QString, QString>> entries = {
        {u"100-0001"_s, u"東京都千代田区千代田1-1"_s},
        {u"〒０６０－０００１"_s, u"札幌市中央区北1条西2丁目"_s},
        {u"1000009"_s, u"東京都千代田区千代田1-1"_s},
        {u"600001"_s, u"札幌市中央区北一条西2丁目"_s},
        {u"100-0001"_s, u"大阪市北区梅田1-1"_s},
        {u"100-0001"_s, u"東京都新宿区西新宿2-8-1"_s},
        {QString(), u"札幌市北区麻生町5丁目"_s},
        {QString(), u"札幌市北区北十条西3丁目"_s},
        {u"1008111"_s, u"新宿区新宿1-1"_s},
        {u"0610201"_s, u"当別町弥生12"_s},
        {u"7260005"_s, u"東京都府中市宮町1-1"_s},
        {u"0030022"_s, u"札幌市白石区南郷通南1丁目"_s},
        {u"12a4567"_s, QString()},
        {u"6391160"_s, u"大和郡山市北郡山町"_s}};
    QStringList answers;
    for (const auto &[code, address] : entries) {
        const PostalFinding f = index.Check(code, address, QString());
        answers << u"%1|%2|%3|%4|%5"_s.arg(int(f.fault))
                       .arg(f.code, f.codePlace, f.suggestion, f.suggestedPlace);
        const std::optional<quint32> of = index.CodeOfAddress(address);
        answers << (of ? PostalCodeText(*of) : u"-"_s);
    }
    for (const quint32 code : {1000001u, 30022u, 1008111u, 1000099u, 1000009u})
        answers << index.PlaceOfCode(code);
    return answers.join(u'\n');
}

// A copy of the tests' list in a folder of the test's own, with a cache folder beside it.
struct ListCopy
{
    QTemporaryDir dir;
    QString list;
    QString cache;
    QString cacheFile;
    bool ok = false;

    ListCopy()
    {
        list = dir.filePath(u"list"_s);
        cache = dir.filePath(u"cache/emblaro"_s);
        cacheFile = PostalIndexCacheFile(cache, list);
        const QString from = QStringLiteral(EMBLARO_FIXTURES "/postal");
        ok = dir.isValid() && QDir().mkpath(list) &&
             WriteFile(PostalPlacesFile(list), ReadFile(PostalPlacesFile(from))) &&
             WriteFile(PostalBusinessesFile(list), ReadFile(PostalBusinessesFile(from)));
    }
};

// The image's checksum made right again for its bytes: the CRC-32 of the whole file kept at
// byte 24, computed with those four bytes as 0.
void FixChecksum(QByteArray &image)
{
    if (image.size() < 28)
        return;
    std::memset(image.data() + 24, 0, 4);
    const quint32 crc = libdeflate_crc32(0, image.constData(), std::size_t(image.size()));
    std::memcpy(image.data() + 24, &crc, 4);
}

bool SetModified(const QString &path, const timespec &when)
{
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class PostalCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanCode_data();
    void cleanCode();
    void fold_data();
    void fold();
    void check_data();
    void check();
    void installedList_data();
    void installedList();
    void everyPlaceFitsItsCode_data();
    void everyPlaceFitsItsCode();
    void anyTextIsSafe();
    void hugeFields();
    void codeOfAddress_data();
    void codeOfAddress();
    void placeOfCode();
    void messages_data();
    void messages();
    void cachedCheck_data();
    void cachedCheck();
    void cacheFolder_data();
    void cacheFolder();
    void cacheMadeThenUsed();
    void cacheFollowsTheList();
    void cacheNotWritable();
    void brokenCache_data();
    void brokenCache();
    void fuzzedCache();

private:
    std::shared_ptr<const PostalIndex> own_;
    ListCopy cachedCopy_;
    std::shared_ptr<const PostalIndex> cachedOwn_;
};

void PostalCheckTest::initTestCase()
{
    own_ = IndexOf(QStringLiteral(EMBLARO_FIXTURES "/postal"));
    QVERIFY(own_);
    // The same list, its index made and kept in a cache, then read from there.
    QVERIFY(cachedCopy_.ok);
    PostalIndexOrigin origin = PostalIndexOrigin::None;
    QVERIFY(ThroughCache(cachedCopy_.list, cachedCopy_.cache, origin));
    QCOMPARE(origin, PostalIndexOrigin::Made);
    cachedOwn_ = ThroughCache(cachedCopy_.list, cachedCopy_.cache, origin);
    QVERIFY(cachedOwn_);
    QCOMPARE(origin, PostalIndexOrigin::Cache);
    QVERIFY(!cachedOwn_->List());
}

void PostalCheckTest::cleanCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("clean");
    QTest::newRow("plain") << u"0600001"_s << u"0600001"_s;
    QTest::newRow("〒 and dash") << u"〒060-0001"_s << u"0600001"_s;
    QTest::newRow("full width, ー") << u"０６０ー０００１"_s << u"0600001"_s;
    QTest::newRow("－ and ideographic space") << u"〒　０６０－０００１"_s << u"0600001"_s;
    QTest::newRow("space") << u"060 0001"_s << u"0600001"_s;
    QTest::newRow("minus sign, en dash") << u"060−00–01"_s << u"0600001"_s;
    QTest::newRow("a letter stays") << u"12a4567"_s << u"12a4567"_s;
    QTest::newRow("eight digits stay") << u"123-45678"_s << u"12345678"_s;
}

void PostalCheckTest::cleanCode()
{
    QFETCH(QString, code);
    QFETCH(QString, clean);
    QCOMPARE(CleanPostalCode(code), clean);
}

void PostalCheckTest::fold_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b"); // folds to the same text as a
    QTest::newRow("kanji and Arabic 条") << u"北六条西"_s << u"北6条西"_s;
    QTest::newRow("tens") << u"北二十四条西"_s << u"北２４条西"_s;
    QTest::newRow("ten alone") << u"北十条西"_s << u"北10条西"_s;
    QTest::newRow("hundreds") << u"百五番地"_s << u"105番地"_s;
    QTest::newRow("〇 as a digit") << u"二〇三"_s << u"203"_s;
    QTest::newRow("丁目 番地 号") << u"三丁目五番地二号"_s << u"3-5-2"_s;
    QTest::newRow("丁目 番 号") << u"３丁目５番２号"_s << u"3-5-2"_s;
    QTest::newRow("番地の") << u"5番地の2"_s << u"5-2"_s;
    QTest::newRow("ヶ ケ が ヵ") << u"霞ヶ関"_s << u"霞が関"_s;
    QTest::newRow("ケ") << u"緑ケ丘"_s << u"緑ヵ丘"_s;
    QTest::newRow("ノ の") << u"一ノ宮"_s << u"一の宮"_s;
    QTest::newRow("widths and spaces") << u"ＡＢＣ ビル　１Ｆ"_s << u"abcビル1f"_s;
    QTest::newRow("half-width katakana") << u"ｻﾝﾎﾟｰﾄ"_s << u"サンポート"_s;
    QTest::newRow("ー after a number") << u"１ー２"_s << u"1-2"_s;
    QTest::newRow("dashes") << u"1‐2−3"_s << u"1-2-3"_s;
}

void PostalCheckTest::fold()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(FoldPlaceText(a), FoldPlaceText(b));
    // and folding makes a difference where there is one to make
    QVERIFY(FoldPlaceText(a) != FoldPlaceText(u"北七条西"_s));
}

void PostalCheckTest::check_data()
{
    CommonCases();
    // The tests' own list has cases the installed one need not keep.
    QTest::newRow("郡 and prefecture left out")
        << u"0610201"_s << u"当別町弥生12"_s << QString() << PostalFault::None << QString();
    QTest::newRow("郡 left out, prefecture written")
        << u"0610201"_s << u"北海道当別町弥生12"_s << QString() << PostalFault::None << QString();
    QTest::newRow("a village of one code, ヶ")
        << u"1001701"_s << u"東京都青ヶ島村無番地"_s << QString() << PostalFault::None << QString();
    QTest::newRow("missing code, a village of one code")
        << QString() << u"青ヶ島村無番地"_s << QString() << PostalFault::NoCode << u"1001701"_s;
    QTest::newRow("a city in two prefectures, this one")
        << u"183-0022"_s << u"府中市宮西町1-1"_s << QString() << PostalFault::None << QString();
    QTest::newRow("a city in two prefectures, the other named")
        << u"7260005"_s << u"東京都府中市宮町1-1"_s << QString() << PostalFault::OtherPrefecture
        << u"1830023"_s;
    QTest::newRow("missing code, the town is in one of two cities of a name")
        << QString() << u"伊達市梁川町"_s << QString() << PostalFault::NoCode << u"9600401"_s;
    QTest::newRow("大和郡山市 is not 大和市")
        << u"6391160"_s << u"大和郡山市北郡山町"_s << QString() << PostalFault::None << QString();
    QTest::newRow("half-width katakana town")
        << u"7600019"_s << u"高松市ｻﾝﾎﾟｰﾄ2-1"_s << QString() << PostalFault::None << QString();
    QTest::newRow("a town with 丁目 in the list") << u"0180126"_s << u"にかほ市象潟町一丁目塩越5"_s
                                                  << QString() << PostalFault::None << QString();
    QTest::newRow("a business code, another city")
        << u"1008111"_s << u"新宿区新宿1-1"_s << QString() << PostalFault::OtherCity
        << u"1600022"_s;
    QTest::newRow("a code of two places, the second")
        << u"0030022"_s << u"札幌市白石区南郷通南1丁目"_s << QString() << PostalFault::None
        << QString();
}

void PostalCheckTest::check()
{
    CheckRow(*own_);
}

void PostalCheckTest::installedList_data()
{
    CommonCases();
}

void PostalCheckTest::installedList()
{
    if (!QFile::exists(PostalPlacesFile(InstalledFolder)))
        QSKIP("skkdic-extra is not installed");
    QVERIFY(InstalledIndex());
    CheckRow(*InstalledIndex());
}

void PostalCheckTest::everyPlaceFitsItsCode_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("the tests' own list") << QStringLiteral(EMBLARO_FIXTURES "/postal");
    QTest::newRow("the installed list") << InstalledFolder;
}

// Every place of a list, with its own code, written whole or without its 都道府県 and with a
// street number after it, is right; with the code of a place in another prefecture it is not.
void PostalCheckTest::everyPlaceFitsItsCode()
{
    QFETCH(QString, folder);
    if (!QFile::exists(PostalPlacesFile(folder)))
        QSKIP("skkdic-extra is not installed");
    const std::shared_ptr<const PostalIndex> index =
        folder == InstalledFolder ? InstalledIndex() : own_;
    QVERIFY(index && index->List());
    const PostalCodeList &list = *index->List();
    const std::vector<PostalPlace> &places = list.Places();
    QVERIFY(places.size() > 100);
    const auto prefectureOf = [&](const PostalPlace &place) {
        const QStringView text = list.Text(place);
        return text.left(text.startsWith(u"神奈川県") || text.startsWith(u"和歌山県") ||
                                 text.startsWith(u"鹿児島県")
                             ? 4
                             : 3);
    };
    int wrongNotTold = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PostalPlace &place = places[i];
        const QString code = PostalCodeText(place.code);
        const QString whole = list.Text(place).toString();
        const QString street = whole.mid(prefectureOf(place).size()) + u"1-2-3"_s;
        for (const QString &address : {whole, street}) {
            const PostalFinding finding = index->Check(code, address, QString());
            QVERIFY2(finding.fault == PostalFault::None,
                     qPrintable(code + u' ' + address + u' ' + PostalFindingMessage(finding)));
        }
        // Another prefecture's code: a place far down the list.
        const PostalPlace &far = places[(i + places.size() / 2) % places.size()];
        if (prefectureOf(far) != prefectureOf(place))
            if (index->Check(PostalCodeText(far.code), whole, QString()).fault ==
                PostalFault::None) {
                ++wrongNotTold;
                qWarning() << PostalCodeText(far.code) << list.Text(far) << whole;
            }
    }
    QCOMPARE(wrongNotTold, 0);
}

// Texts made of the characters the folding treats specially, at random: folding twice gives
// what folding once gives, and no text upsets the check (the sanitizer build runs this too).
void PostalCheckTest::anyTextIsSafe()
{
    const QStringList pieces = {
        u"一"_s, u"十"_s,   u"百"_s,     u"千"_s, u"〇"_s,     u"九"_s,     u"丁目"_s,
        u"丁"_s, u"番地"_s, u"番"_s,     u"号"_s, u"の"_s,     u"ノ"_s,     u"ー"_s,
        u"ｰ"_s,  u"－"_s,   u"-"_s,      u"1"_s,  u"０"_s,     u"ｶﾞ"_s,     u"ﾞ"_s,
        u"ヶ"_s, u"が"_s,   u" "_s,      u"　"_s, u"北海道"_s, u"札幌市"_s, u"中央区"_s,
        u"郡"_s, u"町"_s,   u"東京都"_s, u"〒"_s, u"a"_s,      u"𠮷"_s};
    QRandomGenerator random(20270103);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int count = int(random.bounded(12));
        for (int k = 0; k < count; ++k)
            text += pieces[random.bounded(int(pieces.size()))];
        const QString once = FoldPlaceText(text);
        QVERIFY2(FoldPlaceText(once) == once, qPrintable(text + u" -> "_s + once));
        QVERIFY(once.size() <= 4 * text.size());
        const PostalFinding finding = own_->Check(text, text, text);
        QVERIFY(finding.suggestion.isEmpty() || finding.suggestion.size() == 7);
        own_->CodeOfAddress(text);
    }
}

// A field of megabytes is read by its start, and the code is shown short.
void PostalCheckTest::hugeFields()
{
    const QString street = u"東京都千代田区千代田"_s + QString(4 << 20, u'一');
    QCOMPARE(own_->Check(u"1000001"_s, street, street).fault, PostalFault::None);
    const PostalFinding longCode = own_->Check(QString(4 << 20, u'1'), street, QString());
    QCOMPARE(longCode.fault, PostalFault::NotSevenDigits);
    QCOMPARE(longCode.code, QString(32, u'1') + u'…');
    QCOMPARE(longCode.suggestion, u"1000001"_s);
    QCOMPARE(own_->CodeOfAddress(street), std::optional<quint32>(1000001));
}

void PostalCheckTest::codeOfAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("code"); // empty: none, or more than one
    QTest::newRow("a town") << u"東京都千代田区丸の内2-7-2"_s << u"1000005"_s;
    QTest::newRow("prefecture left out") << u"札幌市北区北六条西7丁目"_s << u"0600806"_s;
    QTest::newRow("a town of two codes") << u"札幌市北区北十条西"_s << QString();
    QTest::newRow("only a city of many codes") << u"札幌市北区"_s << QString();
    QTest::newRow("nowhere") << u"どこか"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void PostalCheckTest::codeOfAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, code);
    const std::optional<quint32> found = own_->CodeOfAddress(address);
    QCOMPARE(found ? PostalCodeText(*found) : QString(), code);
}

void PostalCheckTest::placeOfCode()
{
    QCOMPARE(own_->PlaceOfCode(1000001), u"東京都千代田区千代田"_s);
    // two places: what they share
    QCOMPARE(own_->PlaceOfCode(30022), u"北海道札幌市白石区南郷通"_s);
    // a business: its address
    QCOMPARE(own_->PlaceOfCode(1008111), u"東京都千代田区千代田１－１"_s);
    QCOMPARE(own_->PlaceOfCode(1000099), QString());
}

void PostalCheckTest::messages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("leading 0 lost")
        << u"600001"_s << u"札幌市中央区北一条西"_s
        << u"郵便番号「600001」は6桁です。先頭の0が抜けているようです。住所からは "
           u"060-0001（北海道札幌市中央区北一条西）と思われます。"_s;
    QTest::newRow("another prefecture")
        << u"1000001"_s << u"大阪市北区梅田"_s
        << u"郵便番号「1000001」は「東京都千代田区千代田」の番号で、住所と都道府県が違います。"
           u"住所からは 530-0001（大阪府大阪市北区梅田）と思われます。"_s;
    QTest::newRow("no code, no suggestion")
        << QString() << u"札幌市北区北十条西"_s << u"郵便番号がありません。"_s;
    QTest::newRow("right") << u"1000001"_s << u"千代田区千代田"_s << QString();
}

void PostalCheckTest::messages()
{
    QFETCH(QString, code);
    QFETCH(QString, address);
    QFETCH(QString, message);
    const QString told = PostalFindingMessage(own_->Check(code, address, QString()));
    QVERIFY2(told == message, qPrintable(told));
}

// Every case of the check, answered by the index read from the cache.
void PostalCheckTest::cachedCheck_data()
{
    check_data();
}

void PostalCheckTest::cachedCheck()
{
    CheckRow(*cachedOwn_);
}

void PostalCheckTest::cacheFolder_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + u"/.cache/emblaro"_s;
    QTest::newRow("set") << QByteArray("/somewhere/cache") << u"/somewhere/cache/emblaro"_s;
    QTest::newRow("relative, so not used")
        << QByteArray("cache") << QDir::homePath() + u"/.cache/emblaro"_s;
}

void PostalCheckTest::cacheFolder()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, folder);
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    const bool hadBefore = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    if (xdg.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", xdg);
    const QString found = PostalIndexCacheFolder();
    if (hadBefore)
        qputenv("XDG_CACHE_HOME", before);
    else
        qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(found, folder);
}

// The first use makes the cache; the second reads it and writes nothing; both answer as the
// index made from the list does.
void PostalCheckTest::cacheMadeThenUsed()
{
    ListCopy copy;
    QVERIFY(copy.ok);
    PostalIndexOrigin origin = PostalIndexOrigin::None;
    const auto first = ThroughCache(copy.list, copy.cache, origin);
    QVERIFY(first);
    QCOMPARE(origin, PostalIndexOrigin::Made);
    QVERIFY(QFileInfo(copy.cacheFile).isFile());
    const QByteArray image = ReadFile(copy.cacheFile);
    QCOMPARE(image, first->Image().toByteArray());
    struct stat made
    {};
    QCOMPARE(stat(QFile::encodeName(copy.cacheFile).constData(), &made), 0);

    const auto second = ThroughCache(copy.list, copy.cache, origin);
    QVERIFY(second);
    QCOMPARE(origin, PostalIndexOrigin::Cache);
    struct stat after
    {};
    QCOMPARE(stat(QFile::encodeName(copy.cacheFile).constData(), &after), 0);
    QCOMPARE(after.st_ino, made.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, made.st_mtim.tv_nsec);
    QCOMPARE(ReadFile(copy.cacheFile), image);
    QCOMPARE(AnswersOf(*second), AnswersOf(*own_));
    QCOMPARE(AnswersOf(*first), AnswersOf(*own_));
    // Pages given back, of a mapping and of an image of this process's own, come back as
    // they were.
    second->GiveBackPages();
    first->GiveBackPages();
    QCOMPARE(AnswersOf(*second), AnswersOf(*own_));
    QCOMPARE(AnswersOf(*first), AnswersOf(*own_));
    // Nothing else is left in the cache folder (no temporary).
    QCOMPARE(QDir(copy.cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(copy.cacheFile).fileName()});
}

// The cache answers for the list it was made from: a list changed behind its back, with its
// size and time of change kept, is still answered from the cache (so the list is not read); once
// the file's time or size tells of the change, the index is made anew from the new list.
void PostalCheckTest::cacheFollowsTheList()
{
    ListCopy copy;
    QVERIFY(copy.ok);
    PostalIndexOrigin origin = PostalIndexOrigin::None;
    QVERIFY(ThroughCache(copy.list, copy.cache, origin));
    QCOMPARE(origin, PostalIndexOrigin::Made);

    // 1000001 becomes 1000009, in place: the same file, the same size.
    const QString places = PostalPlacesFile(copy.list);
    struct stat before
    {};
    QCOMPARE(stat(QFile::encodeName(places).constData(), &before), 0);
    QByteArray bytes = ReadFile(places);
    const qsizetype at = bytes.indexOf("\n1000001 /");
    QVERIFY(at > 0);
    bytes[at + 7] = '9';
    {
        QFile file(places);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(at + 7));
        QCOMPARE(file.write(bytes.constData() + at + 7, 1), qint64(1));
    }
    QVERIFY(SetModified(places, before.st_mtim));
    const auto kept = ThroughCache(copy.list, copy.cache, origin);
    QVERIFY(kept);
    QCOMPARE(origin, PostalIndexOrigin::Cache);
    QCOMPARE(kept->Check(u"1000001"_s, u"東京都千代田区千代田1-1"_s, QString()).fault,
             PostalFault::None);
    QCOMPARE(kept->Check(u"1000009"_s, u"東京都千代田区千代田1-1"_s, QString()).fault,
             PostalFault::UnknownCode);

    // The file's time moves on: the index is made from the list as it is now.
    QVERIFY(SetModified(places, {before.st_mtim.tv_sec + 60, 0}));
    const auto remade = ThroughCache(copy.list, copy.cache, origin);
    QVERIFY(remade);
    QCOMPARE(origin, PostalIndexOrigin::Made);
    QCOMPARE(remade->Check(u"1000009"_s, u"東京都千代田区千代田1-1"_s, QString()).fault,
             PostalFault::None);
    QCOMPARE(remade->Check(u"1000001"_s, u"東京都千代田区千代田1-1"_s, QString()).fault,
             PostalFault::UnknownCode);
    QCOMPARE(AnswersOf(*remade), AnswersOf(*IndexOf(copy.list)));
    ThroughCache(copy.list, copy.cache, origin);
    QCOMPARE(origin, PostalIndexOrigin::Cache);

    // A line more in the businesses' file, its time put back: its size tells.
    const QString businesses = PostalBusinessesFile(copy.list);
    QCOMPARE(stat(QFile::encodeName(businesses).constData(), &before), 0);
    QVERIFY(WriteFile(businesses, ReadFile(businesses) + ";; a comment more\n"));
    QVERIFY(SetModified(businesses, before.st_mtim));
    ThroughCache(copy.list, copy.cache, origin);
    QCOMPARE(origin, PostalIndexOrigin::Made);

    // A list that can no longer be had is told as before, whatever the cache holds.
    QVERIFY(QFile::remove(places));
    const PostalCheckSource gone = LoadPostalCheck(copy.list, copy.cache);
    QVERIFY(!gone.index);
    QCOMPARE(gone.origin, PostalIndexOrigin::None);
    QCOMPARE(gone.load.problem, PostalListProblem::Missing);
    QCOMPARE(gone.load.file, places);
}

// Where the cache cannot be written, the index is made from the list every time, and answers
// the same.
void PostalCheckTest::cacheNotWritable()
{
    ListCopy copy;
    QVERIFY(copy.ok);
    // The cache folder's parent is a file: no folder can be made there.
    const QString blocked = copy.dir.filePath(u"file"_s);
    QVERIFY(WriteFile(blocked, "not a folder"));
    for (int run = 0; run < 2; ++run) {
        PostalIndexOrigin origin = PostalIndexOrigin::None;
        const auto index = ThroughCache(copy.list, blocked + u"/emblaro"_s, origin);
        QVERIFY(index);
        QCOMPARE(origin, PostalIndexOrigin::MadeAlone);
        QCOMPARE(AnswersOf(*index), AnswersOf(*own_));
    }
    QCOMPARE(ReadFile(blocked), QByteArray("not a folder"));
    // No cache folder at all: the same.
    PostalIndexOrigin origin = PostalIndexOrigin::None;
    QVERIFY(ThroughCache(copy.list, QString(), origin));
    QCOMPARE(origin, PostalIndexOrigin::MadeAlone);
}

// A cache file that is not whole, not this list's or not this program's is never used: the
// index is made from the list and the file replaced by a sound one.
void PostalCheckTest::brokenCache_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("replaced"); // a sound image stands there afterwards
    for (const char *how : {"empty",
                            "the header alone",
                            "half",
                            "a byte short",
                            "a byte more",
                            "magic",
                            "version",
                            "header size",
                            "file size",
                            "checksum",
                            "key",
                            "odd lines",
                            "count",
                            "a byte at a tenth",
                            "a byte in the middle",
                            "a byte at nine tenths",
                            "the last byte",
                            "all zeros",
                            "random bytes",
                            "another list's image",
                            "another list's image, keyed"})
        QTest::newRow(how) << QString::fromLatin1(how) << true;
    QTest::newRow("a folder in its place") << u"folder"_s << false;
    QTest::newRow("a named pipe in its place") << u"fifo"_s << false;
}

void PostalCheckTest::brokenCache()
{
    QFETCH(QString, how);
    QFETCH(bool, replaced);
    ListCopy copy;
    QVERIFY(copy.ok);
    PostalIndexOrigin origin = PostalIndexOrigin::None;
    QVERIFY(ThroughCache(copy.list, copy.cache, origin));
    const QByteArray sound = ReadFile(copy.cacheFile);
    QVERIFY(sound.size() > 1000);
    QByteArray broken = sound;
    const auto flip = [&broken](qsizetype at) { broken[at] = char(broken[at] ^ 0x5A); };
    if (how == u"empty")
        broken.clear();
    else if (how == u"the header alone")
        broken.truncate(256);
    else if (how == u"half")
        broken.truncate(sound.size() / 2);
    else if (how == u"a byte short")
        broken.chop(1);
    else if (how == u"a byte more")
        broken.append('\0');
    else if (how == u"magic")
        flip(0);
    else if (how == u"version")
        flip(8);
    else if (how == u"header size")
        flip(12);
    else if (how == u"file size")
        flip(16);
    else if (how == u"checksum")
        flip(24);
    else if (how == u"key")
        flip(40);
    else if (how == u"odd lines")
        flip(128);
    else if (how == u"count")
        flip(136);
    else if (how == u"a byte at a tenth")
        flip(sound.size() / 10);
    else if (how == u"a byte in the middle")
        flip(sound.size() / 2);
    else if (how == u"a byte at nine tenths")
        flip(sound.size() / 10 * 9);
    else if (how == u"the last byte")
        flip(sound.size() - 1);
    else if (how == u"all zeros")
        broken.fill('\0');
    else if (how == u"random bytes")
        for (char &c : broken)
            c = char(QRandomGenerator::global()->bounded(256));
    if (how.startsWith(u"another list's image")) {
        // The image of another folder's list (the installed one where it is there, else a
        // copy of this one in another folder).
        ListCopy other;
        QVERIFY(other.ok);
        const QString otherList =
            QFile::exists(PostalPlacesFile(InstalledFolder)) ? InstalledFolder : other.list;
        QVERIFY(ThroughCache(otherList, other.cache, origin));
        broken = ReadFile(PostalIndexCacheFile(other.cache, otherList));
        QVERIFY(broken.size() > 1000);
        if (how.endsWith(u"keyed")) {
            // Its key made this list's, its checksum made right: what it answers stays its own
            // list's business, but nothing of it upsets the program.
            std::memcpy(broken.data() + 32, sound.constData() + 32, 96);
            FixChecksum(broken);
        }
    }
    if (how == u"folder") {
        QVERIFY(QFile::remove(copy.cacheFile));
        QVERIFY(QDir().mkpath(copy.cacheFile));
    } else if (how == u"fifo") {
        QVERIFY(QFile::remove(copy.cacheFile));
        QCOMPARE(mkfifo(QFile::encodeName(copy.cacheFile).constData(), 0600), 0);
    } else {
        QVERIFY(WriteFile(copy.cacheFile, broken));
    }

    const auto index = ThroughCache(copy.list, copy.cache, origin);
    QVERIFY(index);
    if (how.endsWith(u"keyed")) {
        QCOMPARE(origin, PostalIndexOrigin::Cache);
        AnswersOf(*index);
        return;
    }
    QCOMPARE(origin, replaced ? PostalIndexOrigin::Made : PostalIndexOrigin::MadeAlone);
    QCOMPARE(AnswersOf(*index), AnswersOf(*own_));
    if (replaced) {
        QCOMPARE(ReadFile(copy.cacheFile), sound);
        QVERIFY(ThroughCache(copy.list, copy.cache, origin));
        QCOMPARE(origin, PostalIndexOrigin::Cache);
    } else {
        QVERIFY(!QFileInfo(copy.cacheFile).isFile());
    }
}

// Bytes changed at random: a cache whose checksum does not hold is never used, and one whose
// checksum was made to hold again (its records may then say anything) upsets nothing, the
// sanitizer build watching every look-up.
void PostalCheckTest::fuzzedCache()
{
    ListCopy copy;
    QVERIFY(copy.ok);
    PostalIndexOrigin origin = PostalIndexOrigin::None;
    QVERIFY(ThroughCache(copy.list, copy.cache, origin));
    const QByteArray sound = ReadFile(copy.cacheFile);
    const QString expected = AnswersOf(*own_);
    QRandomGenerator random(20270103);
    for (int round = 0; round < 200; ++round) {
        QByteArray broken = sound;
        const int changes = 1 + int(random.bounded(4));
        for (int k = 0; k < changes; ++k) {
            // The header's and the small tables' bytes as often as the rest.
            const qsizetype at =
                random.bounded(2) ? random.bounded(int(sound.size())) : random.bounded(4096);
            broken[at] = char(broken[at] ^ (1 + random.bounded(255)));
        }
        const bool fixed = random.bounded(2);
        if (fixed)
            FixChecksum(broken);
        if (broken == sound)
            continue;
        QVERIFY(WriteFile(copy.cacheFile, broken));
        const auto index = ThroughCache(copy.list, copy.cache, origin);
        QVERIFY(index);
        if (!fixed) {
            QCOMPARE(origin, PostalIndexOrigin::Made);
            QCOMPARE(AnswersOf(*index), expected);
        } else {
            AnswersOf(*index);
            for (const QString &text : {u"東京都千代田区千代田"_s, u"札幌市北区北十条西"_s,
                                        u"伊達市梁川町"_s, u"府中市宮西町"_s})
                index->CodeOfAddress(text);
        }
    }
}

QTEST_GUILESS_MAIN(PostalCheckTest)
#include "tst_postalcheck.moc"

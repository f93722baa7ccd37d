/*
 * Checks how face names turn into installed font families, which names the font list offers, and
 * how old bold copies are cleared from the cache folder. Most tests take rows from a matching
 * `_data` method, which Qt Test runs first, and compare the result with the font database, so they
 * need the IPA, DejaVu and Nimbus families installed. The two cleanup tests that fill a fonts
 * folder first point XDG_CACHE_HOME at a temporary folder, since the function under test takes no
 * path and finds the cache by itself.
 */
#include "platform/type/fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void unknownNamesFallBackToAJapaneseFace_data();
    void unknownNamesFallBackToAJapaneseFace();
    void fontListHoldsVerticalNames();
    void coverage_data();
    void coverage();
    void widgetFont();
    void oldBoldFaceCopiesRemoved_data();
    void oldBoldFaceCopiesRemoved();
    void oldBoldFaceCopiesBehindALinkKept();
};

// A leading @ asks for vertical writing and is no part of the family name: "@ＭＳ 明朝" must give
// IPAMincho with `vertical` true, the same family as without the sign.
void TestFonts::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("MS Mincho") << u"ＭＳ 明朝"_s << u"IPAMincho"_s << false;
    QTest::newRow("vertical MS Mincho") << u"@ＭＳ 明朝"_s << u"IPAMincho"_s << true;
    QTest::newRow("MS PMincho") << u"ＭＳ Ｐ明朝"_s << u"IPAPMincho"_s << false;
    QTest::newRow("MS Gothic") << u"@ＭＳ ゴシック"_s << u"IPAGothic"_s << true;
    QTest::newRow("MS PGothic") << u"ＭＳ Ｐゴシック"_s << u"IPAPGothic"_s << false;
    // MS Mincho and MS Gothic differ only in the last word, so a match on the shared "MS" alone
    // would pass one of these rows and fail the other.
    QTest::newRow("ASCII MS Mincho, not a Gothic") << u"MS Mincho"_s << u"IPAMincho"_s << false;
    QTest::newRow("ASCII MS PGothic") << u"@MS PGothic"_s << u"IPAPGothic"_s << true;
    QTest::newRow("ASCII in another case") << u"ms gothic"_s << u"IPAGothic"_s << false;
    QTest::newRow("installed family") << u"@IPAexMincho"_s << u"IPAexMincho"_s << true;
    QTest::newRow("installed family, other case") << u"ipaexmincho"_s << u"IPAexMincho"_s << false;
    QTest::newRow("localized name") << u"@IPA明朝"_s << u"IPAMincho"_s << true;
    QTest::newRow("Latin face") << u"DejaVu Sans"_s << u"DejaVu Sans"_s << false;
}

void TestFonts::resolve()
{
    QFETCH(QString, name);
    const ResolvedFace face = ResolveFace(name);
    QFETCH(QString, family);
    // The family comes back in the installed spelling, not the caller's: "ipaexmincho" must give
    // "IPAexMincho".
    QCOMPARE(face.family, family);
    QFETCH(bool, vertical);
    QCOMPARE(face.vertical, vertical);
    // What it resolves to is what Qt loads.
    QCOMPARE(QFontInfo(QFont(face.family)).family(), face.family);
}

void TestFonts::unknownNamesFallBackToAJapaneseFace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("unknown") << u"No Such Face"_s << false;
    QTest::newRow("unknown vertical") << u"@ＨＧ正楷書体"_s << true;
    QTest::newRow("empty") << QString() << false;
    // Nothing is left once the sign is taken off, yet the request for vertical writing must
    // survive the fallback.
    QTest::newRow("at sign alone") << u"@"_s << true;
}

void TestFonts::unknownNamesFallBackToAJapaneseFace()
{
    QFETCH(QString, name);
    const ResolvedFace face = ResolveFace(name);
    QCOMPARE(face.family, u"IPAexMincho"_s);
    QFETCH(bool, vertical);
    QCOMPARE(face.vertical, vertical);
    QVERIFY(face.coversJapanese);
}

void TestFonts::fontListHoldsVerticalNames()
{
    const QStringList names = InstalledFaceNames();
    QVERIFY(names.contains(u"@ＭＳ 明朝"_s));
    QVERIFY(names.contains(u"ＭＳ 明朝"_s));
    QVERIFY(names.contains(u"@ＭＳ Ｐゴシック"_s));
    // A name added twice would appear twice to whoever picks from the list.
    QCOMPARE(names.count(u"@ＭＳ 明朝"_s), 1);
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    QVERIFY(!japanese.isEmpty());
    for (const QString &family : japanese) {
        QVERIFY2(names.contains(family), qPrintable(family));
        QVERIFY2(names.contains(u'@' + family), qPrintable(family));
    }
    QVERIFY(names.contains(u"DejaVu Sans"_s));
    QVERIFY(!names.contains(u"@DejaVu Sans"_s)); // no vertical use for a face without kana
    // The reverse of the loop above: there each Japanese family must have an @ name, here each @
    // name must belong to a face that covers Japanese.
    for (const QString &name : names) {
        if (name.startsWith(u'@'))
            QVERIFY2(FaceCoversJapanese(name), qPrintable(name));
    }
}

void TestFonts::coverage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("MS Mincho") << u"ＭＳ 明朝"_s << true;
    QTest::newRow("vertical IPA") << u"@IPAGothic"_s << true;
    QTest::newRow("DejaVu Serif") << u"DejaVu Serif"_s << false;
    QTest::newRow("Nimbus Sans") << u"Nimbus Sans [urw]"_s << false;
}

void TestFonts::coverage()
{
    QFETCH(QString, name);
    QFETCH(bool, japanese);
    QCOMPARE(FaceCoversJapanese(name), japanese);
}

void TestFonts::widgetFont()
{
    const QFont font = WidgetFont(u"ＭＳ Ｐゴシック"_s, 9.75);
    // `family()` only repeats what was asked for; the QFontInfo check below shows what Qt really
    // matched.
    QCOMPARE(font.family(), u"IPAPGothic"_s);
    QCOMPARE(font.pointSizeF(), 9.75);
    QCOMPARE(QFontInfo(font).family(), u"IPAPGothic"_s);
}

void TestFonts::oldBoldFaceCopiesRemoved_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("folderLeft");
    // Both names have the same shape but end in v2 and v1; the rows expect both gone, so neither
    // version is spared.
    const QString copy = u"0123456789abcdef-6066628-1588888888000-0-v2.ttf"_s;
    const QString older = u"fedcba9876543210-31554388-1600000000000-0-v1.ttf"_s;
    QTest::newRow("copies alone") << QStringList{copy, older} << QStringList{} << false;
    // Only a full match of the name counts: the copy's name with .part added stays, and so does a
    // plain .ttf. One file left is enough to keep the folder. `left` is in name order because it
    // is compared with a sorted listing.
    QTest::newRow("with files of the user's")
        << QStringList{copy, u"notes.txt"_s, copy + u".part"_s, u"IPAMincho.ttf"_s}
        << QStringList{copy + u".part"_s, u"IPAMincho.ttf"_s, u"notes.txt"_s} << true;
    // A folder that was empty from the start is removed as well.
    QTest::newRow("empty") << QStringList{} << QStringList{} << false;
}

void TestFonts::oldBoldFaceCopiesRemoved()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, left);
    QFETCH(bool, folderLeft);
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    // Must come before `writableLocation`, which reads the variable when called.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/fonts"_s;
    // Stops the test before anything is deleted if the folder is not inside the temporary one, so
    // a real user cache is never touched.
    QVERIFY2(folder.startsWith(cache.path()), qPrintable(folder));
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : files) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four bytes are no font, so the copies have to be recognised without loading them.
        file.write("glyf");
    }
    RemoveOldBoldFaceCopies();
    QCOMPARE(QFileInfo(folder).isDir(), folderLeft);
    // When the folder is gone there is nothing to list, and `isDir` above has already settled the
    // case.
    if (folderLeft)
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), left);
    // Nothing beside the folder is touched.
    QVERIFY(QFileInfo(QFileInfo(folder).path()).isDir());
    // The temporary folder is deleted on return, and the variable would go on naming it for later
    // tests.
    qunsetenv("XDG_CACHE_HOME");
}

// A fonts folder that is a link: what it leads to is not the program's.
void TestFonts::oldBoldFaceCopiesBehindALinkKept()
{
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/fonts"_s;
    const QString elsewhere = cache.filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    // Only the parent is made, because creating the link fails if something already stands at
    // `folder`.
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    // The name is one that the test above expects to be removed, so only the link can be the
    // reason it survives.
    const QString copy = elsewhere + u"/0123456789abcdef-6066628-1588888888000-0-v2.ttf"_s;
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(elsewhere, folder));
    RemoveOldBoldFaceCopies();
    QVERIFY(QFileInfo::exists(copy));
    QVERIFY(QFileInfo(folder).isSymLink());
    // And no folder at all is no trouble: nothing is made.
    QVERIFY(QFile::remove(folder));
    // `QFile::remove` took away the link and not its target, so the path now names nothing.
    RemoveOldBoldFaceCopies();
    QVERIFY(!QFileInfo::exists(folder));
    qunsetenv("XDG_CACHE_HOME");
}

// The font database needs a GUI application, which this macro creates before running the tests.
QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"

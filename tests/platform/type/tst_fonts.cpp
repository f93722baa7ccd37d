#include "platform/type/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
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
};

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
    QCOMPARE(names.count(u"@ＭＳ 明朝"_s), 1);
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    QVERIFY(!japanese.isEmpty());
    for (const QString &family : japanese) {
        QVERIFY2(names.contains(family), qPrintable(family));
        QVERIFY2(names.contains(u'@' + family), qPrintable(family));
    }
    QVERIFY(names.contains(u"DejaVu Sans"_s));
    QVERIFY(!names.contains(u"@DejaVu Sans"_s)); // no vertical use for a face without kana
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
    QCOMPARE(font.family(), u"IPAPGothic"_s);
    QCOMPARE(font.pointSizeF(), 9.75);
    QCOMPARE(QFontInfo(font).family(), u"IPAPGothic"_s);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"

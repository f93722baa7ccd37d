// Texts handed out as slices of shared blocks: each reads as the text written, is terminated,
// outlives the arena, and changing one never changes another.
#include "data/textarena.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Put(TextArena &arena, const QString &text)
{
    char16_t *out = arena.reserve(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    return arena.take(text.size());
}

using Change = std::function<void(QString &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TextArenaTest : public QObject
{
    Q_OBJECT
private slots:
    void slicesReadBack();
    void slicesShareABlock();
    void emptyTextIsNull();
    void slicesOutliveTheArena();
    void changingOneLeavesTheOthers_data();
    void changingOneLeavesTheOthers();
    void lastSliceOfABlockChangesAlone();
    void tail_data();
    void tail();
    void tailOfALiteral();
    void partsTakenAtOnce();
    void blocksAreHeldByTheirSlicesAlone();
};

void TextArenaTest::slicesReadBack()
{
    // Enough texts, and one larger than any block, to fill several blocks.
    std::vector<QString> written;
    for (int i = 0; i < 5000; ++i)
        written.push_back(QString(1 + i % 37, QChar(u'あ' + i % 80)) + QString::number(i));
    written.push_back(QString(200000, u'髙'));
    written.push_back(u"後"_s);
    TextArena arena;
    std::vector<QString> slices;
    for (const QString &text : written)
        slices.push_back(Put(arena, text));
    for (std::size_t i = 0; i < written.size(); ++i) {
        QCOMPARE(slices[i], written[i]);
        QCOMPARE(slices[i].size(), written[i].size());
        QCOMPARE(slices[i].utf16()[slices[i].size()], u'\0');
    }
}

void TextArenaTest::slicesShareABlock()
{
    TextArena arena;
    const QString a = Put(arena, u"山田"_s);
    const QString b = Put(arena, u"太郎"_s);
    // The second follows the first and its NUL in the same buffer.
    QCOMPARE(b.constData(), a.constData() + a.size() + 1);
    QVERIFY(a.isDetached() == false);
}

void TextArenaTest::emptyTextIsNull()
{
    TextArena arena;
    arena.reserve(0);
    QVERIFY(arena.take(0).isNull());
    const QString after = Put(arena, u"x"_s);
    QCOMPARE(after, u"x"_s);
}

void TextArenaTest::slicesOutliveTheArena()
{
    std::vector<QString> slices;
    {
        auto arena = std::make_unique<TextArena>();
        for (int i = 0; i < 3000; ++i)
            slices.push_back(Put(*arena, u"住所%1"_s.arg(i)));
    }
    for (int i = 0; i < 3000; ++i)
        QCOMPARE(slices[std::size_t(i)], u"住所%1"_s.arg(i));
    // Dropping all but one frees nothing the last one reads.
    const QString last = slices.back();
    slices.clear();
    QCOMPARE(last, u"住所2999"_s);
    QCOMPARE(last.utf16()[last.size()], u'\0');
}

void TextArenaTest::changingOneLeavesTheOthers_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("append") << Change([](QString &s) { s.append(u"様"_s); }) << u"中村様"_s;
    QTest::newRow("prepend") << Change([](QString &s) { s.prepend(u'〒'); }) << u"〒中村"_s;
    QTest::newRow("replace") << Change([](QString &s) { s.replace(u'中', u'木'); }) << u"木村"_s;
    QTest::newRow("write through data()")
        << Change([](QString &s) { s.data()[0] = u'西'; }) << u"西村"_s;
    QTest::newRow("operator[]") << Change([](QString &s) { s[1] = u'田'; }) << u"中田"_s;
    QTest::newRow("assign") << Change([](QString &s) { s = u"別の名前"_s; }) << u"別の名前"_s;
    QTest::newRow("grow") << Change([](QString &s) { s.resize(5, u'＊'); }) << u"中村＊＊＊"_s;
    QTest::newRow("remove") << Change([](QString &s) { s.remove(0, 1); }) << u"村"_s;
    QTest::newRow("clear") << Change([](QString &s) { s.clear(); }) << QString();
}

void TextArenaTest::changingOneLeavesTheOthers()
{
    QFETCH(Change, change);
    QFETCH(QString, expected);
    TextArena arena;
    const QString before = Put(arena, u"山田"_s);
    QString middle = Put(arena, u"中村"_s);
    const QString after = Put(arena, u"佐藤"_s);
    change(middle);
    QCOMPARE(middle, expected);
    QCOMPARE(before, u"山田"_s);
    QCOMPARE(after, u"佐藤"_s);
    QCOMPARE(before.utf16()[2], u'\0');
    QCOMPARE(after.utf16()[2], u'\0');
    // Text put in later is not written over the changed one, nor the reverse.
    const QString later = Put(arena, u"鈴木"_s);
    QCOMPARE(middle, expected);
    QCOMPARE(later, u"鈴木"_s);
}

void TextArenaTest::lastSliceOfABlockChangesAlone()
{
    // With the arena and the other slices gone, the last one owns the block and may be changed
    // in place; a copy made before still reads the old text.
    QString kept;
    QString other;
    {
        TextArena arena;
        kept = Put(arena, u"一"_s);
        other = Put(arena, u"二"_s);
    }
    const QString copy = kept;
    other = QString();
    kept.append(u"三四五"_s);
    kept.data()[0] = u'六';
    QCOMPARE(kept, u"六三四五"_s);
    QCOMPARE(copy, u"一"_s);
}

void TextArenaTest::tail_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after the number") << 4 << u"山田 太郎"_s;
    QTest::newRow("whole") << 0 << u"  7 山田 太郎"_s;
    QTest::newRow("last unit") << 8 << u"郎"_s;
    QTest::newRow("nothing left") << 9 << QString();
    QTest::newRow("past the end") << 20 << QString();
}

void TextArenaTest::tail()
{
    QFETCH(int, from);
    QFETCH(QString, expected);
    TextArena arena;
    QString label = Put(arena, u"  7 山田 太郎"_s);
    QString tail = TextArena::Tail(label, from);
    QCOMPARE(tail, expected);
    QCOMPARE(tail.isNull(), expected.isNull());
    if (tail.isEmpty())
        return;
    // Shared, not copied, and terminated where the label is.
    QCOMPARE(tail.constData(), label.constData() + from);
    QCOMPARE(tail.utf16()[tail.size()], u'\0');
    // Changing either leaves the other.
    tail[0] = u'＃';
    QCOMPARE(label, u"  7 山田 太郎"_s);
    label = QString();
    QCOMPARE(tail, u'＃' + expected.sliced(1));
}

void TextArenaTest::tailOfALiteral()
{
    // A literal's text has no buffer to share: the tail is a copy.
    const QString literal = u"123 名前"_s;
    QCOMPARE(TextArena::Tail(literal, 4), u"名前"_s);
    QCOMPARE(TextArena::Tail(QString(), 0), QString());
}

void TextArenaTest::partsTakenAtOnce()
{
    std::vector<QString> slices(4, u"old"_s);
    QString name;
    {
        TextArena arena;
        // Two texts, an empty one, and the end of the second, written one after another.
        const QString written = u"山田\0  7 鈴木 次郎"_s;
        char16_t *out = arena.reserve(written.size());
        std::copy(written.utf16(), written.utf16() + written.size(), out);
        const TextArena::Part parts[] = {{&slices[0], 0, 2},
                                         {&slices[1], 3, written.size() - 3},
                                         {&slices[2], written.size() + 1, 0},
                                         {&slices[3], 7, written.size() - 7}};
        arena.take(parts, 4, written.size() + 1);
        QCOMPARE(slices[0], u"山田"_s);
        QCOMPARE(slices[1], u"  7 鈴木 次郎"_s);
        QVERIFY(slices[2].isNull());
        QCOMPARE(slices[3], u"鈴木 次郎"_s);
        QCOMPARE(slices[3].constData(), slices[1].constData() + 4);
        QCOMPARE(slices[0].utf16()[2], u'\0');
        QCOMPARE(slices[1].utf16()[slices[1].size()], u'\0');
        // Each slice holds a reference of its own, besides the arena's and those it counted
        // ahead for slices still to come: at least four; exactly four once it is gone.
        QVERIFY(slices[0].data_ptr().d_ptr()->ref_.loadRelaxed() >= 4);
        // The next text follows the room taken.
        name = Put(arena, u"花子"_s);
        QCOMPARE(name.constData(), slices[1].constData() + slices[1].size() + 1);
    }
    // With the arena gone, the slices still hold the block, and letting one go leaves the
    // others whole.
    QCOMPARE(slices[0].data_ptr().d_ptr()->ref_.loadRelaxed(), 4);
    slices[1] = QString();
    slices[0] = QString();
    QCOMPARE(slices[3], u"鈴木 次郎"_s);
    QCOMPARE(name, u"花子"_s);
    QCOMPARE(slices[3].data_ptr().d_ptr()->ref_.loadRelaxed(), 2);
    slices[3][0] = u'＃';
    QCOMPARE(name, u"花子"_s);
}

void TextArenaTest::blocksAreHeldByTheirSlicesAlone()
{
    // Thousands of slices over several blocks, some taken after the arena was moved: once the
    // arenas are gone, each block's count is the number of its slices, no more and no less.
    std::vector<QString> slices;
    {
        TextArena arena;
        for (int i = 0; i < 3000; ++i)
            slices.push_back(Put(arena, u"住所%1"_s.arg(i)));
        TextArena moved(std::move(arena));
        for (int i = 0; i < 2000; ++i)
            slices.push_back(Put(moved, u"名前%1"_s.arg(i)));
        TextArena assigned;
        Put(assigned, u"x"_s);
        assigned = std::move(moved);
        QString parts[2];
        const TextArena::Part both[] = {{&parts[0], 0, 1}, {&parts[1], 2, 1}};
        std::copy_n(u"a\0b", 3, assigned.reserve(3));
        assigned.take(both, 2, 4);
        slices.push_back(parts[0]);
        slices.push_back(parts[1]);
    }
    std::map<const void *, int> held;
    for (QString &slice : slices)
        ++held[slice.data_ptr().d_ptr()];
    QCOMPARE(held.count(nullptr), std::size_t(0));
    QVERIFY(held.size() > 2);
    for (QString &slice : slices)
        QCOMPARE(slice.data_ptr().d_ptr()->ref_.loadRelaxed(), held[slice.data_ptr().d_ptr()]);
    QCOMPARE(slices[2999], u"住所2999"_s);
    QCOMPARE(slices[4999], u"名前1999"_s);
    QCOMPARE(slices[5000] + slices[5001], u"ab"_s);
}

QTEST_GUILESS_MAIN(TextArenaTest)
#include "tst_textarena.moc"

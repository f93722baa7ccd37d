// A message box breaks Japanese prose wherever the line is full; a path that a message sets on
// a line of its own is never broken: the box grows to hold it.
#include "platform/dialogs.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void pathLineIsKeptWhole_data();
    void pathLineIsKeptWhole();
    void promptWithoutPathIsShownAsItIs();
};

void TestMessageBox::pathLineIsKeptWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("short") << u"/home/a/PDF"_s;
    QTest::newRow("longer than the box would be")
        << u"/home/someone-with-a-rather-long-user-name/Documents/Emblaro/PDF"_s;
    QTest::newRow("with characters to escape") << u"/home/a<b>&c/PDF"_s;
    QTest::newRow("Japanese folders") << u"/home/山田太郎/ドキュメント/年賀状の宛名/PDF"_s;
}

void TestMessageBox::pathLineIsKeptWhole()
{
    QFETCH(QString, path);
    const QString prompt =
        u"プリンター「PDF」は、印刷するたびに PDF ファイルを次のフォルダーに作成します。\n"_s +
        path;
    const QString text = MessageBoxText(prompt);
    QVERIFY(text.contains(path.toHtmlEscaped()));
    QMessageBox box(QMessageBox::Information, u"Emblaro"_s, text);
    box.setTextFormat(Qt::RichText);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
    QVERIFY(label);
    // The label is as wide as the path on one line, and the box shows all of the label.
    QVERIFY2(label->width() >= QFontMetrics(label->font()).horizontalAdvance(path),
             qPrintable(QString::number(label->width())));
    QVERIFY(label->geometry().right() < box.width());
}

void TestMessageBox::promptWithoutPathIsShownAsItIs()
{
    const QString prompt =
        u"「a<b>」を読み込めませんでした（ファイルが見つかりません）。\n別の行"_s;
    QCOMPARE(MessageBoxText(prompt), prompt);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"

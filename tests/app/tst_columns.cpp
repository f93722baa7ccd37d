// Books with a header row in the window: List1's labels, 列の割り当て as it is asked on opening
// and from the menu, what it shows as the choice changes, and the choice remembered per header.
#include "app/columndialog.h"
#include "app/form1.h"
#include "data/addressbook.h"
#include "data/addressfile.h"
#include "data/columnmemory.h"
#include "data/desktop/addressbookwindow.h"
#include "data/userconfig.h"
#include "formfixture.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

QString TableFixture(const QString &name)
{
    return QStringLiteral(EMBLARO_FIXTURES "/data/tables/") + name;
}

QStringList Rows(const ListBox &list)
{
    QStringList rows;
    for (int r = 0; r < list.ListCount(); ++r)
        rows << list.List(r);
    return rows;
}

void Choose(ColumnDialog &dialog, int cell, const QString &field)
{
    QComboBox *combo = dialog.Fields[cell];
    combo->setCurrentIndex(combo->findText(field));
}

QString PreviewCell(const ColumnDialog &dialog, int row, int column)
{
    const QTableWidgetItem *item = dialog.Preview->item(row, column);
    return item ? item->text() : QString();
}

// The preview's columns, as the dialog heads them.
enum PreviewColumn { Postal = 0, Address1 = 1, Name = 6, Honorific = 7, Joint = 8, Mark = 9 };

// Answers the next column dialog: each cell given its field, then OK (or キャンセル). Counts
// the dialogs shown.
void AnswerColumns(int &asked, QList<QPair<int, QString>> choices, bool ok = true)
{
    PlatformScript::QueueDialogAnswer([&asked, choices, ok](QDialog &shown) {
        ++asked;
        auto *dialog = qobject_cast<ColumnDialog *>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        for (const auto &[cell, field] : choices)
            Choose(*dialog, cell, field);
        return ok && dialog->OkButton->isEnabled() ? int(QDialog::Accepted)
                                                   : int(QDialog::Rejected);
    });
}

Module1::BookOpened Unchosen(const QString &fixture)
{
    Module1::BookOpened opened;
    const AddressBookRead book = ReadAddressBookFile(TableFixture(fixture));
    opened.table = book.table;
    opened.sample = book.sample;
    return opened;
}

} // namespace

class TestColumns : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void labelsAndMenuItem();
    void dialogFollowsTheChoice_data();
    void dialogFollowsTheChoice();
    void askedOnOpenThenRemembered();
    void unknownHeaderAndTwinColumnsAsk();
    void cancelKeepsFormerBook();
    void damagedChoiceAskedAgain();
    void menuItemReadsTheBookAnew();
    void unknownHeaderOpensTheDialog();
    void twoColumnsOfOneNameOpenTheDialog();
    void wheelLeavesChoicesAlone();
    void tabLeavesThePreview();

private:
    QTemporaryDir config_;
};

void TestColumns::init()
{
    QVERIFY(config_.isValid());
    QFile::remove(config_.filePath(u"emblaro.conf"_s));
    Module1::SetUserConfigPathForTest(config_.filePath(u"emblaro.conf"_s));
    PlatformScript::TakeMessages();
}

void TestColumns::cleanup()
{
    Module1::SetUserConfigPathForTest(QString());
}

void TestColumns::labelsAndMenuItem()
{
    FormFixture f;
    Form1 &form = f.form();
    QVERIFY(!form.mnuFileColumns->isEnabled());
    f.Open(TableFixture(u"postcardkit.csv"_s));
    QCOMPARE(Rows(*form.List1),
             (QStringList{u"  1 山田 太郎"_s, u"  2 鈴木 次郎（印刷しない）"_s}));
    // The book's reading columns, used for nothing, are named once, on the line: no box.
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    const QString line = form.statusBar()->currentMessage();
    QVERIFY2(line.contains(u"「氏名(姓)(フリガナ)」「氏名(名)(フリガナ)」は宛名に使わない列"_s),
             qPrintable(line));
    QVERIFY(form.mnuFileColumns->isEnabled());
    QCOMPARE(TableFieldsOf(*Module1::BookEntry(1)).JointNames.size(), std::size_t(2));

    // A seven-value book has no columns to choose: offered all the same, it says what they are.
    f.Open(AppFixture(u"book3.csv"_s));
    QCOMPARE(form.List1->ListCount(), 3);
    QVERIFY(form.mnuFileColumns->isEnabled());
    form.mnuFileColumns->trigger();
    QVERIFY2(form.statusBar()->currentMessage().contains(u"見出しの行がない"_s),
             qPrintable(form.statusBar()->currentMessage()));
    QCOMPARE(form.List1->ListCount(), 3);
}

void TestColumns::dialogFollowsTheChoice_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ok");
    QTest::newRow("name chosen") << 2 << u"氏名"_s << 0 << int(Name) << u"山田 太郎"_s << true;
    QTest::newRow("name as joint names")
        << 2 << u"連名"_s << 1 << int(Joint) << u"鈴木 次郎"_s << false;
    QTest::newRow("remark unused") << 3 << u"使わない"_s << 1 << int(Mark) << QString() << false;
    QTest::newRow("address unused")
        << 1 << u"使わない"_s << 0 << int(Address1) << QString() << false;
    QTest::newRow("postal code as address")
        << 0 << u"住所１"_s << 0 << int(Address1) << u"100-0001東京都千代田区1-1"_s << false;
}

void TestColumns::dialogFollowsTheChoice()
{
    QFETCH(int, cell);
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    const Module1::BookOpened opened = Unchosen(u"no_name_column.csv"_s);
    ColumnDialog dialog(nullptr, *opened.table, opened.sample);
    dialog.show();
    QCOMPARE(dialog.Fields.size(), 4);
    // As the names say: no name column yet, so OK waits.
    QCOMPARE(dialog.Fields[0]->currentText(), u"郵便番号"_s);
    QCOMPARE(dialog.Fields[2]->currentText(), u"使わない"_s);
    QCOMPARE(dialog.Fields[3]->currentText(), u"印刷しない印"_s);
    QCOMPARE(dialog.Preview->rowCount(), 2);
    QCOMPARE(PreviewCell(dialog, 1, Mark), u"印刷しない"_s);
    QCOMPARE(PreviewCell(dialog, 0, Name), QString());
    QVERIFY(!dialog.OkButton->isEnabled());
    QVERIFY(dialog.Missing->isVisible());
    QVERIFY(dialog.Missing->text().contains(u"氏名"_s));

    Choose(dialog, cell, field);
    QCOMPARE(PreviewCell(dialog, row, column), shown);
    QCOMPARE(dialog.OkButton->isEnabled(), ok);
    QCOMPARE(dialog.Missing->isVisible(), !ok);
}

void TestColumns::askedOnOpenThenRemembered()
{
    FormFixture f;
    Form1 &form = f.form();
    int asked = 0;
    AnswerColumns(asked, {{2, u"氏名"_s}});
    f.Open(TableFixture(u"no_name_column.csv"_s));
    QCOMPARE(asked, 1);
    QCOMPARE(Rows(*form.List1),
             (QStringList{u"  1 山田 太郎"_s, u"  2 鈴木 次郎（印刷しない）"_s}));
    // Entry 1 is on view, and so normalised as shown; entry 2 is as read.
    QCOMPARE(Module1::BookEntry(2)->Address1, u"大阪府大阪市北区2-2"_s);
    QVERIFY(form.mnuFileColumns->isEnabled());

    // Another book, then the same header again: read by the remembered choice, not asked.
    f.Open(AppFixture(u"book3.csv"_s));
    QCOMPARE(form.List1->ListCount(), 3);
    f.Open(TableFixture(u"no_name_column.csv"_s));
    QCOMPARE(asked, 1);
    QCOMPARE(form.List1->ListCount(), 2);
    QCOMPARE(Module1::BookEntry(2)->Name, u"鈴木 次郎"_s);
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
}

void TestColumns::unknownHeaderAndTwinColumnsAsk()
{
    // A header of names the table does not hold opens the dialog instead of reading seven
    // values; so do two columns of one name, one of which is then chosen for nothing.
    FormFixture f;
    Form1 &form = f.form();
    int asked = 0;
    AnswerColumns(asked, {{0, u"氏名"_s}, {1, u"住所１"_s}});
    f.Open(TableFixture(u"unknown_header.csv"_s));
    QCOMPARE(asked, 1);
    QCOMPARE(Rows(*form.List1), (QStringList{u"  1 森 二十一"_s, u"  2 山本 二十二"_s}));
    QCOMPARE(Module1::BookEntry(2)->Address1, u"大阪府大阪市北区2-2"_s);

    AnswerColumns(asked, {{3, u"使わない"_s}});
    f.Open(TableFixture(u"duplicate_column.csv"_s));
    QCOMPARE(asked, 2);
    QCOMPARE(Rows(*form.List1), (QStringList{u"  1 山田 太郎"_s, u"  2 鈴木 次郎"_s}));

    // Seven titles above an entry are a header too, not an entry of seven values.
    AnswerColumns(asked, {{0, u"郵便番号"_s}, {1, u"住所１"_s}, {6, u"氏名"_s}});
    f.Open(TableFixture(u"all_unknown.csv"_s));
    QCOMPARE(asked, 3);
    QCOMPARE(Rows(*form.List1), QStringList{u"  1 山田 太郎"_s});
    QCOMPARE(Module1::BookEntry(1)->PostalCode, u"100-0001"_s);
}

void TestColumns::cancelKeepsFormerBook()
{
    FormFixture f;
    Form1 &form = f.form();
    f.Open(AppFixture(u"book25.csv"_s));
    const QStringList before = Rows(*form.List1);
    int asked = 0;
    AnswerColumns(asked, {{2, u"氏名"_s}}, false);
    f.Open(TableFixture(u"no_name_column.csv"_s));
    QCOMPARE(asked, 1);
    QCOMPARE(Rows(*form.List1), before);
    QCOMPARE(Module1::BookCount(), 25);
    // Nothing was chosen, so nothing is remembered: the next open asks again.
    AnswerColumns(asked, {}, false);
    f.Open(TableFixture(u"no_name_column.csv"_s));
    QCOMPARE(asked, 2);
}

void TestColumns::damagedChoiceAskedAgain()
{
    // The window's fixture keeps a configuration file of its own: the damage goes into it.
    FormFixture f;
    const QStringList header{u"郵便番号"_s, u"住所"_s, u"お名前"_s, u"備考"_s};
    QString problem;
    QVERIFY(Module1::RememberColumns(
        header,
        {ColumnField::PostalCode, ColumnField::Address1, ColumnField::Name, ColumnField::Mark},
        problem));
    // One field too few, as a hand edit might leave it.
    {
        auto config = Module1::OpenUserConfig();
        for (const QString &key : config->allKeys())
            if (key.endsWith(u"/Fields"_s))
                config->setValue(key, QStringList{u"郵便番号"_s, u"住所１"_s, u"氏名"_s});
        QVERIFY(Module1::SaveUserConfig(*config, problem));
    }
    QVERIFY(!Module1::RememberedColumns(header, problem));
    QVERIFY(problem.contains(u"壊れている"_s));

    int asked = 0;
    AnswerColumns(asked, {{2, u"氏名"_s}});
    f.Open(TableFixture(u"no_name_column.csv"_s));
    const QStringList messages = PlatformScript::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"列の割り当てが壊れている"_s), qPrintable(messages[0]));
    QCOMPARE(asked, 1);
    QCOMPARE(f.form().List1->ListCount(), 2);
    // The new choice replaced the damaged one.
    QVERIFY(Module1::RememberedColumns(header, problem).has_value());
    QVERIFY(problem.isEmpty());
}

void TestColumns::menuItemReadsTheBookAnew()
{
    FormFixture f;
    Form1 &form = f.form();
    f.Open(TableFixture(u"postcardkit.csv"_s));
    QCOMPARE(form.List1->List(1), u"  2 鈴木 次郎（印刷しない）"_s);
    // 備考 is the last cell: no longer read as a mark.
    int asked = 0;
    AnswerColumns(asked, {{21, u"使わない"_s}});
    form.mnuFileColumns->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(form.List1->List(1), u"  2 鈴木 次郎"_s);
    QCOMPARE(form.CurrentRecord(), 1);
    // キャンセル leaves the book as it is.
    AnswerColumns(asked, {{0, u"使わない"_s}}, false);
    form.mnuFileColumns->trigger();
    QCOMPARE(asked, 2);
    QCOMPARE(Rows(*form.List1), (QStringList{u"  1 山田 太郎"_s, u"  2 鈴木 次郎"_s}));
    QCOMPARE(Module1::BookEntry(2)->PostalCode, u"530-0001"_s);
}

// Whether every column of the preview stands in it whole, with no sideways scrolling.
bool PreviewShowsEveryColumn(const ColumnDialog &dialog)
{
    return dialog.Preview->horizontalHeader()->length() <= dialog.Preview->viewport()->width() &&
           !dialog.Preview->horizontalScrollBar()->isVisible();
}

void TestColumns::unknownHeaderOpensTheDialog()
{
    FormFixture f;
    Form1 &form = f.form();
    int asked = 0;
    int cells = 0;
    int rows = 0;
    bool okAtFirst = true;
    bool wideAtFirst = false;
    bool wideWhenChosen = false;
    QString shownName;
    QString shownCompany;
    PlatformScript::QueueDialogAnswer([&](QDialog &shown) {
        ++asked;
        auto *dialog = qobject_cast<ColumnDialog *>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        QApplication::processEvents();
        cells = int(dialog->Fields.size());
        rows = dialog->Preview->rowCount();
        okAtFirst = dialog->OkButton->isEnabled();
        wideAtFirst = PreviewShowsEveryColumn(*dialog);
        const QStringList fields{u"氏名"_s,   u"住所１"_s, u"住所２（建物名）"_s,
                                 u"会社名"_s, u"部署名"_s, u"役職"_s,
                                 u"敬称"_s};
        for (int c = 0; c < fields.size(); ++c)
            Choose(*dialog, c, fields[c]);
        QApplication::processEvents();
        wideWhenChosen = PreviewShowsEveryColumn(*dialog);
        shownName = PreviewCell(*dialog, 2, Name);
        shownCompany = PreviewCell(*dialog, 2, 3);
        return dialog->OkButton->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    f.Open(AppFixture(u"unknown_wide.csv"_s));
    // Asked, not read as seven values: the first three entries on view as the choice reads them.
    QCOMPARE(asked, 1);
    QCOMPARE(cells, 8);
    QCOMPARE(rows, 3);
    QVERIFY(!okAtFirst);
    QVERIFY(wideAtFirst);
    QVERIFY(wideWhenChosen);
    QCOMPARE(shownName, u"いけだ さぶろう"_s);
    QCOMPARE(shownCompany, u"池田物産"_s);
    QCOMPARE(form.List1->ListCount(), 4);
    QCOMPARE(Module1::BookEntry(2)->Company, u"森下工業"_s);
    QCOMPARE(Module1::BookEntry(4)->Address1, u"北海道札幌市中央区北一条西"_s);
}

void TestColumns::twoColumnsOfOneNameOpenTheDialog()
{
    FormFixture f;
    Form1 &form = f.form();
    int asked = 0;
    QString secondChoice;
    QString firstShown;
    QString intro;
    bool sameRefused = false;
    PlatformScript::QueueDialogAnswer([&](QDialog &shown) {
        ++asked;
        auto *dialog = qobject_cast<ColumnDialog *>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        // The later 氏名 starts as read for nothing, the entries on view.
        secondChoice = dialog->Fields[3]->currentText();
        firstShown = PreviewCell(*dialog, 0, Name);
        intro = dialog->findChild<QLabel *>(u"Intro"_s)->text();
        // Both read as 氏名 again: which is meant cannot be told, and OK waits.
        Choose(*dialog, 3, u"氏名"_s);
        sameRefused =
            !dialog->OkButton->isEnabled() && dialog->Missing->text().contains(u"1列目と4列目"_s);
        Choose(*dialog, 3, u"連名"_s);
        return dialog->OkButton->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    f.Open(TableFixture(u"duplicate_column.csv"_s));
    QCOMPARE(asked, 1);
    QCOMPARE(secondChoice, u"使わない"_s);
    QCOMPARE(firstShown, u"山田 太郎"_s);
    QVERIFY2(intro.contains(u"「氏名」が2つあります（1列目と4列目）"_s), qPrintable(intro));
    QVERIFY(sameRefused);
    // Not refused: read by the choice, the later column as joint names.
    QVERIFY(PlatformScript::TakeMessages().isEmpty());
    QCOMPARE(form.List1->ListCount(), 2);
    const std::vector<JointName> &joints = TableFieldsOf(*Module1::BookEntry(1)).JointNames;
    QCOMPARE(joints.size(), std::size_t(1));
    QCOMPARE(joints[0].Family.isEmpty() ? joints[0].Given
                                        : joints[0].Family + u' ' + joints[0].Given,
             u"山田 花子"_s);
}

void TestColumns::wheelLeavesChoicesAlone()
{
    const Module1::BookOpened opened = Unchosen(u"postcardkit.csv"_s);
    ColumnDialog dialog(nullptr, *opened.table, opened.sample);
    dialog.resize(dialog.width(), 320);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QScrollArea *>();
    QVERIFY(list);
    QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    for (const bool focused : {false, true}) {
        QComboBox *combo = dialog.Fields[2];
        if (focused)
            combo->setFocus();
        bar->setValue(0);
        const int before = combo->currentIndex();
        const QPoint at = combo->rect().center();
        QWheelEvent down(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &down);
        QCOMPARE(combo->currentIndex(), before);
        QVERIFY2(bar->value() > 0, focused ? "focused" : "not focused");
    }
    QCOMPARE(dialog.Fields[2]->focusPolicy(), Qt::StrongFocus);
}

void TestColumns::tabLeavesThePreview()
{
    const Module1::BookOpened opened = Unchosen(u"no_name_column.csv"_s);
    ColumnDialog dialog(nullptr, *opened.table, opened.sample);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Preview->setFocus();
    dialog.Preview->setCurrentCell(0, 0);
    QCOMPARE(QApplication::focusWidget(), dialog.Preview);
    QTest::keyClick(dialog.Preview, Qt::Key_Tab);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY(focus != dialog.Preview && !dialog.Preview->isAncestorOf(focus));
    // And back in one step.
    QTest::keyClick(focus, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), dialog.Preview);
}

QTEST_MAIN(TestColumns)
#include "tst_columns.moc"

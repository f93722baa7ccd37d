// The record list's Click: raised once for every change of the selected row, however it was
// made, with ListIndex() already naming that row; and again for a click on the selected row.
#include "platform/listbox.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestListBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsArriveInOrder();
    void clickNamesTheRow_data();
    void clickNamesTheRow();
    void clickOnSelectedRowIsAClick();
    void programSelectionOfSameRowIsNoClick();
    void clearForgetsTheRow();

private:
    QPoint RowCentre(int row) const;
    ListBox *list_ = nullptr;
    QList<int> seen_; // ListIndex() as each Click saw it
};

void TestListBox::init()
{
    list_ = new ListBox;
    list_->resize(200, 300);
    for (int i = 1; i <= 20; ++i)
        list_->AddItem(u"row %1"_s.arg(i));
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_));
    seen_.clear();
    connect(list_, &ListBox::Click, this, [this] { seen_ << list_->ListIndex(); });
}

void TestListBox::cleanup()
{
    delete list_;
    list_ = nullptr;
}

QPoint TestListBox::RowCentre(int row) const
{
    return list_->visualRect(list_->model()->index(row, 0)).center();
}

void TestListBox::rowsArriveInOrder()
{
    QCOMPARE(list_->ListCount(), 20);
    QCOMPARE(list_->List(0), u"row 1"_s);
    QCOMPARE(list_->List(19), u"row 20"_s);
    QCOMPARE(list_->List(20), QString());
    QCOMPARE(list_->ListIndex(), -1);
    // Rows added while shown are taken in at the next read.
    list_->AddItem(u"row 21"_s);
    QCOMPARE(list_->ListCount(), 21);
    QCOMPARE(list_->List(20), u"row 21"_s);
}

void TestListBox::clickNamesTheRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << u"mouse"_s;
    QTest::newRow("keyboard") << u"keyboard"_s;
    QTest::newRow("program") << u"program"_s;
}

void TestListBox::clickNamesTheRow()
{
    QFETCH(QString, how);
    list_->SetListIndex(1);
    QCOMPARE(seen_, QList<int>{1});
    seen_.clear();
    if (how == u"mouse"_s)
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(2));
    else if (how == u"keyboard"_s)
        QTest::keyClick(list_, Qt::Key_Down);
    else
        list_->SetListIndex(2);
    QCOMPARE(seen_, QList<int>{2});
    QCOMPARE(list_->ListIndex(), 2);
}

void TestListBox::clickOnSelectedRowIsAClick()
{
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(3));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(3));
    QCOMPARE(seen_, (QList<int>{3, 3}));
}

void TestListBox::programSelectionOfSameRowIsNoClick()
{
    list_->SetListIndex(4);
    list_->SetListIndex(4);
    QCOMPARE(seen_, QList<int>{4});
}

void TestListBox::clearForgetsTheRow()
{
    list_->SetListIndex(0);
    list_->Clear();
    QCOMPARE(list_->ListCount(), 0);
    QCOMPARE(list_->ListIndex(), -1);
    list_->AddItem(u"new"_s);
    // Row 0 again, but of a new list: a change, so a Click.
    list_->SetListIndex(0);
    QCOMPARE(seen_, (QList<int>{0, 0}));
}

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"

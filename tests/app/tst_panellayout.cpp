// The settings panels as the window shows them: opaque, above the preview and the status line,
// the one opened last on top, captions that fit; and the font list's keys.
#include "app/dashpanel.h"
#include "app/envelopesizepanel.h"
#include "app/fontlist.h"
#include "app/form1.h"
#include "app/positionpanel.h"
#include "app/printerpanel.h"
#include "data/settings.h"
#include "formfixture.h"
#include "platform/listbox.h"
#include "platform/picturebox.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A panel's menu command, by the panel's name.
void OpenPanel(Form1 &form, const QString &name)
{
    if (name == u"Frame1"_s)
        form.mnuFilePrinterSet_Click();
    else if (name == u"Frame2"_s)
        form.mnuSelectFutoSize_Click();
    else if (name == u"Frame3"_s)
        form.mnuSelectFutoBar_Click();
    else if (name == u"Frame4"_s)
        form.mnuFilePrintHosei_Click();
}

// The window as the screen shows it, where the widget lies.
QImage WindowAt(Form1 &form, const QWidget *widget)
{
    const QRect place(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    return form.grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Alone(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Opens a book and the font list with the face of row `stored` stored.
void OpenFontList(FormFixture &fixture, int stored, ListBox *&list)
{
    QVERIFY(fixture.ShowAndWait());
    list = fixture.form().Fonts->List2;
    QVERIFY2(list->ListCount() >= 2, "needs two vertical faces installed");
    fixture.Open(AppFixture(u"book3.csv"_s));
    PrintSettings settings = Module1::GetSettings();
    settings.VerticalFont = list->List(stored);
    Module1::PutSettings(settings);
    fixture.form().mnuSelectFontName->trigger();
    QVERIFY(list->isVisible());
}

} // namespace

class TestPanelLayout : public QObject
{
    Q_OBJECT
private slots:
    void topPanelShowsItsOwnPixels_data();
    void topPanelShowsItsOwnPixels();
    void printerPanelLeavesTheEntryInView_data();
    void printerPanelLeavesTheEntryInView();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void fontListEnterTakesTheHighlightedFace();
    void fontListEscCloses();
};

void TestPanelLayout::topPanelShowsItsOwnPixels_data()
{
    QTest::addColumn<QStringList>("opened"); // in this order; the last is on top
    QTest::addColumn<QStringList>("below");  // what it must cover
    QTest::newRow("printer panel over the size panel")
        << QStringList{u"Frame2"_s, u"Frame1"_s} << QStringList{u"Frame2"_s};
    QTest::newRow("dash panel over the size panel")
        << QStringList{u"Frame2"_s, u"Frame3"_s} << QStringList{u"Frame2"_s};
    QTest::newRow("correction panel over the dash and size panels")
        << QStringList{u"Frame2"_s, u"Frame3"_s, u"Frame4"_s}
        << QStringList{u"Frame2"_s, u"Frame3"_s};
    QTest::newRow("size panel opened again comes to the top")
        << QStringList{u"Frame2"_s, u"Frame3"_s, u"Frame2"_s} << QStringList{u"Frame3"_s};
}

// The window's pixels where the top panel lies are the panel's own: nothing below shows through.
void TestPanelLayout::topPanelShowsItsOwnPixels()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, below);
    FormFixture fixture;
    QVERIFY(fixture.ShowAndWait());
    fixture.Open(AppFixture(u"book3.csv"_s));
    Form1 &form = fixture.form();
    QVERIFY(form.Picture1->isVisible());
    for (const QString &name : opened)
        OpenPanel(form, name);
    auto *top = form.Client->findChild<QWidget *>(opened.last());
    QVERIFY(top && top->isVisible());
    for (const QString &name : below) {
        const QWidget *under = form.Client->findChild<QWidget *>(name);
        QVERIFY(under && under->isVisible());
        QVERIFY2(top->geometry().intersects(under->geometry()), qPrintable(name));
    }
    QCOMPARE(WindowAt(form, top), Alone(top));
}

void TestPanelLayout::printerPanelLeavesTheEntryInView_data()
{
    QTest::addColumn<float>("size");
    QTest::newRow("長形４号") << 0.0f;
    QTest::newRow("長形３号") << 1.0f;
    QTest::newRow("角形４号") << 2.0f;
    QTest::newRow("角形２号") << 3.0f;
}

// Choosing a printer is done looking at the entry about to be printed: the panel lies beside
// the preview and the status line, not over them, whatever the envelope.
void TestPanelLayout::printerPanelLeavesTheEntryInView()
{
    QFETCH(float, size);
    FormFixture fixture;
    QVERIFY(fixture.ShowAndWait());
    fixture.Open(AppFixture(u"book25.csv"_s));
    Form1 &form = fixture.form();
    PrintSettings settings = Module1::GetSettings();
    settings.EnvelopeSize = size;
    Module1::PutSettings(settings);
    // The longest status line the book gives.
    form.List1->SetListIndex(24);
    form.RedrawPreview();
    QVERIFY(form.Picture1->isVisible());
    QVERIFY(!form.Label2->text().isEmpty());
    form.mnuFilePrinterSet_Click();
    QVERIFY(form.Frame1->isVisible());
    for (const QWidget *under :
         {static_cast<QWidget *>(form.Picture1), static_cast<QWidget *>(form.Label2)})
        QVERIFY2(!form.Frame1->geometry().intersects(under->geometry()),
                 qPrintable(under->objectName()));
}

void TestPanelLayout::captionsFitTheirControls_data()
{
    QTest::addColumn<QString>("panel");
    for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame4"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// With the fonts really used, every caption has the room it needs ("プリンタ名" all of it), no
// control grows into another, and all stay inside their panel.
void TestPanelLayout::captionsFitTheirControls()
{
    QFETCH(QString, panel);
    FormFixture fixture;
    QVERIFY(fixture.ShowAndWait());
    fixture.Open(AppFixture(u"book3.csv"_s));
    Form1 &form = fixture.form();
    OpenPanel(form, panel);
    auto *frame = form.Client->findChild<QGroupBox *>(panel);
    QVERIFY(frame && frame->isVisible());
    const QList<QWidget *> controls = frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    int captions = 0;
    for (const QWidget *control : controls) {
        const QString name = control->objectName().isEmpty()
                                 ? QString::fromLatin1(control->metaObject()->className())
                                 : control->objectName();
        QVERIFY2(frame->rect().contains(control->geometry()), qPrintable(name));
        for (const QWidget *other : controls) {
            if (other != control)
                QVERIFY2(!control->geometry().intersects(other->geometry()), qPrintable(name));
        }
        const auto *label = qobject_cast<const QLabel *>(control);
        if (label && label->wordWrap()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(label->text()));
            ++captions;
        } else if (label || qobject_cast<const QAbstractButton *>(control)) {
            const QSize needed = control->sizeHint();
            QVERIFY2(needed.width() <= control->width() && needed.height() <= control->height(),
                     qPrintable(u"%1 needs %2 x %3, has %4 x %5"_s.arg(name)
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(control->width())
                                    .arg(control->height())));
            ++captions;
        }
    }
    QVERIFY(captions >= 2);
    // The frame's own caption fits along its top edge.
    QVERIFY2(frame->fontMetrics().horizontalAdvance(frame->title()) < frame->width(),
             qPrintable(frame->title()));
    if (panel == u"Frame1"_s) {
        const QLabel *label1 = form.Frame1->Label1;
        QCOMPARE(label1->text(), u"プリンタ名"_s);
        QVERIFY(label1->fontMetrics().horizontalAdvance(label1->text()) <=
                label1->contentsRect().width());
    }
}

void TestPanelLayout::fontListEnterTakesTheHighlightedFace()
{
    FormFixture fixture;
    ListBox *list = nullptr;
    OpenFontList(fixture, 0, list);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(list->ListIndex(), 0);

    // The arrow moves the highlight and tries the face; Enter settles on it and closes.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->ListIndex(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Module1::GetSettings().VerticalFont, list->List(1));
    QVERIFY(!list->isVisible());
    QVERIFY(fixture.form().mnuSelectFontName->isEnabled());

    // The keypad's Enter does the same.
    fixture.form().mnuSelectFontName->trigger();
    QVERIFY(list->isVisible());
    QCOMPARE(list->ListIndex(), 1);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Module1::GetSettings().VerticalFont, list->List(0));
    QVERIFY(!list->isVisible());
}

void TestPanelLayout::fontListEscCloses()
{
    FormFixture fixture;
    ListBox *list = nullptr;
    OpenFontList(fixture, 1, list);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QApplication::focusWidget(), list); // the keys go to the list at once
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(fixture.form().mnuSelectFontName->isEnabled());
    QCOMPARE(Module1::GetSettings().VerticalFont, list->List(1));
    // It opens again from the menu as before.
    fixture.form().mnuSelectFontName->trigger();
    QVERIFY(list->isVisible());
}

QTEST_MAIN(TestPanelLayout)
#include "tst_panellayout.moc"

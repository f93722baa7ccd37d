// The window's part of the record of cards sent and received: the marks beside the entries,
// 受け取った and 喪中 toggled on the entry selected, the year in force, and the cards of a print
// counted once they count as sent.
#include "app/form1.h"
#include "app/sentchoice.h"
#include "app/sentmarks.h"
#include "data/addressbook.h"
#include "data/inparts.h"
#include "data/sentrecord.h"
#include "data/settings.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"
#include "platform/print/cups/job.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The years the menu offers around the one a card printed today is for: the last two, for
// the cards that came late, and the next.
constexpr int YearsBefore = 2;
constexpr int YearsAfter = 1;

// Asks for the record of the book opened as number `open` once the paint before it is done.
struct SentRecordOpenEvent : QEvent
{
    static constexpr QEvent::Type Type = QEvent::Type(QEvent::User + 1);
    explicit SentRecordOpenEvent(std::uint64_t n) : QEvent(Type), open(n) {}
    std::uint64_t open;
};

} // namespace

void Form1::CreateRecordMenu()
{
    cardYear_ = CardYear(QDate::currentDate());
    // In the file menu, a group of its own above 終了.
    mnuFile->insertSeparator(mnuFileBar1)->setObjectName(u"mnuFileBar4"_s);
    mnuRecord = new QMenu(u"送受記録(&K)"_s, mnuFile);
    mnuFile->insertMenu(mnuFileBar1, mnuRecord);
    mnuRecord->setObjectName(u"mnuRecord"_s);
    mnuRecord->menuAction()->setObjectName(u"mnuRecord"_s);
    mnuRecordReceived = mnuRecord->addAction(u"受け取った(&R)"_s);
    mnuRecordReceived->setObjectName(u"mnuRecordReceived"_s);
    mnuRecordMourning = mnuRecord->addAction(u"喪中(&M)"_s);
    mnuRecordMourning->setObjectName(u"mnuRecordMourning"_s);
    for (QAction *item : {mnuRecordReceived, mnuRecordMourning})
        item->setCheckable(true);
    mnuRecord->addSeparator()->setObjectName(u"mnuRecordBar"_s);
    mnuRecordYear = mnuRecord->addMenu(QString());
    mnuRecordYear->setObjectName(u"mnuRecordYear"_s);
    mnuRecordYear->menuAction()->setObjectName(u"mnuRecordYear"_s);
    auto *years = new QActionGroup(mnuRecordYear);
    for (int year = cardYear_ - YearsBefore; year <= cardYear_ + YearsAfter; ++year) {
        QAction *item = mnuRecordYear->addAction(CardYearText(year));
        item->setObjectName(u"mnuRecordYear%1"_s.arg(year));
        item->setCheckable(true);
        item->setData(year);
        years->addAction(item);
        connect(item, &QAction::triggered, this, [this, year] { SetCardYear(year); });
    }
    connect(mnuRecordReceived, &QAction::triggered, this, &Form1::mnuRecordReceived_Click);
    connect(mnuRecordMourning, &QAction::triggered, this, &Form1::mnuRecordMourning_Click);
    // The check marks follow the entry selected and the year each time the menu opens.
    connect(mnuRecord, &QMenu::aboutToShow, this, [this] {
        const QString marks = RecordMarks(currentRecord_);
        mnuRecordReceived->setChecked(marks.contains(u'受'));
        mnuRecordMourning->setChecked(marks.contains(u'喪'));
        for (QAction *item : mnuRecordYear->actions())
            item->setChecked(item->data().toInt() == cardYear_);
    });
    SetCardYear(cardYear_);
}

namespace {

// Ctrl+R and Ctrl+M in the record list toggle 受け取った and 喪中 of the entry selected. Keys
// of the list alone: no menu item answers a shortcut key.
class MarkKeys : public QObject
{
public:
    MarkKeys(QObject *parent, std::function<void(bool mourning)> toggle)
        : QObject(parent), toggle_(std::move(toggle))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::ControlModifier &&
                (key->key() == Qt::Key_R || key->key() == Qt::Key_M)) {
                toggle_(key->key() == Qt::Key_M);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> toggle_;
};

} // namespace

void Form1::CreateRecordControls()
{
    List1->setItemDelegate(new SentMarksDelegate(List1, [this](int n) { return RecordMarks(n); }));
    List1->installEventFilter(new MarkKeys(List1, [this](bool mourning) { ToggleMark(mourning); }));
}

void Form1::SetCardYear(int year)
{
    cardYear_ = year;
    mnuRecordYear->setTitle(u"年: %1(&Y)"_s.arg(CardYearText(year)));
    if (List1) // the menus are made before the list
        List1->viewport()->update();
}

QString Form1::RecordMarks(std::int32_t n) const
{
    if (!sentRecord_ || n < 1 || n > sentRecord_->EntryCount())
        return QString();
    const YearMarks marks = sentRecord_->MarksOf(n, cardYear_);
    QString shown;
    if (CardSentTo(marks))
        shown += u'送';
    if (marks.received)
        shown += u'受';
    if (marks.mourning)
        shown += u'喪';
    return shown;
}

QString Form1::OpenSentRecord()
{
    std::shared_ptr<SentRecord> former = std::move(sentRecord_);
    sentRecord_ = std::make_shared<SentRecord>(
        SentRecord::Open(Module1::AddressFilePath, Module1::AddressBook));
    DestroyElsewhere(std::move(former));
    List1->viewport()->update();
    return sentRecord_->Notice();
}

void Form1::DropSentRecord()
{
    // The former book's marks do not belong to the entries now listed, nor an open of its
    // record still to come.
    DestroyElsewhere(std::move(sentRecord_));
    List1->viewport()->update();
    sentRecordPending_ = false;
    ++sentRecordOpen_;
}

void Form1::OpenSentRecordLater()
{
    DropSentRecord();
    sentRecordPending_ = true;
    // Posted behind the preview's and the list's paint requests, which are as low; from there
    // the open waits one more turn of the event loop, once the paint has reached the screen.
    QCoreApplication::postEvent(this, new SentRecordOpenEvent(sentRecordOpen_),
                                Qt::LowEventPriority);
}

void Form1::customEvent(QEvent *event)
{
    if (event->type() != SentRecordOpenEvent::Type)
        return QMainWindow::customEvent(event);
    const std::uint64_t open = static_cast<SentRecordOpenEvent *>(event)->open;
    QTimer::singleShot(0, this, [this, open] {
        if (open == sentRecordOpen_)
            OpenPendingSentRecord();
    });
}

void Form1::OpenPendingSentRecord()
{
    if (!sentRecordPending_)
        return;
    sentRecordPending_ = false;
    const QString notice = OpenSentRecord();
    if (!notice.isEmpty())
        MsgBox(notice, vbExclamation);
}

void Form1::mnuRecordReceived_Click()
{
    ToggleMark(false);
}

void Form1::mnuRecordMourning_Click()
{
    ToggleMark(true);
}

void Form1::ToggleMark(bool mourning)
{
    OpenPendingSentRecord();
    if (!sentRecord_ || currentRecord_ < 1 || currentRecord_ > sentRecord_->EntryCount()) {
        statusBar()->showMessage(u"印を付ける宛先を一覧で選んで下さい。"_s);
        return;
    }
    const YearMarks marks = sentRecord_->MarksOf(currentRecord_, cardYear_);
    const bool on = !(mourning ? marks.mourning : marks.received);
    if (mourning)
        sentRecord_->SetMourning(currentRecord_, cardYear_, on);
    else
        sentRecord_->SetReceived(currentRecord_, cardYear_, on);
    QString problem;
    if (!sentRecord_->Save(problem)) {
        // The mark stays as it was on disk: the window shows what is kept.
        if (mourning)
            sentRecord_->SetMourning(currentRecord_, cardYear_, !on);
        else
            sentRecord_->SetReceived(currentRecord_, cardYear_, !on);
        MsgBox(problem, vbExclamation);
        return;
    }
    List1->viewport()->update();
    const QString what = mourning ? u"喪中"_s : u"受け取った"_s;
    statusBar()->showMessage(
        (on ? u"%1 番の宛先を%2の「%3」にしました。"_s : u"%1 番の宛先の%2の「%3」を外しました。"_s)
            .arg(currentRecord_)
            .arg(CardYearText(cardYear_), what));
}

void Form1::RecordPrinted(const RecordList &records, Module1::EnvelopeSide side,
                          const QString &where)
{
    OpenPendingSentRecord();
    if (!sentRecord_)
        return;
    const std::shared_ptr<SentRecord> record = sentRecord_;
    const int year = cardYear_;
    const float size = Module1::GetSettings().EnvelopeSize;
    const auto keep = [this, record, records, side, year, size] {
        QString told;
        if (!RecordSent(told, *record, records, year, side, size, QDate::currentDate()))
            MsgBox(told, vbExclamation);
        // The same book opened again while its job printed: read anew, with these cards.
        if (sentRecord_ != record && sentRecord_ && sentRecord_->FilePath() == record->FilePath())
            OpenSentRecord();
        List1->viewport()->update();
    };
    QString printer;
    int jobId = 0;
    if (!SplitCupsDocument(where, printer, jobId)) {
        keep(); // a PDF, written whole
        return;
    }
    new JobEndWatch(this, printer, jobId, [keep, where](JobEnd end) {
        if (end == JobEnd::Printed)
            keep();
        else
            MsgBox(
                NothingRecordedText(
                    end == JobEnd::Unknown
                        ? u"印刷システムが応答しないため、ジョブ %1 が終わりまで印刷されたか分からず、"_s
                              .arg(where)
                        : u"ジョブ %1 は終わりまで印刷されなかったため（どの宛先まで印刷できたかは分かりません）、"_s
                              .arg(where)),
                vbExclamation);
    });
}

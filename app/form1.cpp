#include "app/form1.h"

#include "app/appicon.h"
#include "app/batchdialog.h"
#include "app/batchrun.h"
#include "app/choicedialog.h"
#include "app/dashpanel.h"
#include "app/dialogparts.h"
#include "app/digitsdialog.h"
#include "app/envelopesizepanel.h"
#include "app/fontlist.h"
#include "app/honorificdialog.h"
#include "app/papercheck.h"
#include "app/positionpanel.h"
#include "app/postalcheckdialog.h"
#include "app/postalwarnings.h"
#include "app/postcardsenderdialog.h"
#include "app/printerpanel.h"
#include "app/sentchoice.h"
#include "data/addressbook.h"
#include "data/desktop/addressbookwindow.h"
#include "data/desktop/settingsload.h"
#include "data/recentbooks.h"
#include "data/settings.h"
#include "data/userconfig.h"
#include "envelope/addressee.h"
#include "envelope/batchprint.h"
#include "envelope/commands.h"
#include "envelope/correctionsheet.h"
#include "envelope/postcardsender.h"
#include "envelope/recordlist.h"
#include "platform/dialogs.h"
#include "platform/files/errors.h"
#include "platform/files/filename.h"
#include "platform/listbox.h"
#include "platform/menus.h"
#include "platform/picturebox.h"
#include "platform/print/cups/job.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/screen.h"
#include "platform/termination.h"
#include "platform/type/fonts.h"
#include "text/postalcheck.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::uintptr_t AboutItemId = 10;
// How long the start-up's later part waits for the window's first paint before it runs anyway.
constexpr int FirstPaintAtTheLatestMs = 300;

QString AboutLine()
{
    return u"Emblaro 縦書き封筒宛名印刷"_s;
}

// The window's own caption, then the name of the book listed.
QString WindowTitle(const QString &book)
{
    return book.isEmpty() ? u"Emblaro"_s : u"Emblaro - "_s + QFileInfo(book).fileName();
}

QString NoBookReason()
{
    return u"住所録が開かれていません。ﾌｧｲﾙ → 開く で住所録を開いて下さい。"_s;
}

// Two things told on one line, either of them possibly empty.
QString JoinTold(const QString &first, const QString &second)
{
    return first.isEmpty() || second.isEmpty() ? first + second : first + u"　"_s + second;
}

// Why entry n gets no customer barcode, as the batch tells it; empty when it gets one.
QString NoBarcodeTold(std::int32_t n, const QString &noBarcode)
{
    return noBarcode.isEmpty() ? QString() : Module1::NoBarcodeMessage({n, {noBarcode}});
}

void StopFollowingJobs(QStatusBar &statusLine)
{
    qDeleteAll(statusLine.findChildren<CupsJobWatch *>(Qt::FindDirectChildrenOnly));
}

// The status line follows the job CUPS took until it has ended, however long it takes (the
// next print takes the line over). `lead` stands before each state: a batch keeps its count.
void FollowJob(QStatusBar &statusLine, const QString &document, const QString &lead = {})
{
    QString printer;
    int jobId = 0;
    if (!SplitCupsDocument(document, printer, jobId))
        return;
    auto *watch = new CupsJobWatch(printer, jobId, &statusLine);
    QObject::connect(watch, &CupsJobWatch::Changed, &statusLine,
                     [&statusLine, watch, lead](const QString &text, bool finished) {
                         statusLine.showMessage(lead + text);
                         if (finished)
                             watch->deleteLater();
                     });
}

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(WindowTitle(QString()));
    setWindowIcon(EmblaroIcon());
    CreateMenus();
    CreateControls();
    // The window appears without waiting for the scheduler: the default printer is found
    // once it is on screen, and fills in the settings when it is known.
    printerLookup_ = new DefaultPrinterLookup(this);
    connect(printerLookup_, &DefaultPrinterLookup::Found, this, [this](const QString &printer) {
        Module1::FillDefaultPrinter(printer);
        TakePrinterCorrection();
        printerLookup_->deleteLater();
        printerLookup_ = nullptr;
    });
    Client->installEventFilter(this);
    // A window that is not painted soon (never shown, or kept off screen) starts them anyway.
    QTimer::singleShot(FirstPaintAtTheLatestMs, this, &Form1::AfterFirstPaint);
    // The client area laid out in twips, the size the window returns to when it is restored.
    resize(Screen.PixelsX(9255), Screen.PixelsY(6615) + menuBar()->sizeHint().height());
    Form_Load();
}

Form1::~Form1() = default;

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // Posted, so that it runs once the paint has reached the screen.
    if (watched == Client && event->type() == QEvent::Paint && !afterFirstPaintDone_)
        QTimer::singleShot(0, this, &Form1::AfterFirstPaint);
    return QMainWindow::eventFilter(watched, event);
}

void Form1::AfterFirstPaint()
{
    if (afterFirstPaintDone_)
        return;
    afterFirstPaintDone_ = true;
    Client->removeEventFilter(this);
    if (printerLookup_)
        printerLookup_->Start();
    Module1::PrepareFirstPrint();
    // The list is read once for the process; the first book opened or entry shown then finds
    // it read, or waits for the rest of the reading.
    try {
        postalListRead_ = std::async(std::launch::async, [] { ThePostalCheck(); });
    } catch (const std::system_error &) {
        // No thread to be had: the list is read when first needed, as it would be anyway.
    }
}

void Form1::CreateControls()
{
    Client = new QWidget(this);
    Client->setObjectName(u"Client"_s);
    setCentralWidget(Client);
    // Made now so that the first print does not shrink the client area under the user.
    statusBar()->setSizeGripEnabled(false);

    List1 = new ListBox(Client);
    List1->setObjectName(u"List1"_s);
    List1->setFont(WidgetFont(u"ＭＳ ゴシック"_s, 9.75));
    List1->Move(375, 4725, 1290, 1425);
    List1->hide();
    connect(List1, &ListBox::Click, this, &Form1::List1_Click);
    CreateRecordControls();

    // The list is hidden until a book is open; its place says how to open one, in the
    // colours of a list that holds nothing yet.
    ListHint = new QLabel(u"ﾌｧｲﾙ → 開く で住所録を開きます"_s, Client);
    ListHint->setObjectName(u"ListHint"_s);
    ListHint->setFont(List1->font());
    ListHint->setFrameStyle(List1->frameStyle());
    ListHint->setAutoFillBackground(true);
    ListHint->setBackgroundRole(QPalette::Base);
    ListHint->setForegroundRole(QPalette::PlaceholderText);
    ListHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ListHint->setMargin(Screen.PixelsY(120));
    ListHint->setWordWrap(true);
    ListHint->setGeometry(Screen.PixelRect(200, 3400, 4000, 5400));

    Label2 = new QLabel(Client);
    Label2->setObjectName(u"Label2"_s);
    Label2->setFont(WidgetFont(u"ＭＳ Ｐゴシック"_s, 11.25));
    Label2->setGeometry(Screen.PixelRect(4800, 450, 3825, 270));

    Picture1 = new PictureBox(Client);
    Picture1->setObjectName(u"Picture1"_s);
    Picture1->Move(375, 2700, 1815, 1665);
    Picture1->hide();
    // What did not fit of the entry on view, told under the preview as well as on the status
    // line at the window's foot.
    PreviewNote = NewProblemLabel(Client, u"PreviewNote"_s);
    PreviewNote->hide();

    // Made after the list and the preview so that an open panel lies above both; among the
    // panels the one opened last is raised to the top.
    Frame1 = new PrinterPanel(*this);
    Frame4 = new PositionPanel(*this);
    Frame2 = new EnvelopeSizePanel(*this);
    Frame3 = new DashPanel(*this);
    Fonts = new FontList(*this, *mnuSelectFontName);
}

void Form1::Form_Load()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    try {
        Module1::LoadSettings();
    } catch (const RuntimeError &error) {
        MsgBox(error.Description(), vbExclamation);
    }
    // Said on the line, once: the window works on with what could be read.
    const QString configProblem = Module1::CheckUserConfig();
    if (!configProblem.isEmpty())
        statusBar()->showMessage(configProblem);
    Module1::SetChosenHonorific(Module1::StoredHonorific());
    Module1::SetCurrentDigits(Module1::StoredDigits().value_or(Module1::DigitsMode::Kanji));
    PrintSettings settings = Module1::GetSettings();
    settings.CustomerBarcode = Module1::StoredCustomerBarcode();
    settings.AirMail = Module1::StoredAirMail();
    Module1::PutSettings(settings);
    mnuSelectAirMail->setChecked(*settings.AirMail);
    Module1::SetCurrentPostcardSender(Module1::ReadStoredPostcardSender());
    ShowSenderPrintWho();
    AppendMenuA(GetMenu(this), MF_RIGHTJUSTIFY | MF_DISABLED, AboutItemId, AboutLine());
    DrawMenuBar(this);
    Fonts->Fill();
}

void Form1::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        Module1::SaveSettings();
    } catch (const RuntimeError &error) {
        // At logout or shutdown nobody is left to press OK, and the box would keep the
        // program from ending.
        if (EndingBySignal())
            ReportOnStandardError(error.Description());
        else
            MsgBox(error.Description(), vbExclamation);
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The unload is never cancelled, whether it came from the menu or the close box.
    Form_Unload();
    event->accept();
}

bool Form1::BookShown() const
{
    return !List1->isHidden();
}

void Form1::RedrawPreview()
{
    // A selection handled while the preview lets events run draws its own entry; the preview
    // it interrupted then leaves the box to it.
    if (currentRecord_ < 1)
        return;
    QStringList unfit;
    QString noBarcode;
    Module1::PreviewFront(currentRecord_, *Picture1, &unfit, &noBarcode);
    TellUnfit(unfit, noBarcode);
}

void Form1::TellOnStatusLine(const QString &text)
{
    statusBar()->showMessage(text);
}

void Form1::TellUnfit(const QStringList &fields, const QString &noBarcode)
{
    const QString told =
        JoinTold(fields.isEmpty() ? QString()
                                  : Module1::UnfitMessage({currentRecord_, fields},
                                                          Module1::GetSettings().EnvelopeSize),
                 NoBarcodeTold(currentRecord_, noBarcode));
    ShowPreviewNote(told);
    if (!told.isEmpty())
        statusBar()->showMessage(told);
}

void Form1::ShowPreviewNote(const QString &text)
{
    // Right under the preview it is about, where the eye is, however large the window.
    PreviewNote->setText(text);
    const bool shown = !text.isEmpty() && Picture1->isVisible();
    if (shown) {
        const QRect box = Picture1->geometry();
        const int width = qMax(box.width(), Screen.PixelsX(3825));
        PreviewNote->setGeometry(box.left(), box.bottom() + 1 + Screen.PixelsY(60), width,
                                 PreviewNote->heightForWidth(width));
        PreviewNote->raise();
    }
    PreviewNote->setVisible(shown);
}

void Form1::TellPostalCode(const QString &before)
{
    // What the preview has just said stays, and the code's word comes after it; the last
    // entry's word goes.
    const QString line = statusBar()->currentMessage();
    const QString kept = line != before ? line : QString();
    const QString notice = TakePostalListNotice();
    const QString finding = PostalStatusText(currentRecord_);
    const QString told =
        notice.isEmpty() || finding.isEmpty() ? notice + finding : notice + u"　"_s + finding;
    if (!told.isEmpty())
        statusBar()->showMessage(kept.isEmpty() ? told : kept + u"　"_s + told);
    else if (kept.isEmpty() && !postalTold_.isEmpty() && line == postalTold_)
        statusBar()->clearMessage();
    // The list's notice is told once and stays until something else is told; an entry's word
    // goes with the entry.
    postalTold_ = finding.isEmpty() ? QString() : statusBar()->currentMessage();
}

void Form1::TellUnfitAfterPrint(const QStringList &fields, const QString &noBarcode)
{
    // After where the page went, which the line has just told.
    if (fields.isEmpty() && noBarcode.isEmpty())
        return;
    const QString told = statusBar()->currentMessage();
    const QString unfit =
        JoinTold(fields.isEmpty() ? QString()
                                  : Module1::UnfitMessage({currentRecord_, fields},
                                                          Module1::GetSettings().EnvelopeSize),
                 NoBarcodeTold(currentRecord_, noBarcode));
    statusBar()->showMessage(JoinTold(told, unfit));
    ShowPreviewNote(unfit);
}

void Form1::mnuFileOpen_Click()
{
    QString notice;
    Module1::BookOpened opened;
    bool loaded = Module1::OpenAddressBook(*List1, &notice, opened);
    if (opened.needsColumns)
        loaded = ChooseColumns(opened, Module1::AddressFilePath, &notice);
    else
        KeepOpened(loaded, opened, Module1::AddressFilePath);
    ShowOpenedBook(loaded, notice);
}

void Form1::OpenAddressBook(const QString &path)
{
    // A relative name is taken from the folder the program was started in, and kept whole so
    // the edit command finds the same file.
    QString notice;
    Module1::BookOpened opened;
    const QString whole = AbsoluteFileName(path);
    bool loaded = Module1::OpenAddressBookFile(*List1, whole, &notice, opened);
    if (opened.needsColumns)
        loaded = ChooseColumns(opened, whole, &notice);
    else
        KeepOpened(loaded, opened, whole);
    ShowOpenedBook(loaded, notice);
}

void Form1::ShowOpenedBook(bool loaded, const QString &notice)
{
    // A refused choice or an unreadable file has been told to the user already; accepted or
    // refused, the open ends on entry 1 of the book now listed. With no entry listed there is
    // nothing to show, and the window stays as it was.
    if (loaded)
        DropSentRecord();
    if (Module1::BookCount() < 1) {
        if (loaded) {
            // A book without entries: nothing is left to show or print.
            currentRecord_ = 0;
            Picture1->hide();
            PreviewNote->hide();
            Label2->clear();
        }
    } else {
        if (loaded)
            KeepBookForPostalCheck();
        currentRecord_ = 1;
        const QString before = statusBar()->currentMessage();
        RedrawPreview();
        TellPostalCode(before);
        List1->SetListIndex(0);
    }
    if (loaded) {
        setWindowTitle(WindowTitle(Module1::AddressFilePath));
        QString problem;
        // Not remembering it spoils nothing of the open itself: the line says so, no box.
        (void)Module1::RememberRecentBook(Module1::AddressFilePath, problem);
        if (!problem.isEmpty())
            statusBar()->showMessage(problem);
    }
    ListHint->setVisible(!BookShown());
    // The arrow keys move through the book at once, however the open was asked for.
    if (BookShown())
        List1->setFocus(Qt::OtherFocusReason);
    // The columns of the book read for nothing are named once, on the line.
    if (loaded && shownTable_ && !shownTable_->unusedColumns.isEmpty()) {
        const QString told = statusBar()->currentMessage();
        statusBar()->showMessage(told.isEmpty() ? shownTable_->unusedColumns
                                                : told + u"　"_s + shownTable_->unusedColumns);
    }
    // A book loaded with problems is told over the new book, not over the old one's preview.
    if (!notice.isEmpty())
        MsgBox(notice, vbExclamation);
    if (loaded)
        OpenSentRecordLater();
}

void Form1::FillRecentMenu()
{
    mnuFileRecent->clear();
    const QStringList books = Module1::RecentBooks();
    if (books.isEmpty()) {
        mnuFileRecent->addAction(u"（なし）"_s)->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < books.size(); ++i) {
        // The number is the access key; an ampersand of the path is shown as one.
        const QString path = books[i];
        QString shown = QDir::toNativeSeparators(path);
        shown.replace(u'&', u"&&"_s);
        QAction *item = mnuFileRecent->addAction(u"&%1 %2"_s.arg(i + 1).arg(shown));
        connect(item, &QAction::triggered, this, [this, path] { OpenRecentBook(path); });
    }
}

void Form1::OpenRecentBook(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QString problem;
        const bool forgotten = Module1::ForgetRecentBook(path, problem);
        // Taken off the list only when the list could be written without it.
        MsgBox(u"住所録「%1」が見つかりません。移動したか削除された可能性があります。\n"_s.arg(
                   QDir::toNativeSeparators(path)) +
                   (forgotten ? u"最近使った住所録から外しました。"_s : problem),
               vbExclamation);
        return;
    }
    OpenAddressBook(path);
}

void Form1::List1_Click()
{
    const int row = List1->ListIndex();
    if (row < 0)
        return;
    // A 32-bit row index: books of more than 32,767 entries stay usable to their end.
    currentRecord_ = std::int32_t(row) + 1;
    const QString before = statusBar()->currentMessage();
    RedrawPreview();
    TellPostalCode(before);
    Label2->setText(QString::number(currentRecord_) + u'/' + QString::number(List1->ListCount()) +
                    u"のデータを表示しています。"_s);
    // Long numbers must not be cut off by the label's width in twips.
    Label2->resize(qMax(Screen.PixelsX(3825), Label2->sizeHint().width()), Label2->height());
}

void Form1::mnuEditAddres_Click()
{
    Module1::EditAddressBook(this);
}

void Form1::mnuFileExit_Click()
{
    close();
}

void Form1::mnuFilePrinterSet_Click()
{
    Frame1->Open();
}

void Form1::mnuFilePrintHosei_Click()
{
    Frame1->hide();
    Frame4->Open();
}

void Form1::mnuSelectFutoSize_Click()
{
    if (!BookShown())
        return;
    Frame1->hide();
    Frame2->Open();
}

void Form1::mnuSelectFontName_Click()
{
    Fonts->OpenOrClose();
}

void Form1::mnuSelectHonorific_Click()
{
    HonorificDialog dialog(this, Module1::CurrentHonorific());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    Module1::SetCurrentHonorific(dialog.Chosen());
    // Kept at once, as the file keeps every setting beyond redo.dat; a file that cannot be
    // written is told, and the choice holds for this run all the same.
    QString problem;
    (void)Module1::StoreHonorific(dialog.Chosen(), problem);
    if (!problem.isEmpty())
        statusBar()->showMessage(problem);
    RedrawPreview();
}

void Form1::mnuSelectDigits_Click()
{
    DigitsDialog dialog(this, Module1::CurrentDigits());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    Module1::SetCurrentDigits(dialog.Chosen());
    QString problem;
    if (!Module1::StoreDigits(dialog.Chosen(), problem))
        MsgBox(problem, vbExclamation);
    RedrawPreview();
}

void Form1::mnuSelectBarcode_Click()
{
    PrintSettings settings = Module1::GetSettings();
    ChoiceDialog dialog(
        this, u"Barcode"_s, u"カスタマバーコード"_s,
        u"封筒とはがきの宛名の下（封筒の宛名の下が空かないときは宛名の左）に、郵便番号と住所から"
        u"作るカスタマバーコードを印刷するかを選んで下さい。バーコードを作れない宛先や置く余白の"
        u"ない宛先は、バーコードなしで印刷してお知らせします。"_s,
        {u"印刷しない"_s, u"印刷する"_s},
        {u"宛名だけを印刷します"_s, u"バーコードの下に、その内容も小さく印刷します"_s},
        settings.CustomerBarcode ? 1 : 0);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    settings.CustomerBarcode = dialog.ChosenIndex() == 1;
    Module1::PutSettings(settings);
    QString problem;
    if (!Module1::StoreCustomerBarcode(settings.CustomerBarcode, problem))
        MsgBox(problem, vbExclamation);
    RedrawPreview();
}

void Form1::mnuSelectAirMail_Click()
{
    PrintSettings settings = Module1::GetSettings();
    settings.AirMail = mnuSelectAirMail->isChecked();
    Module1::PutSettings(settings);
    // A file that cannot be written is told; the choice holds for this run all the same.
    QString problem;
    if (!Module1::StoreAirMail(*settings.AirMail, problem))
        MsgBox(problem, vbExclamation);
    RedrawPreview();
}

void Form1::mnuSelectSender_Click()
{
    std::optional<AddressRecord> selected;
    QString reason;
    if (!BookShown()) {
        reason = NoBookReason();
    } else if (const AddressRecord *entry = Module1::BookEntry(List1->ListIndex() + 1)) {
        selected = *entry;
    } else {
        reason =
            u"一覧で宛先が選ばれていません。宛先を選んでから、差出人の設定を開き直して下さい。"_s;
    }
    // The dialog keeps the sender and makes it current itself, so that a file that cannot be
    // written leaves it open with what was typed.
    PostcardSenderDialog dialog(this, Module1::CurrentPostcardSender(), std::move(selected),
                                reason);
    if (ExecDialog(dialog) == QDialog::Accepted)
        RedrawPreview();
    ShowSenderPrintWho();
}

void Form1::ShowSenderPrintWho()
{
    const AddressRecord *sender = Module1::EnvelopeBackSender();
    if (!sender) {
        mnuSenderPrintWho->setText(u"一覧で選んでいる宛先を差出人として印刷します"_s);
        return;
    }
    QString who = Module1::EntryCaption(*sender);
    who.replace(u'&', u"&&"_s);
    mnuSenderPrintWho->setText(u"差出人の設定の「%1」を印刷します"_s.arg(who));
}

void Form1::mnuSelectFutoBar_Click()
{
    if (!BookShown())
        return;
    Frame3->OpenOrClose();
}

template <typename Command> void Form1::PrintAndReport(Command command)
{
    const QString before = Printer.LastDocument();
    StopFollowingJobs(*statusBar());
    try {
        command();
    } catch (const RuntimeError &error) {
        // The line must not go on telling of an earlier document as if this one had gone.
        statusBar()->clearMessage();
        MsgBox(error.Description(), vbExclamation);
        return;
    }
    const QString after = Printer.LastDocument();
    if (after.isEmpty() || after == before)
        return;
    // A PDF is a new file somewhere in the home folder: say where, so it can be found, and
    // say when it stands in for paper because no scheduler answered.
    if (Printer.DeviceName() == PdfPrinterName) {
        statusBar()->showMessage((PdfForLackOfScheduler()
                                      ? u"印刷システムに接続できないため、PDF に保存しました: "_s
                                      : u"PDFを保存しました: "_s) +
                                 after);
    } else {
        statusBar()->showMessage(u"印刷を送りました: "_s + after);
        // A driver's sheet near the envelope's, laid out from its top: told until the job's
        // state is.
        if (!Printer.SheetMm.isEmpty())
            statusBar()->showMessage(u"印刷を送りました（プリンターの用紙 %1×%2 mm に、上の端に"
                                     u"そろえて）: "_s.arg(Printer.SheetMm.width(), 0, 'f', 1)
                                         .arg(Printer.SheetMm.height(), 0, 'f', 1) +
                                     after);
        FollowJob(*statusBar(), after);
    }
}

bool Form1::ReadyToPrint(Module1::EnvelopeSide side)
{
    QString reason;
    if (!BookShown())
        reason = NoBookReason();
    else if (currentRecord_ < 1)
        reason = u"住所録に宛先がありません。"_s;
    else if (side == Module1::EnvelopeSide::Sender && Module1::GetSettings().EnvelopeSize > 1)
        reason = Module1::SideProblem(side, Module1::GetSettings()); // no sender side
    if (reason.isEmpty())
        return true;
    StopFollowingJobs(*statusBar());
    statusBar()->showMessage(reason);
    return false;
}

bool Form1::PaperAcceptedFor(Module1::EnvelopeSide side)
{
    // The line stops telling of the last job before the question is put.
    StopFollowingJobs(*statusBar());
    TakePrinterFlap();
    const PrintSettings settings = Module1::GetSettings();
    return PaperAccepted(SidePage(side, settings.EnvelopeSize, settings.FlapClosed));
}

bool Form1::MarkedEntryAccepted()
{
    const AddressRecord *entry = Module1::BookEntry(currentRecord_);
    if (!entry || !TableFieldsOf(*entry).DoNotPrint)
        return true;
    StopFollowingJobs(*statusBar());
    QString who = Module1::EntryCaption(*entry);
    who = who.isEmpty() ? QString() : u"（%1）"_s.arg(who);
    if (MsgBox(u"%1 番の宛先%2には、住所録で印刷しない印（喪中など）が付いています。\n"
               u"それでも印刷しますか？"_s.arg(currentRecord_)
                   .arg(who),
               vbYesNo | vbQuestion) == vbYes)
        return true;
    statusBar()->showMessage(
        u"%1 番の宛先は印刷しない印があるため、印刷しませんでした。"_s.arg(currentRecord_));
    return false;
}

void Form1::mnuFilePrint_Click()
{
    if (!ReadyToPrint(Module1::EnvelopeSide::Addressee) || !MarkedEntryAccepted() ||
        !PaperAcceptedFor(Module1::EnvelopeSide::Addressee))
        return;
    QStringList unfit;
    QString noBarcode;
    const QString before = Printer.LastDocument();
    PrintAndReport([this, &unfit, &noBarcode] {
        Module1::mnuFilePrint_Click(*List1, currentRecord_, &unfit, &noBarcode);
    });
    if (const QString after = Printer.LastDocument(); !after.isEmpty() && after != before)
        RecordPrinted(RecordList{{{currentRecord_, currentRecord_}}, {}},
                      Module1::EnvelopeSide::Addressee, after);
    TellUnfitAfterPrint(unfit, noBarcode);
    // The code printed, if it looks wrong, is told again after where the page went, and so
    // is an envelope printed with no address or no name.
    QString finding = PostalStatusText(currentRecord_);
    if (const AddressRecord *entry = Module1::BookEntry(currentRecord_)) {
        QStringList lacks;
        if (LacksAddress(*entry))
            lacks << u"住所"_s;
        if (LacksName(*entry))
            lacks << u"氏名"_s;
        const QString lacking =
            lacks.isEmpty()
                ? QString()
                : u"%1 番の宛先には%2がありません。"_s.arg(currentRecord_).arg(lacks.join(u"と"_s));
        if (!lacking.isEmpty())
            finding = finding.isEmpty() ? lacking : finding + u"　"_s + lacking;
    }
    if (!finding.isEmpty()) {
        const QString told = statusBar()->currentMessage();
        statusBar()->showMessage(told.isEmpty() ? finding : told + u"　"_s + finding);
    }
}

void Form1::PrintCorrectionSheet()
{
    // Needs no book: the sheet prints the same for every entry.
    if (!Module1::HasCorrectionSheet(Module1::GetSettings().EnvelopeSize)) {
        StopFollowingJobs(*statusBar());
        statusBar()->showMessage(u"この封筒サイズの確認用紙はありません。"_s);
        return;
    }
    if (!PaperAcceptedFor(Module1::EnvelopeSide::Addressee))
        return;
    PrintAndReport([] { Module1::PrintCorrectionSheet(); });
}

void Form1::mnuSenderPrint_Click()
{
    if (!ReadyToPrint(Module1::EnvelopeSide::Sender) ||
        !PaperAcceptedFor(Module1::EnvelopeSide::Sender))
        return;
    QStringList unfit;
    PrintAndReport(
        [this, &unfit] { Module1::mnuSenderPrint_Click(*List1, currentRecord_, &unfit); });
    TellUnfitAfterPrint(unfit);
}

void Form1::mnuSenderPrintPreview_Click()
{
    // The command runs all the same (on the 角形 sizes it hides the preview box); the line
    // says why nothing more came of it.
    ReadyToPrint(Module1::EnvelopeSide::Sender);
    QStringList unfit;
    PrintAndReport([this, &unfit] {
        Module1::mnuSenderPrintPreview_Click(*List1, *Picture1, currentRecord_, &unfit);
    });
    TellUnfit(unfit);
}

void Form1::mnuFileBatchPrint_Click()
{
    // Like the other print commands: only once a book is open, and not while a batch runs.
    if (BatchRunning() || !ReadyToPrint(Module1::EnvelopeSide::Addressee))
        return;
    TakePrinterFlap();
    PrintSettings settings = Module1::GetSettings();
    OpenPendingSentRecord();
    RecordList unmarked = UnmarkedRecords(Module1::AddressBook);
    const std::int64_t marked = Module1::BookCount() - unmarked.Count();
    BatchDialog dialog(
        this, settings, Printer.DeviceName(), Module1::BookCount(), std::move(unmarked),
        sentRecord_ ? std::optional(ChoicesOfRecord(Module1::AddressBook, *sentRecord_, cardYear_))
                    : std::nullopt);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // 全件 leaves out the entries the book marks not to print; the line says how many.
    const QString markedOut = dialog.AllEntries->isChecked() && marked > 0
                                  ? u"　印刷しない印のある %1 件は除きました。"_s.arg(marked)
                                  : QString();
    RecordList records = dialog.Records();
    if (!records.Ok() || records.Count() < 1)
        return;
    // Entries with no address or no name are named, and printed or left out as the user says.
    if (dialog.Side() == Module1::EnvelopeSide::Addressee) {
        if (!SettleLackingEntries(records, Module1::AddressBook))
            return;
        if (records.Count() < 1) {
            StopFollowingJobs(*statusBar());
            statusBar()->showMessage(u"印刷する宛先がありません。何も印刷していません。"_s);
            return;
        }
    }
    // The codes the envelopes would carry, checked against the post office's list first.
    if (dialog.Side() == Module1::EnvelopeSide::Addressee) {
        QString why;
        std::optional<RecordList> confirmed = ConfirmPostalCodes(this, records, why);
        if (!confirmed) {
            StopFollowingJobs(*statusBar());
            statusBar()->showMessage(why);
            return;
        }
        records = std::move(*confirmed);
    }
    // The same question as before a single print, asked once for the whole batch.
    StopFollowingJobs(*statusBar());
    if (!PaperAccepted(SidePage(dialog.Side(), settings.EnvelopeSize, settings.FlapClosed)))
        return;
    // The question may have switched the printer's feed.
    settings.FlapClosed = Module1::GetSettings().FlapClosed;

    // The book, the printer and the settings stay as they are while the batch runs: no command
    // and no panel takes input until it ends (the window still repaints).
    menuBar()->setEnabled(false);
    Client->setEnabled(false);
    const BatchOutcome outcome = RunBatchInWindow(this, dialog.Side(), records, settings);
    Client->setEnabled(true);
    menuBar()->setEnabled(true);
    // The one on view is drawn again as the window had it.
    RedrawPreview();
    // Every entry that did not fit is listed, whatever became of the batch.
    if (!outcome.unfit.empty())
        MsgBox(Module1::UnfitSummary(outcome.unfit, Module1::GetSettings().EnvelopeSize),
               vbExclamation);
    if (outcome.printed && !outcome.noBarcode.empty())
        MsgBox(Module1::NoBarcodeSummary(outcome.noBarcode), vbExclamation);
    if (!outcome.error.isEmpty()) {
        MsgBox(outcome.error, vbExclamation);
        statusBar()->showMessage(u"一括印刷はできませんでした。"_s);
        return;
    }
    if (outcome.cancelled) {
        statusBar()->showMessage(u"一括印刷を取り消しました。何も印刷していません。"_s);
        return;
    }
    if (!outcome.printed)
        return;
    RecordPrinted(records, dialog.Side(), outcome.where);
    if (Printer.DeviceName() == PdfPrinterName) {
        statusBar()->showMessage(
            (PdfForLackOfScheduler()
                 ? u"印刷システムに接続できないため、%1 通を PDF に保存しました: %2"_s
                 : u"%1 通を PDF に保存しました: %2"_s)
                .arg(outcome.envelopes)
                .arg(outcome.where) +
            markedOut);
    } else {
        statusBar()->showMessage(
            u"%1 通の印刷を送りました: %2"_s.arg(outcome.envelopes).arg(outcome.where) + markedOut);
        FollowJob(*statusBar(), outcome.where, u"%1 通: "_s.arg(outcome.envelopes));
    }
}

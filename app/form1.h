#pragma once

// app: the main window, its panels and dialogs, start-up and exit, the command-line printer.
// It may use every folder below it.

#include "app/panelhost.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <future>
#include <memory>

namespace Module1 {
enum class EnvelopeSide;
struct BookOpened;
} // namespace Module1

class DashPanel;
class DefaultPrinterLookup;
class SentRecord;
struct RecordList;
class EnvelopeSizePanel;
class FontList;
class PositionPanel;
class PrinterPanel;
class PictureBox;
class ListBox;
class QAction;
class QLabel;
class QMenu;

// The program's one window: the menu bar, the record list, the status line, the preview box
// and the settings panels, all placed in twips on the central widget.
class Form1 : public QMainWindow, public PanelHost
{
    Q_OBJECT
public:
    // Builds the controls, then runs the Load steps (settings, about-line, font list).
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The number of the entry on view and printed; 0 while none is.
    std::int32_t CurrentRecord() const { return currentRecord_; }
    // Draws the current entry again after a setting changed; nothing while no entry is current.
    void RedrawPreview() override;
    void PrintCorrectionSheet() override;
    void TellOnStatusLine(const QString &text) override;
    QWidget *PanelParent() const override { return Client; }
    QWidget *PanelWindow() override { return this; }
    bool BookShown() const override;

    // Menu handlers, named after their menu items (mnuFileOpen and so on).
    void mnuFileOpen_Click();
    void mnuFilePrinterSet_Click();
    void mnuFilePrintHosei_Click();
    void mnuFilePrint_Click();
    void mnuSenderPrint_Click();
    void mnuSenderPrintPreview_Click();
    void mnuFileBatchPrint_Click();
    void mnuFileExit_Click();
    void mnuSelectFutoSize_Click();
    void mnuSelectFontName_Click();
    void mnuSelectFutoBar_Click();
    void mnuSelectHonorific_Click();
    void mnuSelectDigits_Click();
    void mnuSelectBarcode_Click();
    // エアメール表示: whether addresses abroad are marked for air mail, as the item is now
    // checked; kept in the user configuration file.
    void mnuSelectAirMail_Click();
    // 差出人の設定: the sender of postcards, typed or taken from the entry selected in the list.
    void mnuSelectSender_Click();
    void mnuEditAddres_Click();
    // 列の割り当て: the columns of the table book on view chosen again; the book is read anew.
    void mnuFileColumns_Click();
    void List1_Click();
    // The open command for a file named without the dialog (on the command line): the same
    // steps as mnuFileOpen_Click once the dialog has answered path.
    void OpenAddressBook(const QString &path);
    // An item of 最近使った住所録: opens the book, or, when it is gone, says so and takes it
    // off the list.
    void OpenRecentBook(const QString &path);

    QWidget *Client = nullptr; // the inside of the window, the origin of every twips place
    ListBox *List1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *ListHint = nullptr; // where the record list will be, until a book is open
    PictureBox *Picture1 = nullptr;
    QLabel *PreviewNote = nullptr; // under the preview: what of the entry did not fit
    PrinterPanel *Frame1 = nullptr;
    EnvelopeSizePanel *Frame2 = nullptr;
    DashPanel *Frame3 = nullptr;
    PositionPanel *Frame4 = nullptr;
    FontList *Fonts = nullptr; // holds List2

    QMenu *mnuFile = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileBar = nullptr;
    QAction *mnuFilePrinterSet = nullptr;
    QAction *mnuFilePrintHosei = nullptr;
    QAction *mnuFilePrint = nullptr;
    QMenu *mnuFileSenderPrint = nullptr;
    QAction *mnuSenderPrint = nullptr;
    QAction *mnuSenderPrintPreview = nullptr;
    QAction *mnuSenderPrintBar = nullptr;
    QAction *mnuSenderPrintWho = nullptr; // says whose address 差出人印刷 prints
    QAction *mnuFileBatchPrint = nullptr;
    QAction *mnuFileBar1 = nullptr;
    QAction *mnuFileExit = nullptr;
    QAction *mnuFileBar2 = nullptr;
    QAction *mnuFileBar3 = nullptr;
    QAction *mnuFileColumns = nullptr;
    QMenu *mnuSelect = nullptr;
    QAction *mnuSelectFutoSize = nullptr;
    QAction *mnuSelectFontName = nullptr;
    QAction *mnuSelectFutoBar = nullptr;
    QAction *mnuSelectBar = nullptr;
    QAction *mnuSelectHonorific = nullptr;
    QAction *mnuSelectDigits = nullptr;
    QAction *mnuSelectBarcode = nullptr;
    QAction *mnuSelectAirMail = nullptr;
    QAction *mnuSelectSender = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditAddres = nullptr;
    QMenu *mnuFileRecent = nullptr; // filled each time it opens

    // 送受記録 (form1record.cpp): what the record of the book on view says for the year in
    // force, 受け取った and 喪中 of the entry selected toggled (the menu, or Ctrl+R and Ctrl+M
    // in the list), and the year chosen.
    void mnuRecordReceived_Click();
    void mnuRecordMourning_Click();
    void SetCardYear(int year);
    int CardYearInForce() const { return cardYear_; }
    // 送, 受, 喪 of entry n for the year in force, in that order; empty for none.
    QString RecordMarks(std::int32_t n) const;
    QMenu *mnuRecord = nullptr;
    QAction *mnuRecordReceived = nullptr;
    QAction *mnuRecordMourning = nullptr;
    QMenu *mnuRecordYear = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void CreateMenus();
    void CreateControls();
    void Form_Load();
    void Form_Unload();
    // What the start-up does once the window is on screen, as its first paint shows none of
    // it: the default printer asked for, what the first print would make on its way made,
    // the post office's list read on a thread. Once.
    void AfterFirstPaint();
    // Runs one print command and tells the user where the page went, or why it did not.
    template <typename Command> void PrintAndReport(Command command);
    // Whether a single print of that side may go ahead: asks first when the current printer
    // cannot take the envelope's paper.
    bool PaperAcceptedFor(Module1::EnvelopeSide side);
    // Whether the entry on view may be printed on its own: asks first when the book marks it
    // not to print (喪中 and the like), as 一括印刷 of every entry leaves such entries out.
    bool MarkedEntryAccepted();
    // The end of an open: shows entry 1 of the book now listed, then what there is to tell
    // about the file.
    void ShowOpenedBook(bool loaded, const QString &notice);
    // Names on the status line the fields of the entry on view that did not fit.
    // With why the entry has no customer barcode, when one was asked for and it has none.
    void TellUnfit(const QStringList &fields, const QString &noBarcode = {});
    void TellUnfitAfterPrint(const QStringList &fields, const QString &noBarcode = {});
    // Tells on the status line what is wrong with the postal code of the entry now on view
    // (`before`: the line before its preview was drawn).
    void TellPostalCode(const QString &before);
    // The note under the preview box; hidden while it is empty or the box is.
    void ShowPreviewNote(const QString &text);
    // The open of a book whose columns are to be chosen: the dialog, then the book read by the
    // choice, which is remembered for its header. False when it is cancelled or the book is
    // still refused; the former book then stays.
    bool ChooseColumns(const Module1::BookOpened &opened, const QString &path, QString *notice);
    // After an open: which book with a header row is on view, for 列の割り当て.
    void KeepOpened(bool loaded, const Module1::BookOpened &opened, const QString &path);
    void FillRecentMenu();
    void ShowSenderPrintWho();
    // Whether a print command of that side has an entry to print. When not, the reason is put
    // in the status line: the command itself shows no message.
    bool ReadyToPrint(Module1::EnvelopeSide side);

    void CreateRecordMenu();
    void CreateRecordControls();
    // The record of the book just opened; what there is to tell of it.
    QString OpenSentRecord();
    // The record is opened once the preview of the book just opened has been painted: the
    // list's marks follow it. Anything that reads or marks the record first opens it at once.
    void DropSentRecord();
    void OpenSentRecordLater();
    void OpenPendingSentRecord();
    // The cards of `records` count as sent once they do: at once for a PDF, when its job
    // completed for a printer; a job that did not is told and records nothing.
    void RecordPrinted(const RecordList &records, Module1::EnvelopeSide side, const QString &where);
    void ToggleMark(bool mourning);

    std::int32_t currentRecord_ = 0;
    std::shared_ptr<SentRecord> sentRecord_;
    // Counts the books opened; a record open asked for an earlier book is dropped.
    std::uint64_t sentRecordOpen_ = 0;
    bool sentRecordPending_ = false;
    int cardYear_ = 0;
    // The table book on view (its header and first entries) and its file; null for a book of
    // seven values, or none.
    std::unique_ptr<Module1::BookOpened> shownTable_;
    QString shownTablePath_;
    bool unloaded_ = false;
    DefaultPrinterLookup *printerLookup_ = nullptr;
    bool afterFirstPaintDone_ = false;
    std::future<void> postalListRead_;
    QString postalTold_; // the status line while it tells of a postal code
};

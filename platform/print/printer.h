#pragma once

// platform/print: print output (the printer's documents, PDF files in a folder, the printers
// and, in cups/, the scheduler). Qt Gui and CUPS; it may use platform/type and platform/files.

#include "platform/files/pdfprinter.h"
#include "platform/print/printers.h"
#include "platform/type/textrender.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// The current printer. Its state is plain values, read when it draws: ScaleMode (1 twips,
// 6 millimetres), Orientation (1 portrait, 2 landscape), PaperSize (256 user-defined), Height and
// Width of the paper in whole twips (the long and the short side as the paper stands upright;
// Orientation 2 turns it so X runs along the long side), CurrentX and CurrentY (top-left corner of
// the next text, in ScaleMode units), FontName, FontSize (points) and FontBold.
//
// The first Print of a document begins it; NewPage ends the page drawn so far and begins the
// next (a page with nothing printed on it stays blank); EndDoc ends the last page and prints
// the document. EndDoc with no document begun prints nothing, and a NewPage just before it adds
// no blank page. Each page takes the page set-up as it stands when the page ends. The pages are
// written out as they end, into a temporary file, so a document of any length holds in memory
// only the pages not yet handed to the PDF writer's deflating thread (a few dozen); KillDoc throws
// the document away and nothing of it is printed or left behind. A printer that has gone, a stopped
// scheduler or a refused job make EndDoc raise RuntimeError with a Japanese description that gives
// the reason in our own words; the document is then discarded, never reported as printed. NewPage
// raises RuntimeError the same way (a page that cannot be made, a disk that is full) and discards
// the document.
// Where a document puts ink nearest each edge of the paper as it is fed upright: the distance
// from that edge in millimetres over all its pages, and the text printed there (empty for a
// line). An edge with no ink near it has an infinite distance.
struct InkNearEdge
{
    double mm = std::numeric_limits<double>::infinity();
    QString text;
};
struct DocumentInk
{
    QSizeF uprightMm; // the paper, short × long side
    InkNearEdge top, bottom, left, right;
};

class PrinterObject
{
public:
    PrinterObject();
    ~PrinterObject();
    PrinterObject(const PrinterObject &) = delete;
    PrinterObject &operator=(const PrinterObject &) = delete;

    int ScaleMode = 1;
    int Orientation = 1;
    int PaperSize = 9;
    int Height = 16838; // A4 as it stands upright
    int Width = 11906;
    float CurrentX = 0;
    float CurrentY = 0;
    QString FontName; // "ＭＳ 明朝" at first
    float FontSize = 10;
    bool FontBold = false;
    // The tray (a media-source keyword) a CUPS printer takes the documents from; empty for its
    // own choice. Reset when another printer is made current.
    QByteArray Tray;
    // The sheet a CUPS printer's driver prints on when it is near the page set up but not it
    // (short × long side, millimetres); empty for the page itself. Each page is then made that
    // size, what is drawn staying where it is from the paper's top and right edges (X and Y of
    // a turned page), and the job asks for that sheet. Reset when another printer is made
    // current.
    QSizeF SheetMm;
    // Asked at EndDoc, before a document goes to a CUPS printer, with what it inks nearest
    // each edge; false throws the document away, nothing printed and LastDocument empty.
    // Unset, every document goes.
    std::function<bool(const DocumentInk &)> BeforeSending;

    // Shaped with `dash` as the rule for the dashes of its columns.
    void Print(const QString &text, const DashRule &dash = {});
    // A run shaped before, placed as Print places a line: its cell's top-left corner at
    // CurrentX, CurrentY; CurrentY moves on by its thickness. A text printed on every page
    // is shaped once.
    void PrintShaped(ShapedRun run);
    // One line of text as a row of the sheet shown upright, on a page turned to be drawn on
    // (Orientation 2): its cell's top-left corner as shown at CurrentX (along the page) and
    // CurrentY (across it, from the edge that is the sheet's right), reading towards smaller
    // CurrentY. In a horizontal face; CurrentX moves on by the line's thickness.
    void PrintAcross(const QString &text);
    // A run shaped before in a horizontal face, placed as PrintAcross places a line.
    void PrintAcross(ShapedRun run);
    float TextWidth(const QString &text) const; // along the text's direction, ScaleMode units
    // A straight line from (X1, Y1) to (X2, Y2), in ScaleMode units, `widthMm` thick and cut
    // square at its ends, in `colour`; it leaves CurrentX and CurrentY where the line ends.
    void Line(float X1, float Y1, float X2, float Y2, double widthMm = 0.1,
              QRgb colour = qRgb(0, 0, 0));
    // Rectangles filled on a grid whose cells are `unit` ScaleMode units square, its corner at
    // (X, Y): a cell (x, y, w, h) spans x to x + w units along X and y to y + h along Y.
    void FillGrid(float X, float Y, double unit, std::vector<QRect> cells,
                  QRgb colour = qRgb(0, 0, 0));
    // What `draw` prints and draws on the page, kept for the rest of the document under `key`:
    // a later page that asks for the same key gets it again without `draw` being called, and
    // the document holds it once (a form the pages place, drawn over what they draw), so `key`
    // must name everything it is drawn from. The position and the font stay as they were.
    void PrintRepeated(const QByteArray &key, const std::function<void()> &draw);
    void NewPage();
    void EndDoc();
    void KillDoc();

    // The next document is written as exactly this PDF file, whatever the current printer is. It
    // gets the name only when it is complete and never replaces an existing file unless
    // `replace` is set; a name taken makes EndDoc raise RuntimeError. Applies to one document.
    void SetOutputFile(const QString &path, bool replace = false);
    // The pages of the document begun so far, the one being drawn included.
    int PagesInDocument() const;

    // The current printer's name: at start the system's default CUPS destination, or "PDF".
    QString DeviceName() const;
    // Makes `name` current as the system's default when no printer is current yet; false, and
    // nothing changed, when one is.
    bool AdoptDefaultPrinter(const QString &name);
    // Set Printer = item: makes an installed printer current (its page and font state reset).
    PrinterObject &operator=(const PrinterItem &item);

    int FontCount() const;
    QString Fonts(int index) const;
    struct FontInfo
    {
        int Charset = 0; // 128 when the current font covers Japanese
    };
    FontInfo Font() const;

    // Where the last document went: the PDF file's path for "PDF", "<printer>-<job id>" for CUPS.
    QString LastDocument() const;
    bool DocumentBegun() const;

    struct Page;
    struct Document;
    struct Repeated;

private:
    // The installed faces, asked once: the list does not change while the program runs.
    const QStringList &FaceNames() const;

    // Ends the page being drawn (a blank one when nothing was printed) into the document.
    void EndPage();

    std::unique_ptr<Page> page_;
    std::unique_ptr<Document> document_;
    std::map<QByteArray, std::unique_ptr<Repeated>> repeated_; // for the document being printed
    QString outputFile_;
    bool replaceOutput_ = false;
    mutable QString deviceName_;
    mutable QStringList faceNames_;
    QString lastDocument_;
};

extern PrinterObject Printer;

// Finds the system's default printer on a thread of its own, so that a window can appear at
// once whatever the scheduler is doing. The default counts as pending from the lookup's making;
// Start() asks (a window starts it once it is on screen, so that loading the scheduler's
// libraries does not hold up its first paint). When the answer comes it makes that printer
// current unless one already is (a print that could not wait asked for itself), and emits Found
// with the current printer's name on the thread the lookup lives in. Deleting the lookup stops
// it.
class DefaultPrinterLookup : public QObject
{
    Q_OBJECT
public:
    explicit DefaultPrinterLookup(QObject *parent = nullptr);
    ~DefaultPrinterLookup() override;

    // Starts asking; later calls do nothing.
    void Start();

signals:
    void Found(const QString &printer);

private:
    std::atomic<bool> stop_{false};
    bool started_ = false;
    std::thread thread_;
};

// True while a DefaultPrinterLookup is still asking: the default printer is not known yet.
bool DefaultPrinterPending();

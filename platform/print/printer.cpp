#include "platform/print/printer.h"

#include "platform/files/errors.h"
#include "platform/files/filename.h"
#include "platform/print/cups/submit.h"
#include "platform/print/page.h"
#include "platform/print/pdffolder.h"
#include "platform/print/pdfwriter.h"
#include "platform/print/printers.h"
#include "platform/type/fonts.h"
#include "platform/type/textrender.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DefaultFontName = u"ＭＳ 明朝"_s;
const QString DocumentTitle = u"Emblaro"_s;

constexpr double MmPerPoint = 25.4 / 72.0;

// Takes the ink of a page into the document's: each run's cell and each line's box, as
// distances from the edges of the paper fed upright. A turned page's X runs down from the
// paper's top and its Y leftwards from the paper's right edge.
void TakeInk(const PrintPage &layout, const std::vector<PrintedRun> &runs,
             const std::vector<PrintedRule> &rules, DocumentInk &ink)
{
    const QSizeF page = layout.sizeMm;
    ink.uprightMm = layout.turned ? page.transposed() : page;
    auto take = [&](const QRectF &box, const QString &text) {
        const double top = layout.turned ? box.left() : box.top();
        const double bottom =
            layout.turned ? page.width() - box.right() : page.height() - box.bottom();
        const double right = layout.turned ? box.top() : page.width() - box.right();
        const double left = layout.turned ? page.height() - box.bottom() : box.left();
        for (auto [edge, mm] : {std::pair{&ink.top, top}, std::pair{&ink.bottom, bottom},
                                std::pair{&ink.left, left}, std::pair{&ink.right, right}}) {
            if (mm < edge->mm) {
                edge->mm = mm;
                edge->text = text;
            }
        }
    };
    for (const PrintedRun &printed : runs) {
        if (printed.run.IsEmpty() || printed.run.Text().trimmed().isEmpty())
            continue;
        take(QRectF(printed.anchor, QSizeF(printed.run.Advance(), printed.run.Thickness())),
             printed.run.Text());
    }
    for (const PrintedRule &rule : rules) {
        const double half = rule.widthMm / 2;
        take(QRectF(rule.from, rule.to).normalized().adjusted(-half, -half, half, half), QString());
    }
}

} // namespace

// What PrintRepeated keeps: the texts and lines, and the document's forms of them, one for each
// size of page they were placed on.
struct PrinterObject::Repeated
{
    std::vector<PrintedRun> runs;
    std::vector<PrintedRule> rules;
    std::vector<std::pair<QSizeF, int>> forms;
};

struct PrinterObject::Page
{
    std::vector<PrintedRun> runs;
    std::vector<PrintedRule> rules;
    std::vector<PrintedBoxGrid> grids;
    std::vector<Repeated *> placed;
};

// The document being printed: its pages so far, streamed into a temporary file, and where it
// goes when it ends, fixed by the first page.
struct PrinterObject::Document
{
    DocumentInk ink;
    QString device;
    QString outputFile;
    bool replaceOutput = false;
    std::unique_ptr<StagedFile> file;
    std::unique_ptr<PdfDocumentWriter> stream;
};

PrinterObject Printer;

PrinterObject::PrinterObject() : FontName(DefaultFontName) {}

PrinterObject::~PrinterObject() = default;

void PrinterObject::Print(const QString &text, const DashRule &dash)
{
    const RunFont font{FontName, FontSize * MmPerPoint, FontBold};
    // Each line of the text starts a line of its own, at the left margin, as Print does.
    // (Nearly every text is one line: the search for a break comes first.)
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        PrintShaped(ShapeRun(text, font, dash));
        return;
    }
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    for (const QString &line : text.split(lineBreak))
        PrintShaped(ShapeRun(line, font, dash));
}

void PrinterObject::PrintShaped(ShapedRun run)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    const double unit = MillimetresPerUnit(ScaleMode);
    const qreal thickness = run.Thickness() > 0 ? run.Thickness() : run.EmSize();
    // An envelope's page holds a dozen runs or so: room for them at once, not grown to them.
    if (page_->runs.empty())
        page_->runs.reserve(16);
    page_->runs.push_back({std::move(run), QPointF(CurrentX * unit, CurrentY * unit)});
    CurrentX = 0;
    CurrentY += float(thickness / unit);
}

void PrinterObject::PrintAcross(const QString &text)
{
    PrintAcross(ShapeRun(text, RunFont{FontName, FontSize * MmPerPoint, FontBold}));
}

void PrinterObject::PrintAcross(ShapedRun run)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    const double unit = MillimetresPerUnit(ScaleMode);
    const qreal thickness = run.Thickness() > 0 ? run.Thickness() : run.EmSize();
    page_->runs.push_back({std::move(run), QPointF(CurrentX * unit, CurrentY * unit), true});
    CurrentX += float(thickness / unit);
}

void PrinterObject::Line(float X1, float Y1, float X2, float Y2, double widthMm, QRgb colour)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    const double unit = MillimetresPerUnit(ScaleMode);
    page_->rules.push_back(
        {QPointF(X1 * unit, Y1 * unit), QPointF(X2 * unit, Y2 * unit), widthMm, colour});
    CurrentX = X2;
    CurrentY = Y2;
}

void PrinterObject::FillGrid(float X, float Y, double unit, std::vector<QRect> cells, QRgb colour)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    const double mm = MillimetresPerUnit(ScaleMode);
    page_->grids.push_back({QPointF(X * mm, Y * mm), unit * mm, std::move(cells), colour});
}

void PrinterObject::PrintRepeated(const QByteArray &key, const std::function<void()> &draw)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    const auto [at, added] = repeated_.try_emplace(key);
    if (added)
        at->second = std::make_unique<Repeated>();
    Repeated &repeated = *at->second;
    if (added) {
        const int scaleMode = ScaleMode;
        const float x = CurrentX;
        const float y = CurrentY;
        const QString fontName = FontName;
        const float fontSize = FontSize;
        const bool fontBold = FontBold;
        std::unique_ptr<Page> page = std::move(page_);
        page_ = std::make_unique<Page>();
        try {
            draw();
        } catch (...) {
            page_ = std::move(page);
            repeated_.erase(at);
            throw;
        }
        repeated.runs = std::move(page_->runs);
        repeated.rules = std::move(page_->rules);
        page_ = std::move(page);
        ScaleMode = scaleMode;
        CurrentX = x;
        CurrentY = y;
        FontName = fontName;
        FontSize = fontSize;
        FontBold = fontBold;
    }
    if (std::find(page_->placed.begin(), page_->placed.end(), &repeated) == page_->placed.end())
        page_->placed.push_back(&repeated);
}

float PrinterObject::TextWidth(const QString &text) const
{
    return float(RunAdvance(text, RunFont{FontName, FontSize * MmPerPoint, FontBold}) /
                 MillimetresPerUnit(ScaleMode));
}

void PrinterObject::EndPage()
{
    const std::unique_ptr<Page> page = std::move(page_);
    // A failure anywhere discards the whole document: a part of it is never printed.
    std::unique_ptr<Document> document = std::move(document_);
    // An impossible page is refused before anything is made for it.
    PrintPage layout = PrintPageFor(Height, Width, Orientation);
    if (!SheetMm.isEmpty() && outputFile_.isEmpty() && DeviceName() != PdfPrinterName)
        layout.sizeMm = layout.turned ? SheetMm.transposed() : SheetMm;
    if (!document) {
        document = std::make_unique<Document>();
        document->outputFile = outputFile_;
        // A document for a file of its own needs no printer, and CUPS is not asked for one.
        document->device = outputFile_.isEmpty() ? DeviceName() : PdfPrinterName;
        document->replaceOutput = replaceOutput_;
        // A PDF is written where it is to stay, so that giving it its name is all that is
        // left at the end; a document for CUPS only passes through the temporary folder.
        if (!document->outputFile.isEmpty())
            document->file =
                std::make_unique<StagedFile>(FolderOfFileName(document->outputFile), false);
        else if (document->device == PdfPrinterName)
            document->file = std::make_unique<StagedFile>(PdfFolderPath());
        else
            document->file = std::make_unique<StagedFile>(QDir::tempPath(), false);
        document->stream =
            std::make_unique<PdfDocumentWriter>(document->file->Device(), DocumentTitle);
        // The forms of a document that failed went with it.
        for (auto &[key, repeated] : repeated_)
            repeated->forms.clear();
    }
    if (page) {
        for (Repeated *repeated : page->placed) {
            int form = 0;
            for (const auto &[size, made] : repeated->forms)
                form = size == layout.sizeMm ? made : form;
            if (form == 0) {
                form = document->stream->AddForm(layout, repeated->runs, repeated->rules);
                repeated->forms.emplace_back(layout.sizeMm, form);
            }
            document->stream->PlaceForm(form);
        }
    }
    static const Page blank;
    if (page)
        TakeInk(layout, page->runs, page->rules, document->ink);
    const Page &drawn = page ? *page : blank;
    document->stream->AddPage(layout, drawn.runs, drawn.rules, drawn.grids);
    // A disk that is full stops a long document at once, not after its last page.
    if (document->file->Failed())
        document->file->Complete(document->outputFile);
    document_ = std::move(document);
}

void PrinterObject::NewPage()
{
    EndPage();
}

void PrinterObject::EndDoc()
{
    if (!page_ && !document_)
        return;
    // The output file was for this document alone, whether it is printed or fails.
    struct ForgetOutput
    {
        PrinterObject &printer;
        ~ForgetOutput()
        {
            printer.outputFile_.clear();
            printer.replaceOutput_ = false;
        }
    } forget{*this};
    if (page_)
        EndPage();
    // The document ends here whatever happens next: a failed document is not printed later.
    const std::unique_ptr<Document> document = std::move(document_);
    repeated_.clear();
    document->stream->Finish();
    document->stream.reset();
    StagedFile &file = *document->file;
    if (!document->outputFile.isEmpty()) {
        file.Complete(document->outputFile);
        if (!file.Publish(document->outputFile, document->replaceOutput))
            throw RuntimeError(u"PDF ファイル「%1」は既にあります。上書きはしません。"_s.arg(
                ShownFileName(document->outputFile)));
        lastDocument_ = document->outputFile;
    } else if (document->device == PdfPrinterName) {
        const QDateTime now = QDateTime::currentDateTime();
        file.Complete(PdfFolderPath() + u"/Emblaro-"_s + now.toString(u"yyyyMMdd-HHmmss"_s) +
                      u".pdf"_s);
        lastDocument_ = PublishInPdfFolder(file, PdfFolderPath(), now);
    } else {
        if (BeforeSending && !BeforeSending(document->ink)) {
            lastDocument_.clear(); // nothing went anywhere: the temporary goes with the document
            return;
        }
        file.Complete(file.TemporaryPath());
        const QSizeF upright = !SheetMm.isEmpty() ? SheetMm
                                                  : QSizeF(PaperMillimetres(qMin(Width, Height)),
                                                           PaperMillimetres(qMax(Width, Height)));
        const int job =
            SubmitPdfToCups(document->device, file.Device(), upright, DocumentTitle, Tray);
        lastDocument_ = document->device + u'-' + QString::number(job);
    }
}

void PrinterObject::KillDoc()
{
    page_.reset();
    document_.reset();
    repeated_.clear();
    outputFile_.clear();
    replaceOutput_ = false;
}

void PrinterObject::SetOutputFile(const QString &path, bool replace)
{
    outputFile_ = path;
    replaceOutput_ = replace;
}

int PrinterObject::PagesInDocument() const
{
    return (document_ ? document_->stream->PageCount() : 0) + (page_ ? 1 : 0);
}

PrinterObject &PrinterObject::operator=(const PrinterItem &item)
{
    // The built-in printer is always there: CUPS need not be asked.
    bool installed = item.DeviceName == PdfPrinterName;
    if (!installed) {
        for (const PrinterItem &p : Printers.Items())
            installed = installed || p.DeviceName == item.DeviceName;
    }
    if (!installed)
        return *this;
    deviceName_ = item.DeviceName;
    ForgetPdfFallback(); // a printer chosen is no stand-in for a missing scheduler
    // A printer starts with its own page and font: the defaults, and no document begun.
    page_.reset();
    document_.reset();
    repeated_.clear();
    ScaleMode = 1;
    Orientation = 1;
    PaperSize = 9;
    Height = 16838;
    Width = 11906;
    CurrentX = 0;
    CurrentY = 0;
    FontName = DefaultFontName;
    FontSize = 10;
    FontBold = false;
    Tray.clear();
    SheetMm = QSizeF();
    return *this;
}

const QStringList &PrinterObject::FaceNames() const
{
    if (faceNames_.isEmpty())
        faceNames_ = InstalledFaceNames();
    return faceNames_;
}

int PrinterObject::FontCount() const
{
    return int(FaceNames().size());
}

QString PrinterObject::Fonts(int index) const
{
    const QStringList &names = FaceNames();
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

PrinterObject::FontInfo PrinterObject::Font() const
{
    return FontInfo{FaceCoversJapanese(FontName) ? 128 : 0};
}

QString PrinterObject::LastDocument() const
{
    return lastDocument_;
}

bool PrinterObject::DocumentBegun() const
{
    return page_ != nullptr || document_ != nullptr;
}

namespace {

std::atomic<int> lookupsRunning{0};

} // namespace

DefaultPrinterLookup::DefaultPrinterLookup(QObject *parent) : QObject(parent)
{
    ++lookupsRunning;
}

void DefaultPrinterLookup::Start()
{
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] {
        const DefaultPrinterAnswer answer = AskDefaultPrinter(stop_);
        --lookupsRunning;
        if (stop_.load())
            return;
        // Queued: the printer and the receivers live on the GUI thread.
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                // A printer made current meanwhile (a print that could not wait) stays.
                if (Printer.AdoptDefaultPrinter(answer.name.isEmpty() ? PdfPrinterName
                                                                      : answer.name))
                    TakeDefaultPrinterAnswer(answer);
                emit Found(Printer.DeviceName());
            },
            Qt::QueuedConnection);
    });
}

DefaultPrinterLookup::~DefaultPrinterLookup()
{
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    else
        --lookupsRunning; // never started: nothing is asking any more
}

bool DefaultPrinterPending()
{
    return lookupsRunning.load() > 0;
}

QString PrinterObject::DeviceName() const
{
    if (deviceName_.isEmpty())
        deviceName_ = DefaultPrinterName();
    return deviceName_;
}

bool PrinterObject::AdoptDefaultPrinter(const QString &name)
{
    if (!deviceName_.isEmpty())
        return false;
    deviceName_ = name;
    return true;
}

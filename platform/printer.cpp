/*
 * Gathers shaped text runs on one page and turns that page into a PDF when the document ends.
 * Print moves CurrentX and CurrentY, which are kept in ScaleMode units, while the runs are stored
 * in millimetres. EndDoc takes the page, renders it and either saves it in a folder or submits it
 * to CUPS. Assigning a listed printer drops a begun page and restores the defaults.
 */
#include "platform/printer.h"

#include "platform/cups_submit.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/print_page.h"
#include "platform/print_pdffolder.h"
#include "platform/printers.h"
#include "platform/textrender.h"

#include <QBuffer>
#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DefaultFontName = u"ＭＳ 明朝"_s;
const QString DocumentTitle = u"Emblaro"_s;

constexpr double MmPerPoint = 25.4 / 72.0;

} // namespace

struct PrinterObject::Page
{
    std::vector<PrintedRun> runs;
};

// The constructor reads DefaultFontName, so that string must stay defined above: globals of one
// file are initialised in order.
PrinterObject Printer;

PrinterObject::PrinterObject() : FontName(DefaultFontName) {}

// Defaulted here, where Page is complete, because page_ needs the full definition to delete it.
PrinterObject::~PrinterObject() = default;

void PrinterObject::Print(const QString &text)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    const double unit = MillimetresPerUnit(ScaleMode);
    const RunFont font{FontName, FontSize * MmPerPoint, FontBold};
    // Each line of the text starts a line of its own, at the left margin, as Print does.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    const QStringList lines = text.split(lineBreak);
    for (const QString &line : lines) {
        // The position is taken before CurrentX is cleared, so the first line starts at the
        // current position and later ones at 0.
        PrintedRun printed{ShapeRun(line, font), QPointF(CurrentX * unit, CurrentY * unit)};
        // A run without thickness moves down by the em instead: 10 points are 3.53 mm, or 200
        // twips in ScaleMode 1.
        const qreal thickness = printed.run.Thickness() > 0 ? printed.run.Thickness() : font.emSize;
        page_->runs.push_back(std::move(printed));
        CurrentX = 0;
        CurrentY += float(thickness / unit);
    }
}

float PrinterObject::TextWidth(const QString &text) const
{
    const ShapedRun run = ShapeRun(text, RunFont{FontName, FontSize * MmPerPoint, FontBold});
    return float(run.Advance() / MillimetresPerUnit(ScaleMode));
}

void PrinterObject::EndDoc()
{
    if (!page_)
        return;
    // The document ends here whatever happens next: a failed page is not printed later.
    const std::unique_ptr<Page> page = std::move(page_);
    const QPageLayout layout = PrintPageLayout(Height, Width, Orientation);
    const QByteArray pdf = RenderPdfPage(layout, page->runs, DocumentTitle);
    const QString device = DeviceName();
    if (device == PdfPrinterName) {
        lastDocument_ = SavePdfInFolder(pdf, PdfFolderPath(), QDateTime::currentDateTime());
    } else {
        const double mmPerTwip = MillimetresPerUnit(1);
        // The smaller side is the width whichever way the page lies: 16838 by 11906 twips still
        // gives 210 by 297 mm, and landscape is passed separately.
        const QSizeF upright(qMin(Width, Height) * mmPerTwip, qMax(Width, Height) * mmPerTwip);
        QBuffer data;
        data.setData(pdf);
        data.open(QIODevice::ReadOnly);
        const int job = SubmitPdfToCups(device, data, upright, Orientation == 2, DocumentTitle);
        lastDocument_ = device + u'-' + QString::number(job);
    }
}

PrinterObject &PrinterObject::operator=(const PrinterItem &item)
{
    bool installed = false;
    for (const PrinterItem &p : Printers.Items())
        installed = installed || p.DeviceName == item.DeviceName;
    // An unlisted name changes nothing: the current printer and a begun page both stay.
    if (!installed)
        return *this;
    deviceName_ = item.DeviceName;
    ForgetPdfFallback(); // a printer chosen is no stand-in for a missing scheduler
    // A printer starts with its own page and font: the defaults, and no document begun.
    page_.reset();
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
    return *this;
}

const QStringList &PrinterObject::FaceNames() const
{
    // An empty list is not kept as the answer; the next call asks again.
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
    return page_ != nullptr;
}

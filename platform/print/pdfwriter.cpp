#include "platform/print/pdfwriter.h"

#include "platform/files/errors.h"
#include "platform/print/pdf/cidfont.h"
#include "platform/print/pdf/fontprogram.h"
#include "platform/print/pdf/fontuse.h"
#include "platform/print/pdf/objectwriter.h"
#include "platform/print/pdf/pagedeflater.h"
#include "platform/print/pdf/sourceface.h"
#include "platform/print/pdf/syntax.h"
#include "platform/print/pdf/textcontent.h"
#include "platform/type/shapingfont.h"

#include <QTimeZone>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <limits>

using namespace Pdf;

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

// Objects every document has, numbered before the first page so that pages can point at them.
constexpr int CatalogObject = 1;
constexpr int PagesObject = 2;
constexpr int InfoObject = 3;
constexpr int ResourcesObject = 4;

// The colour of the lines from here on, when it is not the one they have.
// Sets the colour of the lines (RG) or of the fills (rg) when it changes.
void SetColour(std::string &content, QRgb &colour, QRgb wanted, const char *op = "RG\n")
{
    if (wanted == colour)
        return;
    colour = wanted;
    for (const int part : {qRed(colour), qGreen(colour), qBlue(colour)}) {
        AppendNumber(content, part / 255.0);
        content += ' ';
    }
    content += op;
}

// The lines of a page, cut square: a line ends where it was asked to, not half its width
// beyond. Black unless a line asks for its own colour.
void AppendRules(std::string &content, const std::vector<PrintedRule> &rules, double heightPt)
{
    if (rules.empty())
        return;
    content += "0 G 0 J\n";
    QRgb colour = qRgb(0, 0, 0);
    for (const PrintedRule &rule : rules) {
        SetColour(content, colour,
                  qRgb(qRed(rule.colour), qGreen(rule.colour), qBlue(rule.colour)));
        AppendNumber(content, rule.widthMm * PointsPerMm);
        content += " w ";
        AppendNumber(content, rule.from.x() * PointsPerMm);
        content += ' ';
        AppendNumber(content, heightPt - rule.from.y() * PointsPerMm);
        content += " m ";
        AppendNumber(content, rule.to.x() * PointsPerMm);
        content += ' ';
        AppendNumber(content, heightPt - rule.to.y() * PointsPerMm);
        content += " l S\n";
    }
}

// A number from 0 to 999 as written with the blank after it.
struct SmallNumber
{
    char text[4];
    std::uint8_t length;
};

std::array<SmallNumber, 1000> SmallNumbers()
{
    std::array<SmallNumber, 1000> numbers{};
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        SmallNumber &n = numbers[k];
        char *end = std::to_chars(n.text, n.text + sizeof n.text, int(k)).ptr;
        *end++ = ' ';
        n.length = std::uint8_t(end - n.text);
    }
    return numbers;
}

// Boxes on a grid: the grid's unit and origin set once, each cell its four whole numbers.
void AppendBoxGrids(std::string &content, const std::vector<PrintedBoxGrid> &grids, double heightPt)
{
    for (const PrintedBoxGrid &grid : grids) {
        if (grid.cells.empty())
            continue;
        // The grid's state, the same for a barcode of each size at each place, is kept as last
        // written: its numbers take longer to write than all its cells.
        struct Start
        {
            double unit = std::numeric_limits<double>::quiet_NaN(), x = 0, y = 0;
            QRgb colour = 0;
            std::string text;
        };
        thread_local Start written;
        const double unit = grid.unitMm * PointsPerMm;
        const double x = grid.originMm.x() * PointsPerMm;
        const double y = heightPt - grid.originMm.y() * PointsPerMm;
        if (unit != written.unit || x != written.x || y != written.y ||
            grid.colour != written.colour) {
            written = Start{unit, x, y, grid.colour, "q\n0 g\n"};
            std::string &text = written.text;
            QRgb colour = qRgb(0, 0, 0);
            SetColour(text, colour,
                      qRgb(qRed(grid.colour), qGreen(grid.colour), qBlue(grid.colour)), "rg\n");
            // y runs down the grid as it runs down the page.
            AppendNumber(text, unit);
            text += " 0 0 ";
            AppendNumber(text, -unit);
            text += ' ';
            AppendNumber(text, x);
            text += ' ';
            AppendNumber(text, y);
            text += " cm\n";
        }
        content += written.text;
        // The cells are written a few dozen at once: a page may hold a few hundred of them,
        // each four small numbers, which a table gives whole.
        static const std::array<SmallNumber, 1000> numbers = SmallNumbers();
        constexpr std::size_t LongestLine = 4 * 12 + 5;
        constexpr std::size_t CellsAtOnce = 64;
        char lines[CellsAtOnce * LongestLine];
        char *at = lines;
        const auto put = [&at](int value) {
            if (unsigned(value) < numbers.size()) {
                const SmallNumber &n = numbers[std::size_t(value)];
                std::memcpy(at, n.text, sizeof n.text);
                at += n.length;
            } else {
                at = std::to_chars(at, at + 11, value).ptr;
                *at++ = ' ';
            }
        };
        for (std::size_t first = 0; first < grid.cells.size(); first += CellsAtOnce) {
            const std::size_t last = std::min(grid.cells.size(), first + CellsAtOnce);
            at = lines;
            for (std::size_t k = first; k < last; ++k) {
                const QRect &cell = grid.cells[k];
                put(cell.x());
                put(cell.y());
                put(cell.width());
                put(cell.height());
                std::memcpy(at, "re f\n", 5);
                at += 5;
            }
            content.append(lines, std::size_t(at - lines));
        }
        content += "Q\n";
    }
}

} // namespace

struct PdfDocumentWriter::Data
{
    QString title;
    std::vector<PdfProblem> problems;
    ObjectWriter objects;
    DocumentFonts fonts;
    TextContent text;
    FontProgramStore &programs;
    std::vector<int> pages;  // the page objects
    std::vector<int> forms;  // the form objects, /X1 first
    std::vector<int> placed; // the forms the next page draws, by number
    libdeflate_compressor *pageCompressor = nullptr;
    libdeflate_compressor *fontCompressor = nullptr;
    std::string content; // the page being written
    // The pages not yet written, in order: those the deflater has, then those being gathered
    // for it. A document of one hand-over or less is deflated at its end, without a thread.
    std::unique_ptr<PageDeflater> deflater;
    bool deflaterHasPages = false;
    std::vector<PendingPage> gathered;

    Data(QIODevice &device, const QString &t, FontProgramStore &store)
        : title(t), objects(device, ResourcesObject, problems), text(fonts, objects, problems),
          programs(store)
    {
        // A page's few hundred bytes of operators shrink nearly as far at the fastest level,
        // which a long batch feels; the fonts, written once, at libdeflate's balance.
        pageCompressor = libdeflate_alloc_compressor(1);
        fontCompressor = libdeflate_alloc_compressor(6);
    }
    ~Data()
    {
        libdeflate_free_compressor(pageCompressor);
        libdeflate_free_compressor(fontCompressor);
    }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;

    void Gather(const PrintPage &page, double width, double height);
    void WritePages(std::vector<PendingPage> &written);
    void WriteDeflaterPages();
    void WriteFont(FontUse &use);
    void WriteResources();
    void WritePageTree();
    void WriteCatalogAndInfo();
};

// The page's operators wait, with the pages before, until there are enough for the deflater.
void PdfDocumentWriter::Data::Gather(const PrintPage &page, double width, double height)
{
    PendingPage pending;
    pending.contents = objects.NewObject();
    pending.page = objects.NewObject();
    pending.width = width;
    pending.height = height;
    pending.turned = page.turned;
    pending.operators.swap(content);
    pages.push_back(pending.page);
    gathered.push_back(std::move(pending));
    if (gathered.size() < PageDeflater::PagesPerHandOver)
        return;
    if (!deflater)
        deflater = std::make_unique<PageDeflater>();
    WriteDeflaterPages();
    deflater->Give(gathered);
    deflaterHasPages = true;
    gathered.clear();
}

void PdfDocumentWriter::Data::WritePages(std::vector<PendingPage> &written)
{
    std::string &out = objects.Out();
    for (PendingPage &page : written) {
        objects.WriteDeflatedStream(page.contents,
                                    reinterpret_cast<const char *>(page.deflated.data()),
                                    page.length, std::string());
        objects.BeginObject(page.page);
        out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        AppendNumber(out, page.width);
        out += ' ';
        AppendNumber(out, page.height);
        out += ']';
        // The paper was turned to be drawn on: a viewer turns it back to show it upright.
        if (page.turned)
            out += " /Rotate 90";
        out += " /Resources 4 0 R /Contents ";
        AppendInteger(out, page.contents);
        out += " 0 R >>";
        objects.EndObject();
    }
}

// Writes what the deflater has, once it has deflated it.
void PdfDocumentWriter::Data::WriteDeflaterPages()
{
    if (!deflaterHasPages)
        return;
    WritePages(deflater->Take());
    deflaterHasPages = false;
}

void PdfDocumentWriter::Data::WriteFont(FontUse &use)
{
    const SourceFace source = SourceFaceFor(*use.font);
    if (!source.face)
        throw RuntimeError(PdfProblemMessage({PdfProblem::FontNotEmbeddable, use.font->Family()}));
    const FontProgram &program = programs.ProgramFor(use, source, fontCompressor);
    WriteCidFont(objects, use, source, program, fontCompressor);
}

void PdfDocumentWriter::Data::WriteResources()
{
    std::string &out = objects.Out();
    objects.BeginObject(ResourcesObject);
    out += "<< /ProcSet [/PDF /Text]";
    if (!forms.empty()) {
        out += " /XObject <<";
        for (std::size_t k = 0; k < forms.size(); ++k) {
            out += " /X";
            AppendInteger(out, (long long)k + 1);
            out += ' ';
            AppendInteger(out, forms[k]);
            out += " 0 R";
        }
        out += " >>";
    }
    out += " /Font <<";
    for (const auto &font : fonts.All()) {
        for (const auto &[prefix, object] :
             {std::pair{" /F", font->objectId}, std::pair{" /V", font->verticalObjectId}}) {
            if (object == 0)
                continue;
            out += prefix;
            AppendInteger(out, font->number);
            out += ' ';
            AppendInteger(out, object);
            out += " 0 R";
        }
    }
    out += " >> >>";
    objects.EndObject();
}

void PdfDocumentWriter::Data::WritePageTree()
{
    std::string &out = objects.Out();
    objects.BeginObject(PagesObject);
    out += "<< /Type /Pages /Count ";
    AppendInteger(out, (long long)pages.size());
    out += " /Kids [";
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (k > 0)
            out += (k % 16 == 0) ? '\n' : ' ';
        AppendInteger(out, pages[k]);
        out += " 0 R";
        objects.FlushWhenFull();
    }
    out += "] >>";
    objects.EndObject();
}

void PdfDocumentWriter::Data::WriteCatalogAndInfo()
{
    std::string &out = objects.Out();
    objects.BeginObject(CatalogObject);
    out += "<< /Type /Catalog /Pages 2 0 R >>";
    objects.EndObject();

    const QDateTime created = CreationDate().toUTC();
    objects.BeginObject(InfoObject);
    out += "<< /Title ";
    AppendTextString(out, title);
    out += " /Creator (Emblaro) /Producer (Emblaro) /CreationDate (D:";
    out += created.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    out += "Z) >>";
    objects.EndObject();
}

PdfDocumentWriter::PdfDocumentWriter(QIODevice &device, const QString &title)
    : d_(std::make_unique<Data>(device, title, FontProgramStore::Shared()))
{
    // The binary comment tells transfer programs the file is not text.
    d_->objects.Out() += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
}

PdfDocumentWriter::~PdfDocumentWriter() = default;

void PdfDocumentWriter::AddPage(const PrintPage &page, const std::vector<PrintedRun> &runs,
                                const std::vector<PrintedRule> &rules,
                                const std::vector<PrintedBoxGrid> &grids)
{
    Data &d = *d_;
    const double width = page.sizeMm.width() * PointsPerMm;
    const double height = page.sizeMm.height() * PointsPerMm;
    d.content.clear();
    // The page's own state ends before its forms, which start from the page's first state.
    if (!d.placed.empty())
        d.content += "q\n";
    d.text.AppendPageText(d.content, runs, height);
    AppendRules(d.content, rules, height);
    AppendBoxGrids(d.content, grids, height);
    if (!d.placed.empty()) {
        d.content += "Q\n";
        for (const int form : d.placed) {
            d.content += "/X";
            AppendInteger(d.content, form);
            d.content += " Do\n";
        }
        d.placed.clear();
    }
    d.Gather(page, width, height);
}

int PdfDocumentWriter::AddForm(const PrintPage &page, const std::vector<PrintedRun> &runs,
                               const std::vector<PrintedRule> &rules)
{
    Data &d = *d_;
    const double width = page.sizeMm.width() * PointsPerMm;
    const double height = page.sizeMm.height() * PointsPerMm;
    std::string content;
    d.text.AppendPageText(content, runs, height);
    AppendRules(content, rules, height);
    std::string dictionary = " /Type /XObject /Subtype /Form /BBox [0 0 ";
    AppendNumber(dictionary, width);
    dictionary += ' ';
    AppendNumber(dictionary, height);
    dictionary += "] /Resources 4 0 R";
    const int id = d.objects.NewObject();
    d.objects.WriteStream(id, content.data(), content.size(), dictionary, d.pageCompressor);
    d.forms.push_back(id);
    return int(d.forms.size());
}

void PdfDocumentWriter::PlaceForm(int form)
{
    d_->placed.push_back(form);
}

void PdfDocumentWriter::Finish()
{
    Data &d = *d_;
    d.WriteDeflaterPages();
    DeflatePages(d.pageCompressor, d.gathered);
    d.WritePages(d.gathered);
    d.gathered.clear();
    for (const auto &font : d.fonts.All())
        d.WriteFont(*font);
    d.WriteResources();
    d.WritePageTree();
    d.WriteCatalogAndInfo();
    d.objects.Finish(CatalogObject, InfoObject);
}

int PdfDocumentWriter::PageCount() const
{
    return int(d_->pages.size());
}

const std::vector<PdfProblem> &PdfDocumentWriter::Problems() const
{
    return d_->problems;
}

void PdfDocumentWriter::SetFontProgramStoreUsedForTest(bool used)
{
    FontProgramStore::Shared().SetUsed(used);
}

QDateTime PdfDocumentWriter::CreationDate()
{
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
    if (ok && epoch >= 0)
        return QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc());
    return QDateTime::currentDateTimeUtc();
}

#include "platform/print/pdf/textcontent.h"

#include "platform/print/pdf/fontuse.h"
#include "platform/print/pdf/objectwriter.h"
#include "platform/print/pdf/syntax.h"
#include "platform/type/shapingfont.h"

#include <cmath>

namespace Pdf {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

bool IsOneCharacter(QStringView text)
{
    return text.size() == 1 ||
           (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
}

// Each glyph's origin on the page in points, y up. A turned column's text space is the column
// itself; a column's glyph is placed by its horizontal origin, which is its vertical origin too
// (the W2 metrics written for it).
class SegmentPlacement
{
public:
    SegmentPlacement(const PrintedRun &printed, const GlyphSegment &segment, double pageHeightPt)
        : run_(printed.run), segment_(segment), anchor_(printed.anchor),
          across_(printed.across && !segment.upright), pageHeightPt_(pageHeightPt)
    {}

    // Whether the glyphs stand turned on the page, as a column's upright glyphs and a row of
    // the turned sheet's do.
    bool Turned() const { return segment_.upright || across_; }

    QPointF Origin(qsizetype g) const
    {
        const QPointF p = segment_.positions[g];
        const QPointF mm = segment_.upright ? QPointF(anchor_.x() + p.y(),
                                                      anchor_.y() + run_.Thickness() / 2 - p.x())
                           : across_        ? QPointF(anchor_.x() + p.y(), anchor_.y() - p.x())
                                            : anchor_ + p;
        return QPointF(mm.x() * PointsPerMm, pageHeightPt_ - mm.y() * PointsPerMm);
    }

private:
    const ShapedRun &run_;
    const GlyphSegment &segment_;
    QPointF anchor_;
    bool across_;
    double pageHeightPt_;
};

// The strings of codes of one segment. A glyph follows the one before it in one string when it
// stands where that one's advance (its W or W2 metric, as written, at this size) leads the
// viewer, to a ten-thousandth of a point; anywhere else Td moves to it.
class GlyphStrings
{
public:
    explicit GlyphStrings(std::string &content) : content_(content) {}

    // The code of a glyph standing at (x, y) in the text space of the segment's first glyph, in
    // units of 1/NumberScale; (0, 0) for the first glyph itself, which Tm placed.
    void Show(quint32 code, long long x, long long y, bool firstGlyph)
    {
        const bool follows =
            open_ && std::abs(double(x) - penX_) <= 1 && std::abs(double(y) - penY_) <= 1;
        if (!follows) {
            Close();
            if (!firstGlyph) {
                AppendScaled(content_, x - lastX_);
                content_ += ' ';
                AppendScaled(content_, y - lastY_);
                content_ += " Td ";
                lastX_ = x;
                lastY_ = y;
            }
            penX_ = double(x);
            penY_ = double(y);
            content_ += '<';
            open_ = true;
        }
        AppendHex4(content_, code);
    }
    // Where the viewer's text position goes after the glyph shown last.
    void Advance(double dx, double dy)
    {
        penX_ += dx;
        penY_ += dy;
    }
    void Close()
    {
        if (open_)
            content_ += "> Tj\n";
        open_ = false;
    }

private:
    std::string &content_;
    bool open_ = false;
    double penX_ = 0, penY_ = 0;      // the viewer's text position
    long long lastX_ = 0, lastY_ = 0; // the line's start
};

} // namespace

// One segment's glyphs in its text space, that of its first glyph: each shown where it was
// shaped, in one string with the glyphs before it while it stands where their advances lead.
class SegmentGlyphs
{
public:
    SegmentGlyphs(std::string &content, FontUse &font, const GlyphSegment &segment,
                  const SegmentPlacement &placement, long long size)
        : content_(content), font_(font), segment_(segment), placement_(placement),
          strings_(content), first_(placement.Origin(0)),
          advanceScale_(double(size) / 1e7), // metric units to text space units
          perThousand_(1000.0 / font.font->UnitsPerEm())
    {}

    // The first glyph's origin on the page, where the text matrix puts the text space.
    QPointF First() const { return first_; }

    // Glyph `g` of the segment, under `code`.
    void Show(int g, quint32 code)
    {
        const bool vertical = segment_.upright;
        const bool turned = placement_.Turned();
        const quint32 glyph = segment_.glyphIds[g];
        long long x = 0, y = 0;
        if (g > 0) {
            // In the text space: along its x and y as the glyphs themselves stand.
            const QPointF here = placement_.Origin(g);
            const double dx = here.x() - first_.x(), dy = here.y() - first_.y();
            x = Scaled(vertical ? dy / segment_.acrossScale : turned ? dy : dx);
            y = Scaled(turned ? -dx : dy);
        }
        strings_.Show(code, x, y, g == 0);
        if (vertical)
            strings_.Advance(0, double(Scaled(font_.VerticalOf(glyph).advance * perThousand_)) *
                                    advanceScale_);
        else
            strings_.Advance(
                double(Scaled(font_.HorizontalOf(glyph) * perThousand_)) * advanceScale_, 0);
    }

    // The text that the glyphs shown until EndActualText stand for.
    void BeginActualText(QStringView source)
    {
        strings_.Close();
        content_ += "/Span << /ActualText ";
        AppendTextString(content_, source);
        content_ += " >> BDC\n";
    }
    void EndActualText()
    {
        strings_.Close();
        content_ += "EMC\n";
    }
    void Close() { strings_.Close(); }

private:
    std::string &content_;
    FontUse &font_;
    const GlyphSegment &segment_;
    const SegmentPlacement &placement_;
    GlyphStrings strings_;
    QPointF first_;
    double advanceScale_;
    double perThousand_;
};

TextContent::TextContent(DocumentFonts &fonts, ObjectWriter &objects,
                         std::vector<PdfProblem> &problems)
    : fonts_(fonts), objects_(objects), problems_(problems)
{}

void TextContent::AppendPageText(std::string &content, const std::vector<PrintedRun> &runs,
                                 double pageHeightPt)
{
    content_ = &content;
    state_ = TextState{};
    bool text = false;
    for (const PrintedRun &printed : runs) {
        if (printed.run.IsEmpty())
            continue;
        if (!text) {
            content += "0 g 0 G 1 j\nBT\n";
            text = true;
        }
        AppendRun(printed, pageHeightPt);
    }
    if (text)
        content += "ET\n";
    content_ = nullptr;
}

void TextContent::SetRenderMode(const ShapedRun &run)
{
    std::string &content = *content_;
    const int renderMode = run.Bold() ? 2 : 0;
    if (renderMode != state_.renderMode) {
        content += renderMode == 2 ? "2 Tr\n" : "0 Tr\n";
        state_.renderMode = renderMode;
    }
    if (!run.Bold())
        return;
    // Filled and stroked, the pen round at the corners: each edge moves out by half the pen, a
    // forty-eighth of the em, as the outline grown for bold always did.
    const long long width = Scaled(run.EmSize() * PointsPerMm * BoldGrowthPerEm);
    if (width != state_.lineWidth) {
        AppendScaled(content, width);
        content += " w\n";
        state_.lineWidth = width;
    }
}

void TextContent::SelectFont(const FontUse &font, bool vertical, long long size)
{
    if (&font == state_.font && vertical == state_.vertical && size == state_.size)
        return;
    std::string &content = *content_;
    content += vertical ? "/V" : "/F";
    AppendInteger(content, font.number);
    content += ' ';
    AppendScaled(content, size);
    content += " Tf\n";
    state_.font = &font;
    state_.vertical = vertical;
    state_.size = size;
}

void TextContent::AppendRun(const PrintedRun &printed, double pageHeightPt)
{
    const ShapedRun &run = printed.run;
    const long long size = Scaled(run.EmSize() * PointsPerMm);
    SetRenderMode(run);
    const GlyphSegment *before = nullptr;
    for (const GlyphSegment &segment : run.Segments()) {
        if (segment.glyphIds.isEmpty())
            continue;
        AppendSegment(printed, segment, before, pageHeightPt, size);
        before = &segment;
    }
}

bool TextContent::OpenSidewaysSpan(const PrintedRun &printed, const GlyphSegment &segment,
                                   const GlyphSegment *before, double pageHeightPt,
                                   SegmentGlyphs &glyphs)
{
    if (!before || !before->upright || segment.upright || segment.clusters.empty() ||
        segment.clusters.front().firstGlyph != 0)
        return false;
    const GlyphCluster &first = segment.clusters.front();
    const QStringView source =
        QStringView(printed.run.Text()).mid(first.textStart, first.textLength);
    if (source.isEmpty())
        return false;
    // Along the column where the glyph before ends for poppler, across it on the stretch's
    // baseline.
    const QPointF end =
        SegmentPlacement(printed, *before, pageHeightPt).Origin(before->glyphIds.size() - 1);
    std::string &content = *content_;
    glyphs.BeginActualText(source);
    content += "3 Tr\n1 0 0 1 ";
    AppendScaled(content, Scaled(end.x()));
    content += ' ';
    AppendScaled(content, Scaled(glyphs.First().y()));
    content += " Tm\n<0000> Tj\n";
    content += state_.renderMode == 2 ? "2 Tr\n" : "0 Tr\n";
    return true;
}

void TextContent::AppendSegment(const PrintedRun &printed, const GlyphSegment &segment,
                                const GlyphSegment *before, double pageHeightPt, long long size)
{
    const ShapedRun &run = printed.run;
    std::string &content = *content_;
    FontUse &font = fonts_.FontFor(segment.family);
    // A column is vertical text, so that readers take it as one line, glyph after glyph down
    // the column, whatever lies sideways in it.
    int &type0 = segment.upright ? font.verticalObjectId : font.objectId;
    if (type0 == 0)
        type0 = objects_.NewObject();
    SelectFont(font, segment.upright, size);
    const SegmentPlacement placement(printed, segment, pageHeightPt);
    SegmentGlyphs glyphs(content, font, segment, placement, size);
    bool spanOpen = OpenSidewaysSpan(printed, segment, before, pageHeightPt, glyphs);
    // A narrowed stretch of a column (glyphs side by side in one cell) is narrowed across the
    // column, along the text space's x.
    if (segment.upright && segment.acrossScale != 1) {
        content += "0 ";
        AppendNumber(content, segment.acrossScale);
        content += " -1 0 ";
    } else {
        content += placement.Turned() ? "0 1 -1 0 " : "1 0 0 1 ";
    }
    AppendScaled(content, Scaled(glyphs.First().x()));
    content += ' ';
    AppendScaled(content, Scaled(glyphs.First().y()));
    content += " Tm\n";
    const QStringView text = run.Text();
    for (const GlyphCluster &cluster : segment.clusters) {
        AppendCluster(glyphs, font, segment, cluster,
                      text.mid(cluster.textStart, cluster.textLength), spanOpen);
        spanOpen = false;
    }
    glyphs.Close();
}

void TextContent::AppendCluster(SegmentGlyphs &glyphs, FontUse &font, const GlyphSegment &segment,
                                const GlyphCluster &cluster, QStringView source, bool spanOpen)
{
    // The usual cluster: one glyph for one character of the plane, its own code already
    // standing for that character.
    if (cluster.glyphCount == 1 && source.size() == 1 && !source[0].isSurrogate()) {
        const quint32 glyph = segment.glyphIds[cluster.firstGlyph];
        const QString *mapped = font.TextOf(glyph);
        if (mapped && mapped->size() == 1 && mapped->front() == source[0]) {
            font.Mark(glyph, FontUse::UsedGlyph);
            if (segment.upright)
                font.Mark(glyph, FontUse::UsedInColumn);
            glyphs.Show(cluster.firstGlyph, glyph);
            if (spanOpen) // the span a sideways stretch opened for it
                glyphs.EndActualText();
            return;
        }
    }
    if (source.isEmpty())
        problems_.push_back(PdfProblem{PdfProblem::GlyphWithoutText, segment.family});
    // One glyph goes in the ToUnicode map with the text it stands for; a glyph that already
    // stands there for another text takes a code of its own. Several glyphs for one text, or
    // one for several characters, also say what they stand for.
    bool actual = cluster.glyphCount != 1 || !IsOneCharacter(source);
    quint32 clusterCode = 0; // the code of a glyph alone for its text; 0 for its own
    if (cluster.glyphCount == 1 && !source.isEmpty()) {
        const quint32 glyph = segment.glyphIds[cluster.firstGlyph];
        const quint32 code = font.CodeFor(glyph, source, actual);
        clusterCode = code != glyph ? code : 0;
    }
    // Several glyphs for as many characters (a letter and its marks) each say their own, for
    // the readers that go by the map alone.
    const QList<uint> characters = cluster.glyphCount > 1 ? source.toUcs4() : QList<uint>();
    const bool glyphEach = characters.size() == cluster.glyphCount;
    const bool actualText = actual && !source.isEmpty() && !spanOpen;
    if (actualText)
        glyphs.BeginActualText(source);
    for (int g = cluster.firstGlyph; g < cluster.firstGlyph + cluster.glyphCount; ++g) {
        const quint32 glyph = segment.glyphIds[g];
        quint32 code = clusterCode != 0 ? clusterCode : glyph;
        if (glyphEach) {
            const char32_t c = characters[g - cluster.firstGlyph];
            bool unmapped = false;
            code = font.CodeFor(glyph, QString::fromUcs4(&c, 1), unmapped);
        }
        font.Mark(glyph, FontUse::UsedGlyph);
        if (segment.upright)
            font.Mark(code, FontUse::UsedInColumn);
        glyphs.Show(g, code);
    }
    if (actualText || spanOpen)
        glyphs.EndActualText();
}

} // namespace Pdf

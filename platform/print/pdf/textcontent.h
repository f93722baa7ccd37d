#pragma once

#include "platform/print/page.h"
#include "platform/print/pdfmessages.h"

#include <string>
#include <vector>

namespace Pdf {

class DocumentFonts;
class ObjectWriter;
class SegmentGlyphs;
struct FontUse;

// The text of a page as content stream operators: each segment of a run in its face's Type0
// font for rows or for columns, its glyphs as strings of codes placed where they were shaped,
// and the text of what the ToUnicode map cannot say marked with ActualText. A face's Type0 font
// is numbered when a page first uses it; the glyphs, codes and texts the pages use are noted in
// the document's fonts, for the fonts written at the end.
class TextContent
{
public:
    TextContent(DocumentFonts &fonts, ObjectWriter &objects, std::vector<PdfProblem> &problems);

    // Appends to `content` the text object of the runs of a page `pageHeightPt` points high;
    // nothing when no run has a glyph. Each page starts from the default text state.
    void AppendPageText(std::string &content, const std::vector<PrintedRun> &runs,
                        double pageHeightPt);

private:
    // The text state of the page being written, so that nothing is set twice.
    struct TextState
    {
        const FontUse *font = nullptr;
        bool vertical = false;
        long long size = -1;
        int renderMode = 0;
        long long lineWidth = -1;
    };

    void AppendRun(const PrintedRun &printed, double pageHeightPt);
    void SetRenderMode(const ShapedRun &run);
    void SelectFont(const FontUse &font, bool vertical, long long size);
    // `before`: the segment of the run drawn before this one, if any.
    void AppendSegment(const PrintedRun &printed, const GlyphSegment &segment,
                       const GlyphSegment *before, double pageHeightPt, long long size);
    // Poppler boxes a column's glyph as the em that ends at its origin, short of the foot of its
    // cell by the face's descent, and a sideways stretch after it as starting at its own first
    // origin, at that foot: it would read a space between them. The stretch's first cluster is
    // then said with ActualText in a span that opens with an invisible mark where the glyph's
    // box ends, so that poppler's box of the cluster starts there; readers that ignore
    // ActualText skip the invisible mark. Whether the span was opened.
    bool OpenSidewaysSpan(const PrintedRun &printed, const GlyphSegment &segment,
                          const GlyphSegment *before, double pageHeightPt, SegmentGlyphs &glyphs);
    // `spanOpen`: the cluster's text is said by a span already open, which it closes.
    void AppendCluster(SegmentGlyphs &glyphs, FontUse &font, const GlyphSegment &segment,
                       const GlyphCluster &cluster, QStringView source, bool spanOpen);

    DocumentFonts &fonts_;
    ObjectWriter &objects_;
    std::vector<PdfProblem> &problems_;
    std::string *content_ = nullptr; // the page's content, while it is written
    TextState state_;
};

} // namespace Pdf

#pragma once

// platform/type: the type engine (faces, shaping, shaped runs as plain values with the text
// each glyph stands for, drawn upright or turned). Qt Gui and HarfBuzz; it may use
// platform/files.

#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <vector>

// The one text shaper of the program: the preview box and the printed page both take every run
// of text from it, so the preview shows what the paper gets.
//
// A run is shaped at escapement 0, in a frame whose x axis runs along the text and whose y axis
// points down: its cell's top-left corner is the anchor, the cell is Advance() long along x and
// Thickness() (the face's line height) across. With a horizontal face the run is ordinary
// horizontal text. With an "@" face it is the vertical column laid on its side, as "@" faces
// are set in Windows GDI: upright-in-vertical glyphs (kanji, kana,
// full-width letters) take their vertical forms and are turned a quarter turn anticlockwise, while
// characters that stay sideways in vertical text are set as horizontal text. Turned a quarter
// turn clockwise (escapement 2700), such a run reads as one column from top to bottom.
struct RunFont
{
    QString faceName;  // as ResolveFace takes it, "@" included
    qreal emSize = 0;  // the em (character height) in the caller's units
    bool bold = false; // emboldened when the face has no bold style
};

// Bold in a face that has no bold style adds a twenty-fourth of the em to every stroke, half on
// each side: the PDF writer strokes the glyphs with a pen that wide over their fill, and the
// screen's double strike moves its copy as far, so paper and preview carry one weight.
inline constexpr double BoldGrowthPerEm = 1.0 / 24;

// A dash is a stroke, and the stroke must run the way the text it stands in reads. The face's
// own forms do not see to that for every character a user may pick: "｜" takes a vertical form
// that is a horizontal bar, "│" and "‖" lie down once turned, and a one-character column of a
// row (the sender's postal row) stands its "－" upright. Given to ShapeRun, each of `dashes` in
// a run of an "@" face takes whichever of the face's forms (its vertical form, its plain glyph
// upright, or turned) runs the asked way, the face's usual choice first; other characters and
// horizontal faces are set as always. The default rule has no dashes.
//
// The rule also carries the stretches of a column's text that are set side by side in one cell
// (縦中横): each stretch (two half-width digits, say) is set as horizontal text, upright, centred
// across the column in a cell one em long, at the run's size, in the face's half-width forms
// where it has them, and narrowed to the em when it is still wider (the digits of the
// proportional faces). Horizontal faces ignore them.
struct TextSpan
{
    int start = 0; // UTF-16 units
    int length = 0;
};

struct DashRule
{
    enum Direction {
        AlongColumn, // the dash of a column: a vertical stroke on the upright envelope
        AcrossColumn // the dash of a row of single-character columns: lying along the row
    };
    QString dashes;
    Direction direction = AlongColumn;
    std::vector<TextSpan> sideBySide = {}; // in text order, apart from each other
};

// The text a stretch of glyphs stands for: glyphs [firstGlyph, firstGlyph + glyphCount) of a
// segment show the run's text [textStart, textStart + textLength) (UTF-16 units). One character
// may take several glyphs and one glyph several characters; every glyph is in one cluster.
struct GlyphCluster
{
    int firstGlyph = 0;
    int glyphCount = 0;
    int textStart = 0;
    int textLength = 0;
};

// A stretch of a run in one face and one orientation, in text order: the glyph ids of the
// installed `family`, each glyph's origin at the run's em, and the clusters. Upright stretches
// of a column are positioned in the column's own frame (x across from its centre line, y down
// from its top), the others in the run's frame.
struct GlyphSegment
{
    QString family;
    bool upright = false;
    // Below 1 for a stretch set side by side that is wider than its cell: each glyph is narrowed
    // across the column by this much about its origin (the positions are already where the
    // narrowed glyphs stand).
    qreal acrossScale = 1;
    QList<quint32> glyphIds;
    QList<QPointF> positions;
    std::vector<GlyphCluster> clusters;
};

// A shaped run of text, a plain value: what the preview box and every printed page are drawn
// from. Each sink draws it its own way: Draw paints it on the screen with QPainter, and the PDF
// writer writes its glyphs with their text.
class ShapedRun
{
public:
    ShapedRun() = default;
    ShapedRun(const ShapedRun &) = default;
    ShapedRun &operator=(const ShapedRun &) = default;
    // A run moved from is an empty one.
    ShapedRun(ShapedRun &&other) noexcept;
    ShapedRun &operator=(ShapedRun &&other) noexcept;

    qreal Advance() const { return advance_; }     // length along the run
    qreal Thickness() const { return thickness_; } // extent across the run
    bool IsEmpty() const { return segments_.empty(); }
    qreal EmSize() const { return emSize_; }
    bool Bold() const { return bold_; }
    // The text as shaped; the clusters index into it.
    const QString &Text() const { return text_; }
    const std::vector<GlyphSegment> &Segments() const { return segments_; }

    // Paints with the cell's top-left corner at `anchor`, the run turned about the anchor by
    // `escapement` tenths of a degree anticlockwise as seen on the page (2700: running down the
    // page, the cell's top edge on the right).
    void Draw(QPainter &painter, QPointF anchor, int escapement = 0) const;

private:
    friend ShapedRun ShapeRun(const QString &text, const RunFont &font, const DashRule &dash);
    friend ShapedRun ShapeEachAlone(const QString &text, const RunFont &font);
    QString text_;
    std::vector<GlyphSegment> segments_;
    qreal advance_ = 0;
    qreal thickness_ = 0;
    qreal emSize_ = 0;
    bool bold_ = false;
};

ShapedRun ShapeRun(const QString &text, const RunFont &font, const DashRule &dash = {});

// A run of `text` set one character after another, each as it is shaped alone (no kerning or
// ligature between two of them): a short row of codes, digits and letters that differs on
// every page, set from the characters the last face took, without shaping the row itself.
ShapedRun ShapeEachAlone(const QString &text, const RunFont &font);

// ShapeRun(text, font, dash).Advance(), without making the run: what fitting a column asks.
qreal RunAdvance(const QString &text, const RunFont &font, const DashRule &dash = {});

// For tests: whether ShapeRun keeps what it shaped for the next run of the same text (it does
// unless told otherwise); without it every run is shaped afresh.
void SetShapeStoreUsedForTest(bool used);

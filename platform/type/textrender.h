#pragma once

// platform/type: the type engine (faces, shaping, glyphs upright or turned, emboldened faces).
// Qt Gui and HarfBuzz, with FreeType and fontconfig inside; it may use platform/files.

#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

// The one text renderer of the program: the preview box and the printed page both draw every
// run of text through it, so the preview shows what the paper gets.
//
// A run is shaped at escapement 0, in a frame whose x axis runs along the text and whose y axis
// points down: its cell's top-left corner is the anchor, the cell is Advance() long along x and
// Thickness() (the face's line height) across. With a horizontal face the run is ordinary
// horizontal text. With an "@" face it is the vertical column laid on its side, as "@" faces
// are set on the platform the program was designed on: upright-in-vertical glyphs (kanji, kana,
// full-width letters) take their vertical forms and are turned a quarter turn anticlockwise, while
// characters that stay sideways in vertical text are set as horizontal text. Turned a quarter
// turn clockwise (escapement 2700), such a run reads as one column from top to bottom.
struct RunFont
{
    QString faceName;  // as ResolveFace takes it, "@" included
    qreal emSize = 0;  // the em (character height) in the painter's logical units
    bool bold = false; // emboldened when the face has no bold style
};

class ShapedRun
{
public:
    ShapedRun();
    ~ShapedRun();
    ShapedRun(ShapedRun &&) noexcept;
    ShapedRun &operator=(ShapedRun &&) noexcept;

    qreal Advance() const;   // length along the run
    qreal Thickness() const; // extent across the run
    bool IsEmpty() const;

    // Draws with the cell's top-left corner at `anchor`, the run turned about the anchor by
    // `escapement` tenths of a degree anticlockwise as seen on the page (2700: running down the
    // page, the cell's top edge on the right).
    void Draw(QPainter &painter, QPointF anchor, int escapement = 0) const;

    // What Draw paints, for inspection: stretches of one face and one orientation in text
    // order. Upright stretches of a column are positioned in the column's own frame (x across
    // from its centre line, y down from its top), the others in the run's frame.
    struct Segment
    {
        QGlyphRun glyphs;
        bool upright = false;
    };
    const std::vector<Segment> &Segments() const;

    struct Data;

private:
    friend ShapedRun ShapeRun(const QString &text, const RunFont &font);
    std::unique_ptr<Data> d_;
};

ShapedRun ShapeRun(const QString &text, const RunFont &font);

// A dash is a stroke, and the stroke must run the way the text it stands in reads. The face's
// own forms do not see to that for every character a user may pick: "｜" takes a vertical form
// that is a horizontal bar, "│" and "‖" lie down once turned, and a one-character column of a
// row (the sender's postal row) stands its "－" upright. While a DashStroke lives, each of the
// given characters in a run of an "@" face takes whichever of the face's forms (its vertical
// form, its plain glyph upright, or turned) runs the asked way, the face's usual choice first;
// other characters and horizontal faces are set as always. The one made last is in force; when
// it ends, the one before it is again. The text placement routines make one around each run.
class DashStroke
{
public:
    enum Direction {
        AlongColumn, // the dash of a column: a vertical stroke on the upright envelope
        AcrossColumn // the dash of a row of single-character columns: lying along the row
    };
    DashStroke(const QString &dashes, Direction direction);
    ~DashStroke();
    DashStroke(const DashStroke &) = delete;
    DashStroke &operator=(const DashStroke &) = delete;

private:
    QString previousDashes_;
    Direction previousDirection_;
};

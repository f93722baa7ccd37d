#pragma once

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

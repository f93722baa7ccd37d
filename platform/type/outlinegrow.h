#pragma once

#include <cstdint>
#include <vector>

// Growing a glyph's outline evenly, for an emboldened face.

struct GlyphPoint
{
    double x = 0, y = 0;
    bool onCurve = true;
};

// A glyph's points in font units (y up), and the index of each contour's last point, as the
// glyf table has them.
struct GlyphOutline
{
    std::vector<GlyphPoint> points;
    std::vector<uint16_t> contourEnds;
};

// Grows each contour outward by `r` in font units, as a pen of width 2r drawn along it with
// round joins grows the glyph: every edge moves out by r along its normal, an inner corner
// goes to where the moved edges meet, and an outer corner (the square end of a stroke, the
// point of a serif, the tip of a hook) is cut square at r beyond the corner, two points in
// place of one, touching the round join's arc. FreeType's FT_Outline_EmboldenXY meets the
// moved edges at every corner instead: its serifs and tips grow by up to four times r, and a
// Mincho face's sharp points come out visibly longer.
//
// `orientation` is +1 for TrueType's clockwise outer contours, -1 for the opposite.
void GrowOutline(GlyphOutline &outline, double r, int orientation);

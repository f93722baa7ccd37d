#pragma once

#include <QImage>
#include <QRectF>

class PictureBox;

// Where a preview box has ink, in millimetres of the box (x from its left edge, y from its
// top), measured on its persistent image.
struct Ink
{
    bool any = false;
    QRectF mm; // the bounding box of every dark pixel in the region asked about
};

// Millimetres of the box per image pixel (twips per pixel and device pixel ratio applied).
double MmPerImagePixel(const PictureBox &box);

// The ink of the box inside `regionMm` (the whole box when empty). A pixel is ink when it is
// darker than mid-grey: antialiased edges of the glyphs count only where they are mostly inked.
// Without `red`, the red of a card's frames is not counted.
Ink InkOf(const PictureBox &box, QRectF regionMm = QRectF(), bool red = true);

// The same for red ink alone, a pixel mostly covered by it (IsMostlyRed).
Ink RedInkOf(const PictureBox &box, QRectF regionMm = QRectF());

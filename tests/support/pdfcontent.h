#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class PdfObjects;

// One glyph as a page's content stream shows it.
struct PdfGlyph
{
    QPointF origin;     // the glyph's origin, points from the page's top-left corner, y down
    QPointF advanceEnd; // where the origin moves after it (same space)
    // Of a glyph of vertical text (an Identity-V font): `origin` and `advanceEnd` are its
    // horizontal origin and advance, as if it were set as horizontal text turned with it, and
    // `cell` is the box poppler gives such a glyph (along its advance, across the font's descent
    // to ascent), which it does not give vertical text (its boxes lie off the glyphs).
    bool vertical = false;
    QRectF cell;
    QString font;            // the font's PostScript name without the subset tag ("IPAexMincho")
    qreal size = 0;          // the em as drawn, points
    int renderMode = 0;      // Tr: 0 fill, 1 stroke, 2 fill and stroke, ...
    bool overstrike = false; // inside an /ActualText span: a copy laid over the text (Qt's bold)
    quint32 code = 0;
    QString text; // what the font's ToUnicode map gives the code; empty when it gives nothing
};

// Interprets the text operators of the page (q/Q/cm, BT/ET, Tf, Tm, Td, TD, T*, TL, Tc, Tw, Tz,
// Ts, Tr, Tj, TJ, ', ", BDC/BMC/EMC, and Do of form XObjects), leaving out the glyphs of render
// mode 3, which paint nothing, and, when `strokes` is given, the
// paths it strokes (m, l, c, v, y, h, re, then S, s, B, B*, b, b*): each stroked path's bounding
// box goes there, in the glyphs' space, grown by half the line width; when `fills` is given, each
// path filled and not stroked (f, F, f*) goes there as its bounding box. Shadings and images are
// skipped.
QList<PdfGlyph> ReadPdfGlyphs(const PdfObjects &objects, int pageObject, qreal pageHeightPt,
                              QList<QRectF> *strokes = nullptr, QList<QRectF> *fills = nullptr);

#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <poppler-qt6.h>

// A PDF read back the way a person sees its pages: millimetres from a page's top-left corner,
// x to the right, y downwards. Pages are numbered from 0.
//
// A page is read as it was drawn (its MediaBox upright) unless AsShown is asked: a page's
// /Rotate only turns how a viewer shows it. The program draws an envelope on a page turned a
// quarter turn and marks it so; the layouts are checked on the page as drawn, and what a
// printer's filters make of it as a viewer (and the printer) shows it.
enum class PdfFrame { AsDrawn, AsShown };

inline constexpr qreal PdfMmPerPoint = 25.4 / 72.0;

struct PdfChar
{
    QString text;      // one character as the PDF's text layer gives it
    QRectF box;        // mm; poppler's box: along the glyph's advance, across its ascent-descent
    QString font;      // PostScript name without the subset tag, e.g. "IPAexMincho"; of a
                       // face's emboldened copy ("IPAexMincho-Bold"), the face's name
    qreal sizePt = 0;  // the em as drawn, in points
    bool bold = false; // stroked (render mode 1 or 2), its outline stroked over it, overstruck
                       // as Qt does, or a bold face
    QPointF origin;    // mm; the glyph's origin in the content stream (pen position)
};

struct PdfPageInfo
{
    bool valid = false;
    QSizeF sizeMm;          // width across, height down
    QSizeF sizePt;          // the MediaBox, the page's rotation applied when read as shown
    bool landscape = false; // wider than high
    int rotation = 0;       // the page's /Rotate: degrees a viewer turns it clockwise
};

struct PdfFont
{
    QString name; // without the subset tag; of an emboldened copy, the face's name
    bool embedded = false;
    bool subset = false;
    bool boldCopy = false; // the face's emboldened copy, named "<face>-Bold"
};

// The page's /Rotate in degrees, and the turn that, given to poppler, shows the page as drawn.
int RotationOf(const Poppler::Page &page);
Poppler::Page::Rotation UndoRotation(const Poppler::Page &page);

int PdfPageCount(const QString &path); // -1 when the file is no readable PDF
PdfPageInfo ReadPdfPage(const QString &path, int page = 0, PdfFrame frame = PdfFrame::AsDrawn);
QList<PdfChar> ReadPdfChars(const QString &path, int page = 0,
                            PdfFrame frame = PdfFrame::AsDrawn); // spaces left out
QString ReadPdfText(const QString &path, int page = 0); // the characters joined, in reading order
QList<PdfFont> ReadPdfFonts(const QString &path);

// For each character of `text`, the first not yet taken PdfChar with that text; empty when any
// is missing. Handy to find a printed run whatever order the text layer reads it in.
QList<PdfChar> FindPdfRun(const QList<PdfChar> &chars, const QString &text);

#pragma once

#include "tests/support/pdfread.h"

#include <QImage>
#include <QRectF>
#include <QString>

// Where a printed page has ink, as it was drawn unless asked as shown (see pdfread.h): the page
// rendered at `dpi` and every pixel darker than mid-grey inside `regionMm` (millimetres from the
// page's top-left corner) taken. Empty when the region holds no ink or the file is no readable PDF.
QRectF PdfInkBox(const QString &path, QRectF regionMm, int page = 0, double dpi = 600,
                 PdfFrame frame = PdfFrame::AsDrawn);

// The same region as a mask, one byte per dot: ink 0, paper 255; its offset() is the region's
// first pixel on the rendered page. Null when the file is no readable PDF.
QImage PdfInkMask(const QString &path, QRectF regionMm, int page = 0, double dpi = 600,
                  PdfFrame frame = PdfFrame::AsDrawn);

// The same for red ink alone: a pixel is taken when it is mostly covered by red (IsMostlyRed),
// so that black text and lines are not.
QImage PdfRedInkMask(const QString &path, QRectF regionMm, int page = 0, double dpi = 600,
                     PdfFrame frame = PdfFrame::AsDrawn);
bool IsMostlyRed(QRgb pixel);

// A whole page as another program rendered it (read from its PNG, say) as the same kind of mask:
// ink 0 where a pixel is darker than mid-grey, paper 255, its offset the page's corner.
QImage ImageInkMask(const QImage &page);

// The box of the ink a mask (as PdfInkMask makes it, at `dpi`) holds inside `regionMm`, in
// millimetres of the page; empty when there is none. A page read once answers many regions.
QRectF MaskInkBox(const QImage &mask, QRectF regionMm, double dpi = 600);

#pragma once

#include "platform/type/textrender.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPointF>
#include <memory>
#include <vector>

class QPdfWriter;

// The printed page between the first Print and EndDoc: the runs, shaped when they were printed,
// with their anchors in millimetres of the page as it is set up (X along its width). The page
// size is read only when the document ends, as the program may set it up after printing.
struct PrintedRun
{
    ShapedRun run;  // shaped with its em in millimetres
    QPointF anchor; // top-left corner of the run's cell, mm
};

// Millimetres in one unit of a ScaleMode: 1 twips, 2 points, 5 inches, 6 mm, 7 cm; any other
// mode is taken as twips, the printer's own unit.
double MillimetresPerUnit(int scaleMode);

// The page for Height × Width twips of paper as it stands upright, turned when Orientation is 2
// so that X runs along the long side. Throws RuntimeError for a size no page can have.
QPageLayout PrintPageLayout(int heightTwips, int widthTwips, int orientation);

// A PDF document written onto a device page by page, as the pages are ended: only the page
// being drawn is ever held, so a document of any length takes the memory of one page (and of
// the fonts' subsets, embedded when it finishes). Every call throws RuntimeError when Qt cannot
// make the page; the device then holds no usable document.
class PdfPageStream
{
public:
    PdfPageStream(QIODevice &device, const QString &title);
    ~PdfPageStream();
    PdfPageStream(const PdfPageStream &) = delete;
    PdfPageStream &operator=(const PdfPageStream &) = delete;

    void AddPage(const QPageLayout &layout, const std::vector<PrintedRun> &runs);
    // Ends the document; its last bytes are on the device when this returns.
    void Finish();
    int PageCount() const { return pages_; }

private:
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    QPageLayout layout_;
    int pages_ = 0;
};

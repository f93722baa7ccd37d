#include "tests/support/pdfink.h"

#include "tests/support/pdfread.h"

#include <QImage>
#include <poppler-qt6.h>

QRectF PdfInkBox(const QString &path, QRectF regionMm, int page, double dpi)
{
    const auto doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked() || page < 0 || page >= doc->numPages())
        return {};
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    const auto pdfPage = doc->page(page);
    if (!pdfPage)
        return {};
    const QImage image = pdfPage->renderToImage(dpi, dpi);
    const double pixelsPerMm = dpi / 25.4;
    const QRect region = QRectF(regionMm.topLeft() * pixelsPerMm, regionMm.size() * pixelsPerMm)
                             .toAlignedRect()
                             .intersected(image.rect());
    QRect ink;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    if (ink.isEmpty())
        return {};
    return QRectF(QPointF(ink.topLeft()) / pixelsPerMm, QSizeF(ink.size()) / pixelsPerMm);
}

#include "tests/support/pdfink.h"

#include "tests/support/pdfread.h"

#include <poppler-qt6.h>

namespace {

// The region of the rendered page as a mask: ink 0 where `isInk` takes the pixel, paper 255.
template <typename IsInk>
QImage RenderedMask(const QString &path, QRectF regionMm, int page, double dpi, PdfFrame frame,
                    IsInk isInk)
{
    const auto doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked() || page < 0 || page >= doc->numPages())
        return {};
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    const auto pdfPage = doc->page(page);
    if (!pdfPage)
        return {};
    const QImage image = pdfPage->renderToImage(
        dpi, dpi, -1, -1, -1, -1,
        frame == PdfFrame::AsShown ? Poppler::Page::Rotate0 : UndoRotation(*pdfPage));
    const double pixelsPerMm = dpi / 25.4;
    const QRect region = QRectF(regionMm.topLeft() * pixelsPerMm, regionMm.size() * pixelsPerMm)
                             .toAlignedRect()
                             .intersected(image.rect());
    QImage mask(region.size(), QImage::Format_Grayscale8);
    mask.fill(255);
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                mask.scanLine(y - region.top())[x - region.left()] = 0;
        }
    }
    mask.setOffset(region.topLeft());
    return mask;
}

} // namespace

QImage PdfInkMask(const QString &path, QRectF regionMm, int page, double dpi, PdfFrame frame)
{
    return RenderedMask(path, regionMm, page, dpi, frame,
                        [](QRgb pixel) { return qGray(pixel) < 128; });
}

QImage PdfRedInkMask(const QString &path, QRectF regionMm, int page, double dpi, PdfFrame frame)
{
    return RenderedMask(path, regionMm, page, dpi, frame,
                        [](QRgb pixel) { return IsMostlyRed(pixel); });
}

bool IsMostlyRed(QRgb pixel)
{
    // Red ink over white paper keeps the red and takes green and blue away: a pixel more than
    // about half covered by it has lost half of them; black or grey ink takes all three.
    return qRed(pixel) >= 128 && qRed(pixel) - qMax(qGreen(pixel), qBlue(pixel)) >= 100;
}

QImage ImageInkMask(const QImage &page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    QImage mask(gray.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *from = gray.constScanLine(y);
        uchar *to = mask.scanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            to[x] = from[x] < 128 ? 0 : 255;
    }
    return mask;
}

QRectF MaskInkBox(const QImage &mask, QRectF regionMm, double dpi)
{
    const double pixelsPerMm = dpi / 25.4;
    const QRect region = QRectF(regionMm.topLeft() * pixelsPerMm, regionMm.size() * pixelsPerMm)
                             .toAlignedRect()
                             .translated(-mask.offset())
                             .intersected(mask.rect());
    QRect ink;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (mask.constScanLine(y)[x] == 0)
                ink |= QRect(x, y, 1, 1);
        }
    }
    if (ink.isEmpty())
        return {};
    return QRectF(QPointF(mask.offset() + ink.topLeft()) / pixelsPerMm,
                  QSizeF(ink.size()) / pixelsPerMm);
}

QRectF PdfInkBox(const QString &path, QRectF regionMm, int page, double dpi, PdfFrame frame)
{
    const QImage mask = PdfInkMask(path, regionMm, page, dpi, frame);
    return MaskInkBox(mask, regionMm, dpi);
}

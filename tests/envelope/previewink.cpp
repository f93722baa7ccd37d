#include "previewink.h"

#include "platform/picturebox.h"
#include "platform/screen.h"
#include "tests/support/pdfink.h"

#include <QColor>

double MmPerImagePixel(const PictureBox &box)
{
    // 1440 twips to the inch, 25.4 mm to the inch.
    const double ratio = box.Image().devicePixelRatio();
    return Screen.TwipsPerPixelX() * 25.4 / 1440.0 / (ratio > 0 ? ratio : 1.0);
}

namespace {

template <typename IsInk> Ink InkWhere(const PictureBox &box, QRectF regionMm, IsInk isInk)
{
    const QImage image = box.Image();
    const double mm = MmPerImagePixel(box);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!regionMm.isEmpty() && !regionMm.contains(QPointF((x + 0.5) * mm, (y + 0.5) * mm)))
                continue;
            if (!isInk(image.pixel(x, y)))
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    Ink ink;
    if (right < 0)
        return ink;
    ink.any = true;
    ink.mm = QRectF(left * mm, top * mm, (right + 1 - left) * mm, (bottom + 1 - top) * mm);
    return ink;
}

} // namespace

Ink InkOf(const PictureBox &box, QRectF regionMm, bool red)
{
    return InkWhere(box, regionMm, [red](QRgb pixel) {
        return qGray(pixel) < 192 && (red || !IsMostlyRed(pixel));
    });
}

Ink RedInkOf(const PictureBox &box, QRectF regionMm)
{
    return InkWhere(box, regionMm, IsMostlyRed);
}

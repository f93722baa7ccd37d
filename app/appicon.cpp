#include "app/appicon.h"

#include <QPainter>
#include <QPixmap>

QImage EmblaroIconImage(int size)
{
    // An image rather than a pixmap, so that a build step without a window system can paint it.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    p.scale(s, s);

    // An upright 長形 envelope, a little taller than wide.
    const QRectF body(14, 4, 36, 56);
    p.setPen(QPen(QColor(0x6b, 0x5a, 0x3c), 1.5));
    p.setBrush(QColor(0xf6, 0xec, 0xd4));
    p.drawRoundedRect(body, 2, 2);

    // Seven postal-code boxes across the top right, in the red they are printed in.
    p.setPen(QPen(QColor(0xd0, 0x2b, 0x2b), 1.0));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 7; ++k)
        p.drawRect(QRectF(19.5 + k * 4.0, 8, 3.2, 4.5));

    // Columns of address text, read from the right: a long address, then the name.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawRoundedRect(QRectF(41, 17, 3, 30), 1.2, 1.2);
    p.drawRoundedRect(QRectF(35, 21, 3, 20), 1.2, 1.2);
    p.drawRoundedRect(QRectF(26.5, 19, 5, 36), 2, 2);
    p.end();
    return image;
}

QIcon EmblaroIcon()
{
    QIcon icon;
    for (int size : EmblaroIconSizes)
        icon.addPixmap(QPixmap::fromImage(EmblaroIconImage(size)));
    return icon;
}

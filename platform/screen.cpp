/*
 * Converts twips to pixels with a ratio read from the primary screen on each call, unless a
 * positive fixed value is set.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

ScreenObject Screen;

namespace {

float TwipsPerPixel(bool across)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi =
        screen ? (across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    // Without a screen or a positive DPI, 96 is used; at 144 DPI a pixel is 10 twips.
    return float(1440.0 / (dpi > 0 ? dpi : 96.0));
}

} // namespace

float ScreenObject::TwipsPerPixelX() const
{
    return fixed_ > 0 ? fixed_ : TwipsPerPixel(true);
}

float ScreenObject::TwipsPerPixelY() const
{
    return fixed_ > 0 ? fixed_ : TwipsPerPixel(false);
}

void ScreenObject::SetTwipsPerPixelForTest(float twipsPerPixel)
{
    fixed_ = twipsPerPixel;
}

int ScreenObject::PixelsX(float twips) const
{
    return int(std::lround(twips / TwipsPerPixelX()));
}

int ScreenObject::PixelsY(float twips) const
{
    return int(std::lround(twips / TwipsPerPixelY()));
}

QRect ScreenObject::PixelRect(float left, float top, float width, float height) const
{
    // Sizes are rounded apart from positions, so equal widths stay equal anywhere: 100 twips at 15
    // per pixel make 7.
    return QRect(PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height));
}

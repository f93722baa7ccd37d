#pragma once

#include <QRect>

// The screen metrics the window is laid out with. Window and control extents are given in
// twips (1440 to the inch); the screen's logical resolution turns them into pixels.
class ScreenObject
{
public:
    // Twips per logical pixel across and down: 1440 / the primary screen's logical DPI
    // (15 at 96 DPI). A fixed value set for tests wins.
    float TwipsPerPixelX() const;
    float TwipsPerPixelY() const;
    void SetTwipsPerPixelForTest(float twipsPerPixel); // 0 returns to the screen's value

    // Twips to logical pixels, rounded to the nearest pixel.
    int PixelsX(float twips) const;
    int PixelsY(float twips) const;
    QRect PixelRect(float left, float top, float width, float height) const;

private:
    float fixed_ = 0;
};

extern ScreenObject Screen;

#pragma once

#include <QIcon>
#include <QImage>
#include <array>

// The program's icon: an envelope with the red postal-code boxes and a vertical address column.
// One painting serves both the window, which paints it at run time, and the icon theme of the
// desktop, whose PNG files a build step writes with the same routine.

// The square sizes, in pixels, the icon is made in.
constexpr std::array<int, 7> EmblaroIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The icon painted at size × size pixels on a transparent ground.
QImage EmblaroIconImage(int size);

// Every size of EmblaroIconSizes, for the window.
QIcon EmblaroIcon();

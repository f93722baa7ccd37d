#pragma once

#include <QString>
#include <cstdint>

class QMenuBar;
class QWidget;

// The menu-bar calls the window makes at start-up.
using HMENU = QMenuBar *;

constexpr std::uint32_t MF_STRING = 0x0000;
constexpr std::uint32_t MF_DISABLED = 0x0002;
constexpr std::uint32_t MF_RIGHTJUSTIFY = 0x4000;

// The menu bar of the window (a QMainWindow), or null.
HMENU GetMenu(QWidget *hwnd);

// Adds a text item. With MF_RIGHTJUSTIFY it stands at the right end of the bar; with
// MF_DISABLED it is drawn in normal colours but cannot be chosen. Returns non-zero on success.
int AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const QString &text);

int DrawMenuBar(QWidget *hwnd);

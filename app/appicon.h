#pragma once

#include <QIcon>

// The window's icon: an envelope with the red postal-code boxes and a vertical address column,
// painted at run time in every size the desktop asks for.
QIcon EmblaroIcon();

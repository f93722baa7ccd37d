#pragma once

#include "platform/printer.h"

// The page set-up every envelope print makes: landscape, user-defined paper of Height × Width
// twips (long × short side), positions in millimetres.
inline void SetUpEnvelopePage(PrinterObject &printer, int heightTwips, int widthTwips)
{
    printer.ScaleMode = 6;
    printer.Orientation = 2;
    printer.PaperSize = 256;
    printer.Height = heightTwips;
    printer.Width = widthTwips;
}

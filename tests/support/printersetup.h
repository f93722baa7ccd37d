#pragma once

#include "platform/print/printer.h"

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

// A name in 26 pt bold vertical type on a 長形３号 page (260 × 120 mm), where the addressee
// layout puts it (65 mm along, 56 mm in from the top): the document the CUPS tests send.
inline void PrintChou3Name(PrinterObject &printer)
{
    SetUpEnvelopePage(printer, 14742, 6804);
    printer.FontName = QStringLiteral("@ＭＳ 明朝");
    printer.FontSize = 26;
    printer.FontBold = true;
    printer.CurrentX = 65;
    printer.CurrentY = 56;
    printer.Print(QStringLiteral("山田太郎"));
}

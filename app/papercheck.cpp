#include "app/papercheck.h"

#include "platform/dialogs.h"
#include "platform/print/cups/paper.h"
#include "platform/print/printer.h"

using namespace Qt::Literals::StringLiterals;

std::optional<Module1::EnvelopePage> SidePage(Module1::EnvelopeSide side, float envelopeSize)
{
    return side == Module1::EnvelopeSide::Sender ? Module1::SenderPage(envelopeSize)
                                                 : Module1::AddresseePage(envelopeSize);
}

bool PaperAccepted(const std::optional<Module1::EnvelopePage> &page)
{
    if (!page)
        return true;
    const QString printer = Printer.DeviceName();
    const PaperFit fit = CheckPrinterPaper(printer, page->uprightMm);
    if (fit == PaperFit::Cancelled)
        return false;
    if (fit != PaperFit::DoesNotTake)
        return true;
    return MsgBox(PaperQuestion(page->envelopeName, printer), vbYesNo | vbQuestion) == vbYes;
}

QString PaperRefusal(const std::optional<Module1::EnvelopePage> &page)
{
    if (!page)
        return {};
    const QString printer = Printer.DeviceName();
    if (CheckPrinterPaper(printer, page->uprightMm) != PaperFit::DoesNotTake)
        return {};
    return PaperMismatch(page->envelopeName, printer) +
           u"印刷しませんでした。このまま印刷するには --ignore-paper-size を付けて下さい。"_s;
}

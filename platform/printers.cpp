/*
 * Lists the system's printers with the PDF printer last, asking anew on each call, and settles
 * which device is current.
 */
#include "platform/printer.h"

#include <QPrinterInfo>

PrinterCollection Printers;

QList<PrinterItem> PrinterCollection::Items() const
{
    QList<PrinterItem> items;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (const QString &name : names) {
        // A system printer of the same name is skipped, so the PDF entry appears once.
        if (name != PdfPrinterName)
            items.append(PrinterItem{name});
    }
    items.append(PrinterItem{PdfPrinterName});
    return items;
}

int PrinterCollection::Count() const
{
    return int(Items().size());
}

PrinterItem PrinterCollection::operator()(int index) const
{
    const QList<PrinterItem> items = Items();
    if (index < 0 || index >= items.size())
        return {};
    return items.at(index);
}

QString DefaultPrinterName()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? PdfPrinterName : name;
}

QString PrinterObject::DeviceName() const
{
    // The default is looked up on first use and then kept until another printer is assigned.
    if (deviceName_.isEmpty())
        deviceName_ = DefaultPrinterName();
    return deviceName_;
}

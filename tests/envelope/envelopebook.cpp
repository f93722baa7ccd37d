#include "envelopebook.h"

#include "data/addressbook.h"
#include "data/csvreader.h"
#include "data/settings.h"
#include "envelope/addressee.h"
#include "platform/print/printer.h"
#include "text/normalise.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

bool LoadEnvelopeBook()
{
    QFile file(QStringLiteral(EMBLARO_FIXTURES "/envelope/book.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    BookRead read = ReadAddressCsv(file.readAll());
    if (read.refused || !read.problems.empty())
        return false;
    Module1::StoreAddressBook(std::move(read.records));
    return true;
}

void UseLayout(float envelopeSize, float shiftDown, float shiftLeft, const QString &verticalFont)
{
    PrintSettings settings = Module1::GetSettings();
    settings.EnvelopeSize = envelopeSize;
    settings.ShiftDown = shiftDown;
    settings.ShiftLeft = shiftLeft;
    settings.VerticalFont = verticalFont;
    settings.HyphenChar = u"ー"_s;
    Module1::PutSettings(settings);
}

void NormaliseBook()
{
    for (std::int32_t n = 1; n <= Module1::BookCount(); ++n)
        Module1::NormaliseRecord(n);
}

QString PrintFrontOnPdfThenOn(const QString &queue, bool closed)
{
    PrintSettings settings = Module1::GetSettings();
    settings.FlapClosed = closed;
    Module1::PutSettings(settings);
    Printer = PrinterItem{PdfPrinterName};
    Module1::PrintFront(1);
    const QString pdf = Printer.LastDocument();
    Printer = PrinterItem{queue};
    Module1::PrintFront(1);
    Printer = PrinterItem{PdfPrinterName};
    settings.FlapClosed = false;
    Module1::PutSettings(settings);
    return pdf;
}

int PdfFileCount()
{
    return int(QDir(QDir::homePath() + u"/PDF"_s).entryList({u"*.pdf"_s}, QDir::Files).size());
}

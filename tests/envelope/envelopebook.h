#pragma once

#include <QString>

// What the envelope tests share: the fixture book and the settings a layout is drawn with.

// Reads tests/fixtures/envelope/book.csv into AddressBook; false when it cannot be read.
bool LoadEnvelopeBook();

// Puts settings with these layout values; the dash is the default "ー".
void UseLayout(float envelopeSize, float shiftDown = 0, float shiftLeft = 0,
               const QString &verticalFont = QStringLiteral("@ＭＳ 明朝"));

// Normalises every entry of the book, as previewing each of them would.
void NormaliseBook();

// Entry 1's addressee side printed with the flap as `closed` says, first on "PDF" and then on
// `queue`; the printer is "PDF" again and the flap open after it. The PDF's path.
QString PrintFrontOnPdfThenOn(const QString &queue, bool closed);

// The PDF files the "PDF" printer has written into the home folder so far.
int PdfFileCount();

// Millimetres of a length in points.
inline double PointsToMm(double points)
{
    return points * 25.4 / 72.0;
}

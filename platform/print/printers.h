#pragma once

#include <QString>
#include <QUrl>

// Why the current printer may be the built-in "PDF": the system's default printer is current at
// start, and "PDF" stands in when there is none, or when no scheduler answered at all. The
// second case is told to the user at the first print, so the PDF is not taken for paper.

// True once DefaultPrinterName has chosen "PDF" because no scheduler could be reached, until
// the user chooses a printer (ForgetPdfFallback).
bool PdfForLackOfScheduler();
void ForgetPdfFallback();

// The page where the scheduler shows and changes a queue's settings: its web interface on the
// scheduler's host (this machine when CUPS_SERVER names a local socket).
QUrl PrinterSettingsUrl(const QString &printer);

#pragma once

// Why the current printer may be the built-in "PDF": the system's default printer is current at
// start, and "PDF" stands in when there is none, or when no scheduler answered at all. The
// second case is told to the user at the first print, so the PDF is not taken for paper.

// True once DefaultPrinterName has chosen "PDF" because no scheduler could be reached, until
// the user chooses a printer (ForgetPdfFallback).
bool PdfForLackOfScheduler();
void ForgetPdfFallback();

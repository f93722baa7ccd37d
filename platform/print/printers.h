#pragma once

#include "platform/print/cups/messages.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <optional>
#include <thread>

// Why the current printer may be the built-in "PDF": the system's default printer is current at
// start, and "PDF" stands in when there is none, or when no scheduler answered at all. The
// second case is told to the user at the first print, so the PDF is not taken for paper.

// True once DefaultPrinterName has chosen "PDF" because no scheduler could be reached, until
// the user chooses a printer (ForgetPdfFallback).
bool PdfForLackOfScheduler();
void ForgetPdfFallback();

// Why the last look at the printers or the default printer got no answer (no scheduler, one
// that does not answer, a cancel); nothing when the scheduler answered.
std::optional<CupsTrouble> SchedulerTrouble();

// The page where the scheduler shows and changes a queue's settings: its web interface on the
// scheduler's host (this machine when CUPS_SERVER names a local socket).
QUrl PrinterSettingsUrl(const QString &printer);

// Finds the system's default printer on a thread of its own, so that a window can appear at
// once whatever the scheduler is doing. When the answer comes it makes that printer current
// unless one already is (a print that could not wait asked for itself), and emits Found with
// the current printer's name on the thread the lookup lives in. Deleting the lookup stops it.
class DefaultPrinterLookup : public QObject
{
    Q_OBJECT
public:
    explicit DefaultPrinterLookup(QObject *parent = nullptr);
    ~DefaultPrinterLookup() override;

signals:
    void Found(const QString &printer);

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// True while a DefaultPrinterLookup is still asking: the default printer is not known yet.
bool DefaultPrinterPending();

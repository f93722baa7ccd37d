#pragma once

#include <QByteArray>
#include <QString>

// What the user is told about CUPS, in our own Japanese whatever the locale: libcups has
// Japanese of its own only for a Japanese locale, and its English must never reach the user.

enum class CupsTrouble {
    Unreachable,    // no scheduler answers on its address
    NoAnswer,       // it took the connection, then did not answer within the time allowed
    PrinterGone,    // the scheduler answers but has no such printer (any more)
    NotAccepting,   // the printer is there but rejects jobs
    Refused,        // another IPP error: its status says which
    Cancelled,      // the user cancelled the wait
    DataUnreadable, // the document could not be read to be sent
};

// The sentence for a job that could not be sent to `printer`. `ippStatus` is the scheduler's
// answer for Refused; `seconds` the time waited for NoAnswer.
QString CupsTroubleMessage(CupsTrouble trouble, const QString &printer, int ippStatus = 0,
                           int seconds = 0);

// An IPP status code in our words ("プリンターがジョブを受け付けていません"); a code we do not
// know is given by its number.
QString IppStatusText(int status);

// A job-state-reasons or printer-state-reasons keyword ("media-jam", "media-empty-error") in our
// words; empty for keywords that tell the user nothing ("none", "job-printing") or that we do
// not know, so an English keyword is never shown.
QString CupsReasonText(const QByteArray &keyword);

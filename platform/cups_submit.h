#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSizeF>
#include <QString>

// Sends one PDF document, read from `pdf` to its end in pieces, to a CUPS destination and
// returns the job's id. Every answer of the
// scheduler is checked: a destination that is gone, a scheduler that does not answer or a job
// that is refused throws RuntimeError whose description quotes CUPS's reason, and a job left
// half-sent is cancelled.
// The sheet is `uprightMm` (short × long side) as it is fed; a landscape page is turned onto it.
int SubmitPdfToCups(const QString &printer, QIODevice &pdf, const QSizeF &uprightMm, bool landscape,
                    const QString &title);

// The PWG self-describing name of a custom sheet of `uprightMm` (short × long side), asked for
// when the destination has no size of its own within a millimetre of it.
QByteArray CupsMediaName(const QSizeF &uprightMm);

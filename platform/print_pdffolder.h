#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The built-in printer "PDF" keeps every document as a new file in the folder PDF of the user's
// home folder.
QString PdfFolderPath();

// Writes `pdf` as a new file in `folder` (made when missing), named after `when`:
// Emblaro-YYYYMMDD-HHMMSS.pdf, then -2, -3 ... so that no file there is ever replaced.
// Returns the file's path. Throws RuntimeError, leaving no partial file, when the folder cannot
// be made or the file cannot be written whole (a full disk, no permission).
QString SavePdfInFolder(const QByteArray &pdf, const QString &folder, const QDateTime &when);

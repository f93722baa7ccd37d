#pragma once

#include "tests/support/pdfread.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>

// One page printed through the "PDF" printer and read back, positions in millimetres of the
// page as it lies (landscape for the envelopes): x to the right, y down.
struct PrintedPage
{
    bool ok = false;
    QString problem; // why ok is false
    QString path;
    PdfPageInfo info;
    QList<PdfChar> chars;

    // The character with this text whose cell corner lies nearest `at`, or null.
    const PdfChar *CharNear(const QString &text, QPointF at) const;
    // The character with this text whose box's centre lies nearest `at`, or null.
    const PdfChar *CentredNear(const QString &text, QPointF at) const;
    // Empty when the page lies landscape, `sizeMm` across and down; otherwise what it is.
    QString WrongLandscapeSize(QSizeF sizeMm) const;
    // Empty when a character with this text has its cell corner within 0.2 mm of `at`;
    // otherwise what was found instead. `found` gets the nearest such character, if any.
    QString Misplaced(const QString &text, QPointF at, const PdfChar **found = nullptr) const;
    // Whether any character's cell corner lies within `radius` of `at` on both axes.
    bool AnyCharWithin(QPointF at, double radius) const;
};

// Runs `print`, which must end exactly one document, and reads the one page it wrote.
PrintedPage PrintAndRead(const std::function<void()> &print);

// How far a character's cell corner (the top-left corner of its box on the landscape page,
// where the placement routines put the text) lies from `at`: the larger of the two axes, mm.
double CellCornerDistance(const PdfChar &c, QPointF at);
QString DescribeChar(const PdfChar &c, QPointF expected);

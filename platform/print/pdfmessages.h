#pragma once

#include <QString>

// What can go wrong while a PDF document is written, and what the user is told of it. The
// writer reports problems by kind; every sentence the user reads is made here.
struct PdfProblem
{
    enum Kind {
        FontNotEmbeddable, // the face's data cannot be read or is no TrueType or OpenType font
        FontNotSubset,     // HarfBuzz could not make the subset of the glyphs used
        GlyphWithoutText,  // a glyph stands for no character: it is drawn, the text layer lacks it
        WriteFailed,       // the device took fewer bytes than it was given
    };
    Kind kind = WriteFailed;
    QString family; // the face concerned, for the font problems
};

QString PdfProblemMessage(const PdfProblem &problem);

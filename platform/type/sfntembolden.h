#pragma once

#include <QByteArray>
#include <QString>

// An emboldened copy of a TrueType face, made from the face's own tables, for bold on paper: a
// face that is itself bold prints as text (each character once in the PDF's text layer) at the
// cost of regular text, where stroking each glyph's outline over it writes a path per glyph.
//
// Every simple glyph's contours grow outward by `growthPerEm` / 2 of the em on each side, so
// that every stroke is `growthPerEm` of the em thicker and stays centred where it was; composite
// glyphs keep their references to the grown glyphs. Glyph order, advances, cmap and the layout
// tables are kept, so a glyph id shaped with the regular face names the same character here.
// Hinting (instructions, cvt, fpgm, prep, device metrics) and embedded bitmaps are dropped: they
// fit the regular outlines only. The name table names the face `family` with the style "Bold"
// and the PostScript name `postScriptName`.
struct EmboldenedFace
{
    bool ok = false;
    QByteArray bytes; // the whole font file
    QString error;    // why not, for the log; never shown to the user
};

EmboldenedFace EmboldenFace(const QByteArray &fontFile, int faceIndex, double growthPerEm,
                            const QString &family, const QString &postScriptName);

// The PostScript name a face file gives itself (name id 6), empty when it has none.
QString FacePostScriptName(const QByteArray &fontFile, int faceIndex);

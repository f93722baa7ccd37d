#pragma once

#include <QRawFont>
#include <QString>

// Bold on paper in a face that has no bold style: an emboldened copy of the face (see
// sfntembolden.h), made once per face file into the user's cache folder, and loaded from there
// by Qt itself, so that its PDF engine embeds it as text like any installed face.
//
// The copy's file is named after the face file's path, size and modification time: a changed
// face gets a new copy, and the copy of its former state is removed. Made on first use only,
// since a large face takes a moment and most faces are never printed bold.

// The synthetic bold adds a twenty-fourth of the em to every stroke, half on each side: the
// emboldened copy grows its outlines so, the fallback strokes them with a pen that wide, and
// the screen's double strike moves its copy as far, so paper and preview carry one weight.
inline constexpr double BoldGrowthPerEm = 1.0 / 24;

// The QRawFont the printed page draws `family`'s bold with, at the given pixel size; invalid
// when no emboldened copy can be made or loaded (no face file, an unwritable cache folder, a
// full disk): the caller then emboldens the regular face itself.
QRawFont PrintBoldFontFor(const QString &family, qreal pixelSize);

// How the copy of one face file came to be, for callers that look at the cache itself.
struct BoldFaceFile
{
    bool ok = false;
    QString path;      // the copy in the cache folder
    QString family;    // the family Qt knows the copy by
    bool made = false; // made now rather than found
    QString error;     // why not, for the log
};

// The copy of the face file's `faceIndex`th face in `cacheFolder`, made when it is missing or
// stale, and registered with Qt's font database.
BoldFaceFile BoldFaceFileFor(const QString &sourcePath, int faceIndex, const QString &cacheFolder,
                             const QString &family);

// The installed font file a family is loaded from, and its face index; empty when fontconfig
// names none.
struct FaceFile
{
    QString path;
    int index = 0;
};
FaceFile FaceFileOf(const QString &family);

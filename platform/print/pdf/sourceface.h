#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <hb.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ShapingFont;

namespace Pdf {

// The tables a PDF's CIDFont is embedded with.
constexpr std::array<hb_tag_t, 10> KeptTables = {
    HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
    HB_TAG('m', 'a', 'x', 'p'), HB_TAG('l', 'o', 'c', 'a'), HB_TAG('g', 'l', 'y', 'f'),
    HB_TAG('C', 'F', 'F', ' '), HB_TAG('n', 'a', 'm', 'e'), HB_TAG('O', 'S', '/', '2'),
    HB_TAG('p', 'o', 's', 't')};

// A big-endian value of a font table at `offset`; 0 past its end.
std::uint16_t ReadU16(const QByteArray &table, int offset);
std::uint32_t ReadU32(const QByteArray &table, int offset);

// The face data a subset is cut from, made once per face and kept.
struct SourceFace
{
    hb_face_t *face = nullptr; // null for a face that cannot be embedded
    bool outlines = false;     // TrueType outlines (glyf); otherwise CFF
    // The installed file's character map, read once; null for a face put together from Qt's
    // tables, which has none. See SubsetFace.
    struct CharacterMap
    {
        std::vector<std::pair<quint32, quint32>> characters; // (character, glyph), in order
        std::vector<std::pair<quint32, quint32>> byGlyph;    // (glyph, character), in order
        std::string variations; // the format 14 table of variation sequences, if any
    };
    std::shared_ptr<const CharacterMap> characterMap;
};

// The face of `font` as a subset is cut from it: its installed file when it has one, else the
// tables of the font Qt paints with. Made once for each family, for as long as the program runs
// (as the shaping fonts are).
SourceFace SourceFaceFor(const ShapingFont &font);

// Makes the source face of the Windows face `faceName` now (its character map read), so that
// the first document that embeds it does not: for the idle moment after a window's start.
void PrepareSourceFace(const QString &faceName);

// What the subsetter reads for the glyphs `glyphs` of `source`: the installed file, but with a
// character map of only the glyphs kept. The subsetter walks the whole character map to learn
// the characters of the glyphs it keeps (they set the OS/2 table's character ranges); over a
// Japanese font's tens of thousands of characters that walk cost more than the rest of a
// one-page document. The characters it learns, and so the subset, are the same.
hb_face_t *SubsetFace(const SourceFace &source, const std::map<quint32, bool> &glyphs);

} // namespace Pdf

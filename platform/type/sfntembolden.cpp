/*
 * Builds a bolder copy of one TrueType face and returns it as a complete font file in memory. The
 * state shared by the steps is a map from table tag to bytes: entries start as views into the
 * input, changed ones are replaced, and the map's order becomes the order of the new directory.
 * Simple glyphs are loaded through FreeType, grown by GrowOutline and encoded again, while
 * composites are copied byte for byte. Offsets, bearings, the font box and the point maximum
 * follow from the grown outlines, so the tables holding them are finished after the glyph loop,
 * and the file checksum comes last because it covers everything else.
 */
#include "platform/type/sfntembolden.h"

#include "platform/type/outlinegrow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ft2build.h>
#include <map>
#include <vector>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

using namespace Qt::Literals::StringLiterals;

namespace {

using Tag = uint32_t;

// The first character lands in the highest byte, so "head" becomes 0x68656164 and comparing tags
// as numbers sorts them as their bytes would. Four characters are read, which is why a short tag
// is padded, as in "cvt ".
constexpr Tag MakeTag(const char *s)
{
    return Tag(uint8_t(s[0])) << 24 | Tag(uint8_t(s[1])) << 16 | Tag(uint8_t(s[2])) << 8 |
           Tag(uint8_t(s[3]));
}

// Reads a big-endian value. A position outside the data gives 0 instead of failing, so callers
// catch short tables by size checks or by rejecting a zero count.
uint16_t U16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}

int16_t S16(const QByteArray &b, qsizetype at)
{
    // The cast reads the same bits as two's complement: 0xFFF6 becomes -10.
    return int16_t(U16(b, at));
}

uint32_t U32(const QByteArray &b, qsizetype at)
{
    return uint32_t(U16(b, at)) << 16 | U16(b, at + 2);
}

// Does no bounds check of its own, so callers must know that the table is long enough. Writing to
// a table that is still a view of the input makes QByteArray take its own copy first, leaving the
// input untouched.
void Put16(QByteArray &b, qsizetype at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void Put32(QByteArray &b, qsizetype at, uint32_t v)
{
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}

void Append16(QByteArray &b, uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}

void Append32(QByteArray &b, uint32_t v)
{
    Append16(b, uint16_t(v >> 16));
    Append16(b, uint16_t(v));
}

// The sfnt checksum: big-endian 32-bit words summed, wrapping on overflow, with a short tail
// filled up with zeros. The bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
uint32_t Checksum(const QByteArray &b)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(b.constData());
    const qsizetype whole = b.size() & ~qsizetype(3);
    uint32_t sum = 0;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
               uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
    uint32_t last = 0;
    for (qsizetype i = whole; i < whole + 4; ++i)
        last = last << 8 | (i < b.size() ? bytes[i] : 0);
    return whole < b.size() ? sum + last : sum;
}

// The tables of one face of the file (of a collection's `faceIndex`th face).
bool ReadTables(const QByteArray &file, int faceIndex, std::map<Tag, QByteArray> &tables)
{
    qsizetype directory = 0;
    // A collection has its face count at byte 8 and then one directory offset per face from byte
    // 12, so face 2 is found through the offset at byte 20. A plain font has its directory at 0
    // and accepts face 0 alone.
    if (U32(file, 0) == MakeTag("ttcf")) {
        if (faceIndex < 0 || uint32_t(faceIndex) >= U32(file, 8))
            return false;
        directory = U32(file, 12 + 4 * qsizetype(faceIndex));
    } else if (faceIndex != 0) {
        return false;
    }
    // The directory is a 12-byte header followed by 16-byte records; checking the whole of it here
    // keeps the record reads below inside the file.
    const uint16_t count = U16(file, directory + 4);
    if (count == 0 || directory + 12 + 16 * qsizetype(count) > file.size())
        return false;
    for (uint16_t t = 0; t < count; ++t) {
        const qsizetype record = directory + 12 + 16 * qsizetype(t);
        // Table offsets count from the start of the file, in a collection too, so `directory` is
        // not added. Both values are widened before they are added, so that the sum is not cut to
        // 32 bits.
        const qsizetype offset = U32(file, record + 8), length = U32(file, record + 12);
        if (offset + length > file.size())
            return false;
        // Views into the file: a table is copied only when it is changed.
        tables[U32(file, record)] = QByteArray::fromRawData(file.constData() + offset, length);
    }
    return true;
}

QByteArray NameTable(const QString &family, const QString &postScriptName)
{
    // Windows Unicode names in US English: what fontconfig and Qt read for a face's names.
    const std::vector<std::pair<uint16_t, QString>> names = {
        {1, family},         {2, u"Bold"_s}, {3, postScriptName}, {4, family + u" Bold"_s},
        {6, postScriptName},
    };
    QByteArray strings;
    QByteArray table;
    Append16(table, 0);
    Append16(table, uint16_t(names.size()));
    // Where the strings begin: a 6-byte header and 12 bytes per record, so 66 for five names.
    Append16(table, uint16_t(6 + 12 * names.size()));
    // Name records have to be sorted, and the other keys are equal here, so the list above must
    // stay in ascending order of id.
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text)
            Append16(utf16, c.unicode());
        Append16(table, 3);
        Append16(table, 1);
        Append16(table, 0x409);
        Append16(table, id);
        // Length and position are in bytes, not characters, and the position counts from the start
        // of the string area. It must be taken before the text is appended.
        Append16(table, uint16_t(utf16.size()));
        Append16(table, uint16_t(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

struct Box
{
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// A simple glyph in the glyf table's own encoding, without instructions, added to `glyph`.
void EncodeSimpleGlyph(const GlyphOutline &outline, QByteArray &glyph, Box &box)
{
    // Absolute positions are rounded, halves upward (2.5 to 3, -2.5 to -2), and the differences
    // are taken afterwards, so rounding errors do not add up along a contour.
    std::vector<std::pair<long, long>> at(outline.points.size());
    for (std::size_t p = 0; p < at.size(); ++p)
        at[p] = {long(std::floor(outline.points[p].x + 0.5)),
                 long(std::floor(outline.points[p].y + 0.5))};
    // Starting from the first point keeps the origin out of the box unless the glyph reaches it.
    // The outline must therefore have at least one point.
    box = {at[0].first, at[0].second, at[0].first, at[0].second};
    for (const auto &[x, y] : at) {
        box.xMin = std::min(box.xMin, x);
        box.yMin = std::min(box.yMin, y);
        box.xMax = std::max(box.xMax, x);
        box.yMax = std::max(box.yMax, y);
    }
    Append16(glyph, uint16_t(outline.contourEnds.size()));
    Append16(glyph, uint16_t(box.xMin));
    Append16(glyph, uint16_t(box.yMin));
    Append16(glyph, uint16_t(box.xMax));
    Append16(glyph, uint16_t(box.yMax));
    for (const uint16_t end : outline.contourEnds)
        Append16(glyph, end);
    Append16(glyph, 0); // no instructions
    QByteArray flags, xs, ys;
    flags.reserve(qsizetype(at.size()));
    xs.reserve(2 * qsizetype(at.size()));
    ys.reserve(2 * qsizetype(at.size()));
    // Coordinates are stored as steps from the previous point, the first one from (0, 0), and the
    // steps run on across contour ends.
    long x = 0, y = 0;
    for (std::size_t p = 0; p < at.size(); ++p) {
        uint8_t flag = outline.points[p].onCurve ? 0x01 : 0x00;
        const long dx = at[p].first - x, dy = at[p].second - y;
        x = at[p].first;
        y = at[p].second;
        // Bit 0x02 says that x takes one byte, and 0x10 then gives its sign; without 0x02, 0x10
        // means no x bytes at all. A step of -30 gives 0x02 and the byte 30, +30 gives 0x12 and
        // 30, and 300 sets neither bit and takes two bytes. The y bits 0x04 and 0x20 work the same
        // way.
        if (dx == 0) {
            flag |= 0x10; // same x
        } else if (std::labs(dx) < 256) {
            flag |= dx > 0 ? 0x12 : 0x02;
            xs.append(char(std::labs(dx)));
        } else {
            Append16(xs, uint16_t(int16_t(dx)));
        }
        if (dy == 0) {
            flag |= 0x20;
        } else if (std::labs(dy) < 256) {
            flag |= dy > 0 ? 0x24 : 0x04;
            ys.append(char(std::labs(dy)));
        } else {
            Append16(ys, uint16_t(int16_t(dy)));
        }
        flags.append(char(flag));
    }
    // The format wants all flags, then all x steps, then all y steps, hence the three separate
    // buffers.
    glyph += flags;
    glyph += xs;
    glyph += ys;
}

// Owns the FreeType handles and releases the face before the library it belongs to. FreeType reads
// the font from the caller's bytes without copying them, so those must outlive this object.
struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    bool Open(const QByteArray &file, int faceIndex)
    {
        // If the library starts but the face does not open, `library` stays set and the destructor
        // still releases it.
        return FT_Init_FreeType(&library) == 0 &&
               FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(file.constData()),
                                  FT_Long(file.size()), faceIndex, &face) == 0;
    }
};

EmboldenedFace Failure(const QString &why)
{
    return {false, {}, why};
}

// Whether every part of the composite glyph at [start, end) is placed by an x/y offset.
bool PlacesPartsByOffset(const QByteArray &glyf, qsizetype start, qsizetype end)
{
    constexpr uint16_t WordArgs = 0x1, XyValues = 0x2, Scale = 0x8, More = 0x20, XyScale = 0x40,
                       TwoByTwo = 0x80;
    // Skips the contour count and the box, ten bytes in all. Starting with More set makes the loop
    // read the first part's record.
    qsizetype at = start + 10;
    uint16_t flags = More;
    while (flags & More) {
        if (at + 4 > end)
            return false;
        flags = U16(glyf, at);
        if (!(flags & XyValues))
            return false;
        // Steps over flags and glyph index (4 bytes), the two offsets (2 or 4) and any scale or
        // matrix. Flags of 0x0B, for example, mean word offsets and one scale: 4 + 4 + 2 = 10
        // bytes.
        at += 4 + ((flags & WordArgs) ? 4 : 2);
        at += (flags & Scale) ? 2 : (flags & XyScale) ? 4 : (flags & TwoByTwo) ? 8 : 0;
    }
    return true;
}

// Moves a side bearing by how far the glyph's edge on that side moved.
void ShiftMetric(QByteArray &table, qsizetype at, int by)
{
    // A glyph with no entry in the table is passed over, leaving the table as it is.
    if (at + 2 <= table.size())
        Put16(table, at, uint16_t(int16_t(S16(table, at) + by)));
}

} // namespace

QString FacePostScriptName(const QByteArray &fontFile, int faceIndex)
{
    FreeTypeFace ft;
    if (!ft.Open(fontFile, faceIndex))
        return {};
    const char *name = FT_Get_Postscript_Name(ft.face);
    // The name belongs to the face, so it is copied into a QString before `ft` is destroyed on
    // return.
    return name ? QString::fromLatin1(name) : QString();
}

EmboldenedFace EmboldenFace(const QByteArray &fontFile, int faceIndex, double growthPerEm,
                            const QString &family, const QString &postScriptName)
{
    std::map<Tag, QByteArray> tables;
    if (!ReadTables(fontFile, faceIndex, tables))
        return Failure(u"not a font file"_s);
    // A face with other than glyf outlines ends here. The check also means that the lookups by []
    // below find real tables and do not insert empty ones.
    for (const char *needed : {"head", "maxp", "loca", "glyf", "hhea", "hmtx"}) {
        if (!tables.count(MakeTag(needed)))
            return Failure(u"no %1 table"_s.arg(QLatin1StringView(needed)));
    }
    // References into a std::map survive insertion and the erasing of other entries, so these stay
    // valid to the end. `loca` and `glyf` show the old data until their entries are assigned after
    // the glyph loop.
    QByteArray &head = tables[MakeTag("head")];
    const QByteArray &loca = tables[MakeTag("loca")];
    const QByteArray &glyf = tables[MakeTag("glyf")];
    if (head.size() < 54)
        return Failure(u"short head table"_s);
    const int upem = U16(head, 18);
    const bool longLoca = S16(head, 50) != 0;
    const int glyphCount = U16(tables[MakeTag("maxp")], 4);
    // The first hMetrics glyphs have four bytes each, advance then bearing; later ones have a
    // two-byte bearing alone. With 3 full entries, the bearing of glyph 5 is at 4 * 3 + 2 * 2 =
    // 16.
    const int hMetrics = U16(tables[MakeTag("hhea")], 34);
    const bool vertical = tables.count(MakeTag("vmtx")) && tables.count(MakeTag("vhea"));
    const int vMetrics = vertical ? U16(tables[MakeTag("vhea")], 34) : 0;
    // loca has one entry more than there are glyphs, since a glyph ends where the next one starts:
    // 100 glyphs need 404 bytes in the long form.
    if (upem == 0 || glyphCount == 0 || loca.size() < (glyphCount + 1) * (longLoca ? 4 : 2))
        return Failure(u"bad glyph tables"_s);

    FreeTypeFace ft;
    if (!ft.Open(fontFile, faceIndex))
        return Failure(u"FreeType cannot open the face"_s);
    // Half the growth on each side of every stroke.
    const double radius = upem * growthPerEm / 2;
    std::size_t mostPoints = 0;

    QByteArray newGlyf;
    newGlyf.reserve(glyf.size() + glyf.size() / 8);
    QByteArray newLoca;
    newLoca.reserve(4 * (glyphCount + 1));
    QByteArray &hmtx = tables[MakeTag("hmtx")];
    QByteArray *vmtx = vertical ? &tables[MakeTag("vmtx")] : nullptr;
    // Begins as the face's own box, so it can widen but never shrink.
    Box fontBox{S16(head, 36), S16(head, 38), S16(head, 40), S16(head, 42)};
    for (int g = 0; g < glyphCount; ++g) {
        // The short form stores half the offset: an entry of 150 means byte 300.
        const qsizetype start =
            longLoca ? qsizetype(U32(loca, 4 * g)) : 2 * qsizetype(U16(loca, 2 * g));
        const qsizetype end =
            longLoca ? qsizetype(U32(loca, 4 * g + 4)) : 2 * qsizetype(U16(loca, 2 * g + 2));
        // Written before any `continue`, so that each glyph has its entry. A skipped glyph adds no
        // bytes, so the next entry repeats the offset, which marks it as empty.
        Append32(newLoca, uint32_t(newGlyf.size()));
        if (end <= start || end > glyf.size())
            continue; // an empty glyph (the space)
        const int contours = S16(glyf, start);
        if (contours < 0) {
            // A composite: its parts grow themselves. One that places a part by matching
            // point numbers cannot be kept, since cut corners renumber the points.
            if (!PlacesPartsByOffset(glyf, start, end))
                return Failure(u"glyph %1 places its parts by points"_s.arg(g));
            newGlyf += glyf.mid(start, end - start);
        } else if (contours > 0) {
            // Loading without scale gives points in font units, the unit of `radius` and of the
            // boxes.
            if (FT_Load_Glyph(ft.face, FT_UInt(g),
                              FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE |
                                  FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0 ||
                ft.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                return Failure(u"glyph %1 does not load"_s.arg(g));
            const FT_Outline &loaded = ft.face->glyph->outline;
            if (loaded.n_points == 0 || loaded.n_contours == 0)
                continue;
            const FT_Orientation orientation =
                FT_Outline_Get_Orientation(const_cast<FT_Outline *>(&loaded));
            GlyphOutline outline;
            outline.points.reserve(std::size_t(loaded.n_points));
            for (int p = 0; p < loaded.n_points; ++p)
                outline.points.push_back({double(loaded.points[p].x), double(loaded.points[p].y),
                                          FT_CURVE_TAG(loaded.tags[p]) == FT_CURVE_TAG_ON});
            for (int c = 0; c < loaded.n_contours; ++c)
                outline.contourEnds.push_back(uint16_t(loaded.contours[c]));
            // An outline with no clear direction has no known outer side, so it is encoded again
            // without being grown.
            if (orientation != FT_ORIENTATION_NONE)
                GrowOutline(outline, radius, orientation == FT_ORIENTATION_TRUETYPE ? 1 : -1);
            // Contour ends and the maxp point count are 16-bit values and could not hold more.
            if (outline.points.size() > 0xFFFF)
                return Failure(u"glyph %1 grows too many points"_s.arg(g));
            mostPoints = std::max(mostPoints, outline.points.size());
            Box box;
            EncodeSimpleGlyph(outline, newGlyf, box);
            // The box in the old glyph header is the reference for the bearings: if xMin goes from
            // 50 to 42, the left bearing drops by 8.
            const Box old{S16(glyf, start + 2), S16(glyf, start + 4), S16(glyf, start + 6),
                          S16(glyf, start + 8)};
            // The bearings keep the origin where it was: FreeType and PDF readers place the
            // outline by them.
            ShiftMetric(hmtx, g < hMetrics ? 4 * g + 2 : 4 * hMetrics + 2 * (g - hMetrics),
                        int(box.xMin - old.xMin));
            // The top bearing is measured downward to the glyph's top edge, so a top that rises by
            // 8 lowers it by 8; hence old minus new, the reverse of the left side.
            if (vmtx)
                ShiftMetric(*vmtx, g < vMetrics ? 4 * g + 2 : 4 * vMetrics + 2 * (g - vMetrics),
                            int(old.yMax - box.yMax));
            fontBox = {std::min(fontBox.xMin, box.xMin), std::min(fontBox.yMin, box.yMin),
                       std::max(fontBox.xMax, box.xMax), std::max(fontBox.yMax, box.yMax)};
        }
        // The padding comes before the next offset is taken, so every glyph starts on a four-byte
        // boundary.
        while (newGlyf.size() % 4)
            newGlyf.append('\0');
    }
    // The closing entry gives the last glyph its end.
    Append32(newLoca, uint32_t(newGlyf.size()));

    for (const char *dropped :
         {"fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX", "DSIG", "EBDT", "EBLC", "EBSC"}) {
        tables.erase(MakeTag(dropped));
    }
    tables[MakeTag("glyf")] = newGlyf;
    tables[MakeTag("loca")] = newLoca;
    tables[MakeTag("name")] = NameTable(family, postScriptName);
    Put16(head, 36, uint16_t(int16_t(fontBox.xMin)));
    Put16(head, 38, uint16_t(int16_t(fontBox.yMin)));
    Put16(head, 40, uint16_t(int16_t(fontBox.xMax)));
    Put16(head, 42, uint16_t(int16_t(fontBox.yMax)));
    Put16(head, 44, uint16_t(U16(head, 44) | 0x1)); // macStyle: bold
    Put16(head, 50, 1);                             // long loca offsets
    // The field must be zero while the checksums of head and of the whole file are computed.
    Put32(head, 8, 0);                              // checkSumAdjustment, set below
    auto os2 = tables.find(MakeTag("OS/2"));
    if (os2 != tables.end() && os2->second.size() >= 64) {
        Put16(os2->second, 4, 700);
        // fsSelection: bold, no longer regular.
        Put16(os2->second, 62, uint16_t((U16(os2->second, 62) | 0x20) & ~0x40));
    }
    auto maxp = tables.find(MakeTag("maxp"));
    if (maxp != tables.end() && maxp->second.size() >= 32) {
        // Cut corners add points: the largest glyphs, simple and composite, grow alike.
        const uint16_t oldMost = std::max<uint16_t>(U16(maxp->second, 6), 1);
        // If the largest simple glyph goes from 200 to 260 points, the factor is 1.3, and a
        // composite maximum of 300 becomes 390. It is an estimate, as composites are not counted,
        // and it never falls below 1.
        const double growth = std::max(1.0, double(mostPoints) / oldMost);
        Put16(maxp->second, 6, uint16_t(std::max<std::size_t>(mostPoints, oldMost)));
        Put16(maxp->second, 10,
              uint16_t(std::min(65535.0, std::ceil(U16(maxp->second, 10) * growth))));
        Put16(maxp->second, 26, 0); // maxSizeOfInstructions
    }

    // The file: the table directory, then each table on a four-byte boundary.
    const uint16_t count = uint16_t(tables.size());
    // Finds the largest power of two not above the table count, for the directory's binary search
    // fields. With 12 tables the selector is 3, searchRange 128 and the remainder 192 - 128 = 64.
    uint16_t entrySelector = 0;
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const uint16_t searchRange = uint16_t(16u << entrySelector);
    QByteArray file;
    Append32(file, 0x00010000);
    Append16(file, count);
    Append16(file, searchRange);
    Append16(file, entrySelector);
    Append16(file, uint16_t(count * 16 - searchRange));
    qsizetype offset = 12 + 16 * qsizetype(count);
    // The map yields tags in ascending order, as the directory requires. The recorded length is
    // the true one, while the offset advances by the padded size: 10 bytes are listed as 10 but
    // take up 12.
    for (const auto &[tag, data] : tables) {
        Append32(file, tag);
        Append32(file, Checksum(data));
        Append32(file, uint32_t(offset));
        Append32(file, uint32_t(data.size()));
        offset += (data.size() + 3) & ~qsizetype(3);
    }
    qsizetype headAt = 0;
    // Must use the same order and padding as the directory loop, or the offsets written there
    // would point to the wrong places.
    for (const auto &[tag, data] : tables) {
        if (tag == MakeTag("head"))
            headAt = file.size();
        file += data;
        while (file.size() % 4)
            file.append('\0');
    }
    // Chosen so that the finished file, this field included, sums to 0xB1B0AFBA. That works
    // because the field was zero and lies on a four-byte boundary, so it adds exactly its own
    // value.
    Put32(file, headAt + 8, 0xB1B0AFBAu - Checksum(file));
    return {true, file, {}};
}

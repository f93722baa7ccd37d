#include "platform/print/pdf/sourceface.h"

#include "platform/type/fonts.h"
#include "platform/type/shapingfont.h"

#include <QString>
#include <algorithm>

namespace Pdf {

namespace {

void AppendU16(std::string &out, unsigned value)
{
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

void AppendU32(std::string &out, quint32 value)
{
    AppendU16(out, value >> 16);
    AppendU16(out, value & 0xFFFF);
}

// Each of the face's characters with its glyph, in the order of the characters.
std::vector<std::pair<quint32, quint32>> CharactersOf(hb_face_t *face)
{
    std::vector<std::pair<quint32, quint32>> characters;
    hb_set_t *unicodes = hb_set_create();
    hb_face_collect_unicodes(face, unicodes);
    hb_font_t *font = hb_font_create(face);
    hb_codepoint_t unicode = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes, &unicode)) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(font, unicode, &glyph))
            characters.emplace_back(unicode, glyph);
    }
    hb_font_destroy(font);
    hb_set_destroy(unicodes);
    return characters;
}

// By glyph, each glyph's characters in their order: counted, then placed (the characters come
// in order already).
std::vector<std::pair<quint32, quint32>>
ByGlyph(const std::vector<std::pair<quint32, quint32>> &characters, unsigned glyphCount)
{
    std::vector<std::size_t> start(std::size_t(glyphCount) + 2, 0);
    for (const auto &[character, glyph] : characters)
        if (glyph + 1 < start.size())
            ++start[glyph + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<std::pair<quint32, quint32>> byGlyph(start.back());
    for (const auto &[character, glyph] : characters)
        if (glyph + 1 < start.size())
            byGlyph[start[glyph]++] = {glyph, character};
    return byGlyph;
}

// The format 14 table of the face's variation sequences, empty when it has none: the subsetter
// also keeps the glyphs of the variation sequences of the kept characters.
std::string VariationSequencesOf(hb_face_t *face)
{
    std::string variations;
    hb_blob_t *blob = hb_face_reference_table(face, HB_TAG('c', 'm', 'a', 'p'));
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    const QByteArray cmap = QByteArray::fromRawData(data, qsizetype(length));
    for (int i = 0, n = ReadU16(cmap, 2); i < n; ++i) {
        const std::uint32_t offset = ReadU32(cmap, 8 + 8 * i);
        if (ReadU16(cmap, 4 + 8 * i) != 0 || ReadU16(cmap, 6 + 8 * i) != 5 ||
            offset + 10 > length || ReadU16(cmap, int(offset)) != 14)
            continue;
        const std::uint32_t size = ReadU32(cmap, int(offset) + 2);
        if (size <= length - offset)
            variations.assign(data + offset, size);
        break;
    }
    hb_blob_destroy(blob);
    return variations;
}

std::shared_ptr<const SourceFace::CharacterMap> CharacterMapOf(hb_face_t *face)
{
    auto map = std::make_shared<SourceFace::CharacterMap>();
    map->characters = CharactersOf(face);
    map->byGlyph = ByGlyph(map->characters, hb_face_get_glyph_count(face));
    map->variations = VariationSequencesOf(face);
    return map;
}

// The characters of the kept glyphs, found from the glyphs, in the order of the characters: a
// document uses a few hundred of a face's tens of thousands.
std::vector<std::pair<quint32, quint32>> KeptCharacters(const SourceFace::CharacterMap &map,
                                                        const std::map<quint32, bool> &glyphs)
{
    std::vector<std::pair<quint32, quint32>> kept; // (character, glyph)
    for (const auto &[glyph, used] : glyphs) {
        auto at = std::lower_bound(map.byGlyph.begin(), map.byGlyph.end(),
                                   std::make_pair(glyph, quint32(0)));
        for (; at != map.byGlyph.end() && at->first == glyph; ++at)
            kept.emplace_back(at->second, glyph);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// A character map of only the characters whose glyphs are kept (one format 12 table), and the
// file's variation sequences.
std::string SmallCharacterMap(const SourceFace::CharacterMap &map,
                              const std::map<quint32, bool> &glyphs)
{
    const std::vector<std::pair<quint32, quint32>> kept = KeptCharacters(map, glyphs);
    std::string groups;
    const quint32 count = quint32(kept.size());
    for (const auto &[unicode, glyph] : kept) {
        AppendU32(groups, unicode);
        AppendU32(groups, unicode);
        AppendU32(groups, glyph);
    }
    const bool variations = !map.variations.empty();
    const quint32 first = variations ? 4 + 2 * 8 : 4 + 8;
    std::string table;
    AppendU16(table, 0); // version
    AppendU16(table, variations ? 2 : 1);
    if (variations) {
        AppendU16(table, 0); // Unicode,
        AppendU16(table, 5); // variation sequences
        AppendU32(table, quint32(first + 16 + groups.size()));
    }
    AppendU16(table, 3);  // Windows,
    AppendU16(table, 10); // full Unicode
    AppendU32(table, first);
    AppendU16(table, 12); // format 12
    AppendU16(table, 0);
    AppendU32(table, quint32(16 + groups.size()));
    AppendU32(table, 0); // language
    AppendU32(table, count);
    return table + groups + map.variations;
}

bool HasTable(hb_face_t *face, hb_tag_t tag)
{
    hb_blob_t *blob = hb_face_reference_table(face, tag);
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

SourceFace FaceOfFile(hb_face_t *mapped)
{
    SourceFace source;
    source.face = hb_face_reference(mapped);
    source.outlines = HasTable(mapped, HB_TAG('g', 'l', 'y', 'f'));
    source.characterMap = CharacterMapOf(mapped);
    return source;
}

// The tables of the font Qt paints with, put together as a font file of their own: only what a
// PDF's CIDFont uses. No face when it has neither TrueType nor CFF outlines.
SourceFace FaceOfTables(const ShapingFont &font)
{
    SourceFace source;
    hb_face_t *builder = hb_face_builder_create();
    bool glyf = false, cff = false;
    for (const hb_tag_t tag : KeptTables) {
        auto *table = new QByteArray(font.Table(tag));
        if (table->isEmpty()) {
            delete table;
            continue;
        }
        glyf |= tag == HB_TAG('g', 'l', 'y', 'f');
        cff |= tag == HB_TAG('C', 'F', 'F', ' ');
        hb_blob_t *blob =
            hb_blob_create(table->constData(), unsigned(table->size()), HB_MEMORY_MODE_READONLY,
                           table, [](void *data) { delete static_cast<QByteArray *>(data); });
        hb_face_builder_add_table(builder, tag, blob);
        hb_blob_destroy(blob);
    }
    if (glyf || cff) {
        hb_blob_t *file = hb_face_reference_blob(builder);
        source.face = hb_face_create(file, 0);
        hb_blob_destroy(file);
        source.outlines = glyf;
    }
    hb_face_destroy(builder);
    return source;
}

} // namespace

std::uint16_t ReadU16(const QByteArray &table, int offset)
{
    if (offset + 2 > table.size())
        return 0;
    return std::uint16_t((std::uint8_t(table[offset]) << 8) | std::uint8_t(table[offset + 1]));
}

std::uint32_t ReadU32(const QByteArray &table, int offset)
{
    return (std::uint32_t(ReadU16(table, offset)) << 16) | ReadU16(table, offset + 2);
}

SourceFace SourceFaceFor(const ShapingFont &font)
{
    static std::map<QString, SourceFace> faces;
    const auto known = faces.find(font.Family());
    if (known != faces.end())
        return known->second;
    hb_face_t *mapped = font.FileFace();
    const SourceFace source = mapped ? FaceOfFile(mapped) : FaceOfTables(font);
    faces.emplace(font.Family(), source);
    return source;
}

void PrepareSourceFace(const QString &faceName)
{
    (void)SourceFaceFor(ShapingFontFor(ResolveFace(faceName).family));
}

hb_face_t *SubsetFace(const SourceFace &source, const std::map<quint32, bool> &glyphs)
{
    if (!source.characterMap)
        return hb_face_reference(source.face);
    struct Tables
    {
        hb_face_t *face;
        std::string characterMap;
    };
    auto *tables =
        new Tables{hb_face_reference(source.face), SmallCharacterMap(*source.characterMap, glyphs)};
    hb_face_t *face = hb_face_create_for_tables(
        [](hb_face_t *, hb_tag_t tag, void *data) -> hb_blob_t * {
            auto *t = static_cast<Tables *>(data);
            if (tag == HB_TAG('c', 'm', 'a', 'p'))
                return hb_blob_create(t->characterMap.data(), unsigned(t->characterMap.size()),
                                      HB_MEMORY_MODE_READONLY, nullptr, nullptr);
            return hb_face_reference_table(t->face, tag);
        },
        tables,
        [](void *data) {
            auto *t = static_cast<Tables *>(data);
            hb_face_destroy(t->face);
            delete t;
        });
    hb_face_set_index(face, hb_face_get_index(source.face));
    hb_face_set_upem(face, hb_face_get_upem(source.face));
    hb_face_set_glyph_count(face, hb_face_get_glyph_count(source.face));
    return face;
}

} // namespace Pdf

#include "platform/print/pdf/cidfont.h"

#include "platform/print/pdf/fontprogram.h"
#include "platform/print/pdf/fontuse.h"
#include "platform/print/pdf/objectwriter.h"
#include "platform/print/pdf/sourceface.h"
#include "platform/type/shapingfont.h"

#include <hb-ot.h>

namespace Pdf {

namespace {

// The objects of one embedded face, numbered before any of them is written.
struct FontObjects
{
    std::string baseFont; // the subset's tag and the face's PostScript name
    int cidFont = 0;
    int descriptor = 0;
    int fontFile = 0;
    int toUnicode = 0;
    int cidMap = 0; // 0 for a face without a CIDToGIDMap
};

std::string BaseFontName(const FontUse &use)
{
    const ShapingFont &font = *use.font;
    char postscript[128] = {};
    unsigned postscriptSize = sizeof postscript;
    hb_ot_name_get_utf8(font.Face(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID,
                        &postscriptSize, postscript);
    QString psName = QString::fromUtf8(postscript);
    if (psName.isEmpty())
        psName = font.Family();
    return SubsetTag(font.Family(), use.glyphs) + '+' + NameOf(psName);
}

void AppendReference(std::string &out, int object)
{
    AppendInteger(out, object);
    out += " 0 R";
}

void WriteType0Fonts(ObjectWriter &objects, const FontUse &use, const FontObjects &ids)
{
    std::string &out = objects.Out();
    for (const int type0 : {use.objectId, use.verticalObjectId}) {
        if (type0 == 0)
            continue;
        objects.BeginObject(type0);
        out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + ids.baseFont +
               (type0 == use.objectId ? " /Encoding /Identity-H" : " /Encoding /Identity-V") +
               " /DescendantFonts [";
        AppendReference(out, ids.cidFont);
        out += "] /ToUnicode ";
        AppendReference(out, ids.toUnicode);
        out += " >>";
        objects.EndObject();
    }
}

// Every code's advance as HarfBuzz shaped it, runs of consecutive codes together.
void AppendWidths(std::string &out, const FontUse &use)
{
    const ShapingFont &font = *use.font;
    const double perUnit = 1000.0 / font.UnitsPerEm();
    std::map<quint32, bool> codes = use.glyphs;
    for (const auto &[code, glyph] : use.aliases)
        codes.emplace(code, true);
    out += " /DW 1000 /W [";
    AppendCodeRuns(out, codes, [&](quint32 code) {
        AppendNumber(out, hb_font_get_glyph_h_advance(font.Font(), use.GlyphOf(code)) * perUnit);
    });
    out += ']';
}

// In columns, each code's vertical advance, its vertical origin on its horizontal origin: every
// reader then draws the glyph at the text position, those that honour W2 and those that do not.
void AppendVerticalMetrics(std::string &out, FontUse &use)
{
    if (use.verticalCodes.empty())
        return;
    const double perUnit = 1000.0 / use.font->UnitsPerEm();
    out += " /W2 [";
    AppendCodeRuns(out, use.verticalCodes, [&](quint32 code) {
        const FontUse::Vertical &vertical = use.VerticalOf(use.GlyphOf(code));
        AppendNumber(out, vertical.advance * perUnit);
        out += " 0 0";
    });
    out += ']';
}

void WriteCidFontDictionary(ObjectWriter &objects, FontUse &use, const SourceFace &source,
                            const FontObjects &ids)
{
    std::string &out = objects.Out();
    objects.BeginObject(ids.cidFont);
    out += source.outlines ? "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /"
                           : "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /";
    out += ids.baseFont;
    out += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
           " /FontDescriptor ";
    AppendReference(out, ids.descriptor);
    if (ids.cidMap != 0) {
        out += " /CIDToGIDMap ";
        AppendReference(out, ids.cidMap);
    }
    AppendWidths(out, use);
    AppendVerticalMetrics(out, use);
    out += " >>";
    objects.EndObject();
}

void WriteDescriptor(ObjectWriter &objects, const ShapingFont &font, const SourceFace &source,
                     const FontObjects &ids)
{
    std::string &out = objects.Out();
    const double perUnit = 1000.0 / font.UnitsPerEm();
    const QByteArray head = font.Table(HB_TAG('h', 'e', 'a', 'd'));
    const auto headValue = [&](int offset) { return double(std::int16_t(ReadU16(head, offset))); };
    objects.BeginObject(ids.descriptor);
    out += "<< /Type /FontDescriptor /FontName /" + ids.baseFont + " /Flags 4 /FontBBox [";
    for (int offset : {36, 38, 40, 42}) {
        AppendNumber(out, headValue(offset) * perUnit);
        out += offset == 42 ? "]" : " ";
    }
    out += " /ItalicAngle 0 /Ascent ";
    AppendNumber(out, font.Ascent() * perUnit);
    out += " /Descent ";
    AppendNumber(out, -font.Descent() * perUnit);
    out += " /CapHeight ";
    AppendNumber(out, font.Ascent() * perUnit);
    out += " /StemV 80 ";
    out += source.outlines ? "/FontFile2 " : "/FontFile3 ";
    AppendReference(out, ids.fontFile);
    out += " >>";
    objects.EndObject();
}

void WriteFontFile(ObjectWriter &objects, const SourceFace &source, const FontProgram &program,
                   const FontObjects &ids)
{
    std::string dictionary;
    if (source.outlines) {
        dictionary = " /Length1 ";
        AppendInteger(dictionary, program.fileSize);
    } else {
        dictionary = " /Subtype /OpenType";
    }
    objects.WriteDeflatedStream(ids.fontFile, program.file.data(), program.file.size(), dictionary);
}

} // namespace

std::string ToUnicodeMap(const std::map<quint32, QString> &text)
{
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto entry = text.cbegin();
    while (entry != text.cend()) {
        std::string block;
        int count = 0;
        for (; entry != text.cend() && count < 100; ++entry, ++count) {
            block += '<';
            AppendHex4(block, entry->first);
            block += "> <";
            for (QChar c : entry->second)
                AppendHex4(block, c.unicode());
            block += ">\n";
        }
        AppendInteger(cmap, count);
        cmap += " beginbfchar\n" + block + "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

void WriteCidFont(ObjectWriter &objects, FontUse &use, const SourceFace &source,
                  const FontProgram &program, libdeflate_compressor *compressor)
{
    FontObjects ids;
    ids.baseFont = BaseFontName(use);
    ids.cidFont = objects.NewObject();
    ids.descriptor = objects.NewObject();
    ids.fontFile = objects.NewObject();
    ids.toUnicode = objects.NewObject();
    WriteType0Fonts(objects, use, ids);
    ids.cidMap = program.cidToGid.empty() ? 0 : objects.NewObject();
    WriteCidFontDictionary(objects, use, source, ids);
    if (ids.cidMap != 0)
        objects.WriteDeflatedStream(ids.cidMap, program.cidToGid.data(), program.cidToGid.size(),
                                    std::string());
    WriteDescriptor(objects, *use.font, source, ids);
    WriteFontFile(objects, source, program, ids);
    const std::string cmap = ToUnicodeMap(use.text);
    objects.WriteStream(ids.toUnicode, cmap.data(), cmap.size(), std::string(), compressor);
}

} // namespace Pdf

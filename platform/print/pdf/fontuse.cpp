#include "platform/print/pdf/fontuse.h"

#include "platform/print/pdf/sourceface.h"
#include "platform/type/shapingfont.h"

namespace Pdf {

void FontUse::SetText(quint32 code, const QString &source)
{
    const QString &kept = text.emplace(code, source).first->second;
    if (code >= textOf.size())
        textOf.resize(std::size_t(code) + 1, nullptr);
    textOf[code] = &kept;
}

quint32 FontUse::NewCodeFor(quint32 glyph, QStringView source, bool &actualText)
{
    if (!TextOf(glyph)) {
        SetText(glyph, source.toString());
        return glyph;
    }
    const auto key = std::make_pair(glyph, source.toString());
    const auto known = aliasOf.find(key);
    if (known != aliasOf.end())
        return known->second;
    if (!aliasable || glyphCount + aliases.size() >= 0xFFFF) {
        actualText = true;
        return glyph;
    }
    const quint32 code = glyphCount + quint32(aliases.size());
    aliases.emplace(code, glyph);
    aliasOf.emplace(key, code);
    SetText(code, key.second);
    return code;
}

const FontUse::Vertical &FontUse::NewVertical(quint32 glyph)
{
    return vertical
        .emplace(glyph, Vertical{double(hb_font_get_glyph_v_advance(font->Font(), glyph))})
        .first->second;
}

std::int32_t FontUse::NewHorizontal(quint32 glyph)
{
    if (glyph >= horizontal.size())
        horizontal.resize(std::size_t(glyph) + 1, UnknownAdvance);
    horizontal[glyph] = hb_font_get_glyph_h_advance(font->Font(), glyph);
    return horizontal[glyph];
}

FontUse &DocumentFonts::FontFor(const QString &family)
{
    const auto known = byFamily_.find(family);
    if (known != byFamily_.end())
        return *known->second;
    auto use = std::make_unique<FontUse>();
    use->font = &ShapingFontFor(family);
    use->number = int(fonts_.size() + 1);
    use->glyphCount = hb_face_get_glyph_count(use->font->Face());
    // Only a TrueType CIDFont maps codes to glyphs of the font's choosing.
    use->aliasable = SourceFaceFor(*use->font).outlines;
    FontUse &result = *use;
    byFamily_.emplace(family, use.get());
    fonts_.push_back(std::move(use));
    return result;
}

} // namespace Pdf

#pragma once

#include <QString>
#include <QStringView>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ShapingFont;

namespace Pdf {

// One face as the document uses it: a Type0 font for rows (Identity-H) and one for columns
// (Identity-V), over one CIDFont. A code is the glyph id, or for a glyph that stands for a second
// text (〜 and ～ share their vertical form), a code of its own past the face's glyphs.
struct FontUse
{
    ShapingFont *font = nullptr;
    int number = 0;                 // the resource names /F<number> and /V<number>
    int objectId = 0;               // its Type0 fonts, written at the end; 0 while no row uses it
    int verticalObjectId = 0;       // and no column
    unsigned glyphCount = 0;        // the face's glyphs: the codes that are glyph ids
    bool aliasable = false;         // whether a code can lead to a glyph other than its own
    std::map<quint32, bool> glyphs; // the glyphs used
    std::map<quint32, bool> verticalCodes; // the codes used in columns
    std::map<quint32, QString> text;       // the ToUnicode map, by code
    std::map<quint32, quint32> aliases;    // code past the glyphs → its glyph
    std::map<std::pair<quint32, QString>, quint32> aliasOf;

    // By code, what the maps above already hold, looked up for every glyph of every page:
    // whether it is among the glyphs and the column codes, and its text.
    enum Mark : std::uint8_t { UsedGlyph = 1, UsedInColumn = 2 };
    void Mark(quint32 code, std::uint8_t mark)
    {
        if (code >= marks.size())
            marks.resize(std::size_t(code) + 1, 0);
        if ((marks[code] & mark) != 0)
            return;
        marks[code] |= mark;
        (mark == UsedGlyph ? glyphs : verticalCodes).emplace(code, true);
    }
    const QString *TextOf(quint32 code) const
    {
        return code < textOf.size() ? textOf[code] : nullptr;
    }
    void SetText(quint32 code, const QString &source);

    // The code `glyph` is shown with when it alone stands for `source`: its own, given `source`
    // as its text when it has none yet, or when its own stands for another text, a code of its
    // own for this one. `actualText` is set when neither can be had, so that the text has to be
    // said with the glyph.
    quint32 CodeFor(quint32 glyph, QStringView source, bool &actualText)
    {
        const QString *mapped = TextOf(glyph);
        return mapped && *mapped == source ? glyph : NewCodeFor(glyph, source, actualText);
    }

    // A column glyph's vertical advance, asked of HarfBuzz once. Its vertical origin is its
    // horizontal one (W2 gives every column code the origin 0 0): a reader that ignores W2, as
    // poppler's PostScript output does, then draws it where every other reader does.
    struct Vertical
    {
        double advance = 0;
    };
    const Vertical &VerticalOf(quint32 glyph)
    {
        const auto known = vertical.find(glyph);
        return known != vertical.end() ? known->second : NewVertical(glyph);
    }

    // A glyph's horizontal advance in the face's units, asked of HarfBuzz once: a row's glyphs
    // (a postal code's, a barcode's text) are the same few on every page.
    std::int32_t HorizontalOf(quint32 glyph)
    {
        return glyph < horizontal.size() && horizontal[glyph] != UnknownAdvance
                   ? horizontal[glyph]
                   : NewHorizontal(glyph);
    }

    quint32 GlyphOf(quint32 code) const
    {
        const auto alias = aliases.find(code);
        return alias == aliases.end() ? code : alias->second;
    }

private:
    // CodeFor of a glyph that does not stand for `source` yet.
    quint32 NewCodeFor(quint32 glyph, QStringView source, bool &actualText);
    // VerticalOf a glyph not asked for yet.
    const Vertical &NewVertical(quint32 glyph);
    // HorizontalOf a glyph not asked for yet.
    std::int32_t NewHorizontal(quint32 glyph);

    std::vector<std::uint8_t> marks;
    std::vector<const QString *> textOf;
    std::unordered_map<quint32, Vertical> vertical;
    static constexpr std::int32_t UnknownAdvance = INT32_MIN;
    std::vector<std::int32_t> horizontal; // by glyph; UnknownAdvance while not asked for
};

// The faces of a document, numbered in the order of their first use.
class DocumentFonts
{
public:
    FontUse &FontFor(const QString &family);
    const std::vector<std::unique_ptr<FontUse>> &All() const { return fonts_; }

private:
    std::vector<std::unique_ptr<FontUse>> fonts_;
    std::map<QString, FontUse *> byFamily_;
};

} // namespace Pdf

#include "platform/type/textrender.h"

#include "platform/type/boldface.h"
#include "platform/type/fonts.h"
#include "platform/type/shapingfont.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <array>
#include <map>
#include <tuple>
#include <unicode/uchar.h>
#include <vector>

namespace {

struct Piece
{
    ShapingFont *font = nullptr;
    bool upright = false;
    bool plain = false; // upright without the face's vertical forms
    qsizetype start = 0;
    qsizetype length = 0;
};

// The dashes of the DashStroke in force, none when empty.
struct DashRule
{
    QString dashes;
    DashStroke::Direction direction = DashStroke::AlongColumn;
};

DashRule &CurrentDashRule()
{
    static DashRule rule;
    return rule;
}

// Asked for every character of every column, so without making a string.
bool IsDash(const QString &dashes, char32_t c)
{
    if (dashes.isEmpty())
        return false;
    if (!QChar::requiresSurrogates(c))
        return dashes.contains(QChar(char16_t(c)));
    const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return dashes.contains(QStringView(pair, 2));
}

struct DashForm
{
    bool upright = false;
    bool plain = false;
};

// Of the dash's forms in this face, the first whose ink runs the asked way in the column: the
// face's usual form first, so that ー and － keep the forms they have always had.
DashForm ChooseDashForm(ShapingFont &font, char32_t c, bool usualUpright,
                        DashStroke::Direction direction)
{
    static std::map<std::tuple<const ShapingFont *, char32_t, bool, int>, DashForm> chosen;
    const auto key = std::make_tuple(&font, c, usualUpright, int(direction));
    const auto known = chosen.find(key);
    if (known != chosen.end())
        return known->second;
    const DashForm vertical{true, false}, turned{false, false}, plain{true, true};
    const std::array<DashForm, 3> order =
        usualUpright ? std::array{vertical, turned, plain} : std::array{turned, vertical, plain};
    DashForm result = order[0];
    for (const DashForm &form : order) {
        // The ink box in the column's frame: a turned glyph's width runs along the column.
        const QSizeF ink = font.InkSize(c, form.upright && !form.plain);
        const qreal along = form.upright ? ink.height() : ink.width();
        const qreal across = form.upright ? ink.width() : ink.height();
        if (direction == DashStroke::AlongColumn ? along > across : across > along) {
            result = form;
            break;
        }
    }
    chosen.emplace(key, result);
    return result;
}

bool JoinsPrevious(char32_t c)
{
    // Marks and joiners belong to the character before them (ｶﾞ's U+3099, variation selectors).
    const int category = u_charType(UChar32(c));
    return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
           category == U_COMBINING_SPACING_MARK || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

bool UprightInColumn(char32_t c, ShapingFont &font)
{
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_VERTICAL_ORIENTATION)) {
    case U_VO_UPRIGHT:
    case U_VO_TRANSFORMED_UPRIGHT:
        return true;
    case U_VO_TRANSFORMED_ROTATED:
        // ー, 「 and ～ stand upright when the face has their vertical forms, else lie down.
        return font.HasVerticalForm(c);
    default:
        return false;
    }
}

std::vector<Piece> SplitIntoPieces(const QString &text, ShapingFont &primary, bool vertical)
{
    std::vector<Piece> pieces;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (!pieces.empty() && JoinsPrevious(c)) {
            pieces.back().length += length;
        } else {
            ShapingFont *font = &primary;
            if (!primary.Supports(c)) {
                if (ShapingFont *other = FallbackFontFor(c, primary))
                    font = other;
            }
            bool upright = vertical && UprightInColumn(c, *font);
            bool plain = false;
            const DashRule &rule = CurrentDashRule();
            const bool dash = vertical && IsDash(rule.dashes, c);
            if (dash) {
                const DashForm form = ChooseDashForm(*font, c, upright, rule.direction);
                upright = form.upright;
                plain = form.plain;
            }
            // The dash stands alone, so that nothing it joins takes its form.
            if (!dash && !pieces.empty() && !pieces.back().plain && pieces.back().font == font &&
                pieces.back().upright == upright)
                pieces.back().length += length;
            else
                pieces.push_back({font, upright, plain, i, length});
        }
        i += length;
    }
    return pieces;
}

hb_buffer_t *SharedBuffer()
{
    // The program draws on one thread, so one buffer serves every run.
    static hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_clear_contents(buffer);
    return buffer;
}

} // namespace

DashStroke::DashStroke(const QString &dashes, Direction direction)
    : previousDashes_(CurrentDashRule().dashes), previousDirection_(CurrentDashRule().direction)
{
    CurrentDashRule() = DashRule{dashes, direction};
}

DashStroke::~DashStroke()
{
    CurrentDashRule() = DashRule{previousDashes_, previousDirection_};
}

struct ShapedRun::Data
{
    std::vector<ShapedRun::Segment> segments;
    qreal advance = 0;
    qreal thickness = 0;
    qreal emSize = 0;
    bool bold = false;
    // For bold on paper: each segment's glyphs in the regular face and its family; made on the
    // first PDF draw, the glyphs in the face's emboldened copy, or where there is none (an
    // invalid run), each glyph's outline placed in the segment's frame.
    std::vector<QGlyphRun> plainGlyphs;
    std::vector<QString> families;
    mutable bool paperReady = false;
    mutable std::vector<QGlyphRun> boldGlyphs;
    mutable std::vector<std::vector<QPainterPath>> outlines;
};

ShapedRun::ShapedRun() : d_(std::make_unique<Data>()) {}
ShapedRun::~ShapedRun() = default;
ShapedRun::ShapedRun(ShapedRun &&) noexcept = default;
ShapedRun &ShapedRun::operator=(ShapedRun &&) noexcept = default;

qreal ShapedRun::Advance() const
{
    return d_ ? d_->advance : 0;
}

qreal ShapedRun::Thickness() const
{
    return d_ ? d_->thickness : 0;
}

const std::vector<ShapedRun::Segment> &ShapedRun::Segments() const
{
    static const std::vector<ShapedRun::Segment> none;
    return d_ ? d_->segments : none;
}

bool ShapedRun::IsEmpty() const
{
    return !d_ || d_->segments.empty();
}

ShapedRun ShapeRun(const QString &text, const RunFont &runFont)
{
    ShapedRun run;
    ShapedRun::Data &d = *run.d_;
    const ResolvedFace face = ResolveFace(runFont.faceName);
    ShapingFont &primary = ShapingFontFor(face.family);
    const qreal scale = runFont.emSize / primary.UnitsPerEm();
    d.thickness = (primary.Ascent() + primary.Descent()) * scale;
    d.emSize = runFont.emSize;
    d.bold = runFont.bold;
    if (text.isEmpty() || runFont.emSize <= 0)
        return run;

    qreal pen = 0; // along the run
    for (const Piece &piece : SplitIntoPieces(text, primary, face.vertical)) {
        ShapingFont &font = *piece.font;
        const qreal unit = runFont.emSize / font.UnitsPerEm();
        hb_buffer_t *buffer = SharedBuffer();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()),
                            int(text.size()), unsigned(piece.start), int(piece.length));
        hb_buffer_guess_segment_properties(buffer);
        if (piece.upright)
            hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        else if (!HB_DIRECTION_IS_HORIZONTAL(hb_buffer_get_direction(buffer)))
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        static const hb_feature_t noVerticalForms[] = {
            {HB_TAG('v', 'e', 'r', 't'), 0, 0, HB_FEATURE_GLOBAL_END},
            {HB_TAG('v', 'r', 't', '2'), 0, 0, HB_FEATURE_GLOBAL_END},
        };
        if (piece.plain)
            hb_shape(font.Font(), buffer, noVerticalForms, 2);
        else
            hb_shape(font.Font(), buffer, nullptr, 0);

        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
        QList<quint32> ids(count);
        QList<QPointF> positions(count);
        // A sideways stretch sits with its em box centred on the column's centre line, which
        // for a horizontal face is its ordinary baseline at the ascent.
        const qreal baseline = d.thickness / 2 + (font.Ascent() - font.Descent()) * unit / 2;
        for (unsigned g = 0; g < count; ++g) {
            ids[g] = info[g].codepoint;
            if (piece.upright) {
                // HarfBuzz's offsets are from the horizontal origin, with y pointing up.
                positions[g] = QPointF(pos[g].x_offset * unit, pen - pos[g].y_offset * unit);
                pen -= pos[g].y_advance * unit;
            } else {
                positions[g] =
                    QPointF(pen + pos[g].x_offset * unit, baseline - pos[g].y_offset * unit);
                pen += pos[g].x_advance * unit;
            }
        }
        ShapedRun::Segment segment;
        segment.upright = piece.upright;
        segment.glyphs.setRawFont(PaintFontFor(font.Family(), runFont.emSize, runFont.bold));
        segment.glyphs.setGlyphIndexes(ids);
        segment.glyphs.setPositions(positions);
        if (runFont.bold) {
            QGlyphRun plain = segment.glyphs;
            plain.setRawFont(PaintFontFor(font.Family(), runFont.emSize, false));
            d.plainGlyphs.push_back(std::move(plain));
            d.families.push_back(font.Family());
        }
        d.segments.push_back(std::move(segment));
    }
    d.advance = pen;
    return run;
}

void ShapedRun::Draw(QPainter &painter, QPointF anchor, int escapement) const
{
    if (IsEmpty())
        return;
    // Bold on paper is the glyphs of an emboldened copy of the face: the text layer holds each
    // character once where it stands, every stroke grows evenly on both sides, and the page
    // costs what regular text costs. Without a copy, it is the regular glyphs with their
    // outlines stroked over them, which looks the same but writes a path per glyph. Qt's own
    // synthesized bold in a PDF is a second copy a little to the side, which on paper doubles
    // the hairlines instead of thickening them. On screen the raster engine does not embolden
    // at all, and two strikes a pixel or so apart read as one thicker stroke.
    const QPaintEngine *engine = painter.paintEngine();
    const bool onPaper = engine && engine->type() == QPaintEngine::Pdf;
    const bool paperBold = d_->bold && onPaper;
    const bool strikeTwice = d_->bold && !onPaper;
    const qreal boldOffset = qMax(d_->emSize * BoldGrowthPerEm, 0.75);
    if (paperBold && !d_->paperReady) {
        for (std::size_t k = 0; k < d_->plainGlyphs.size(); ++k) {
            const QGlyphRun &plain = d_->plainGlyphs[k];
            QGlyphRun bold;
            std::vector<QPainterPath> paths;
            const QRawFont copy = PrintBoldFontFor(d_->families[k], d_->emSize);
            if (copy.isValid()) {
                bold = plain;
                bold.setRawFont(copy);
            } else {
                const QRawFont font = plain.rawFont();
                const QList<quint32> ids = plain.glyphIndexes();
                const QList<QPointF> positions = plain.positions();
                for (qsizetype g = 0; g < ids.size(); ++g) {
                    QPainterPath path = font.pathForGlyph(ids[g]);
                    if (!path.isEmpty())
                        paths.push_back(path.translated(positions[g]));
                }
            }
            d_->boldGlyphs.push_back(std::move(bold));
            d_->outlines.push_back(std::move(paths));
        }
        d_->paperReady = true;
    }
    // A pen the colour the glyphs are drawn in, round at the corners so that the points of
    // serifs and diagonals swell like the rest. One path per glyph keeps each stroke over its
    // own character.
    const QPen outlinePen(painter.pen().brush(), d_->emSize * BoldGrowthPerEm, Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin);

    painter.save();
    painter.translate(anchor);
    painter.rotate(-escapement / 10.0); // escapement is anticlockwise on the page
    for (std::size_t k = 0; k < d_->segments.size(); ++k) {
        const ShapedRun::Segment &segment = d_->segments[k];
        painter.save();
        if (segment.upright) {
            // The column lies on its side: its top at the run's start, its centre line across
            // the middle of the cell, upright glyphs turned a quarter turn anticlockwise.
            painter.translate(0, d_->thickness / 2);
            painter.rotate(-90);
        }
        if (paperBold && d_->boldGlyphs[k].rawFont().isValid()) {
            painter.drawGlyphRun(QPointF(), d_->boldGlyphs[k]);
        } else if (paperBold) {
            painter.drawGlyphRun(QPointF(), d_->plainGlyphs[k]);
            painter.setPen(outlinePen);
            painter.setBrush(Qt::NoBrush);
            for (const QPainterPath &path : d_->outlines[k])
                painter.drawPath(path);
        } else {
            painter.drawGlyphRun(QPointF(), segment.glyphs);
            if (strikeTwice)
                painter.drawGlyphRun(QPointF(boldOffset, 0), segment.glyphs);
        }
        painter.restore();
    }
    painter.restore();
}

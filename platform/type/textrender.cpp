#include "platform/type/textrender.h"

#include "platform/type/fonts.h"
#include "platform/type/glyphcover.h"
#include "platform/type/shapingfont.h"

#include <QGlyphRun>
#include <QHash>
#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <unicode/uchar.h>
#include <utility>
#include <vector>

namespace {

struct Piece
{
    ShapingFont *font = nullptr;
    bool upright = false;
    bool plain = false; // upright without the face's vertical forms
    qsizetype start = 0;
    qsizetype length = 0;
    bool missing = false;    // a character no face has: MissingGlyphMark stands for it
    bool sideBySide = false; // set as horizontal text in one upright cell
};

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

// Whether `text` may hold one of `dashes`: a unit of the one among the units of the other. A
// surrogate alone matching counts too, which only keeps the dashes where they change nothing.
bool HasDash(const QString &text, const QString &dashes)
{
    return std::find_first_of(text.cbegin(), text.cend(), dashes.cbegin(), dashes.cend()) !=
           text.cend();
}

struct DashForm
{
    bool upright = false;
    bool plain = false;
};

// Of the dash's forms in this face, the first whose ink runs the asked way in the column: the
// face's usual form first, so that ー and － keep the forms they have always had.
DashForm ChooseDashForm(ShapingFont &font, char32_t c, bool usualUpright,
                        DashRule::Direction direction)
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
        if (direction == DashRule::AlongColumn ? along > across : across > along) {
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
           (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

bool IsRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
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

std::vector<Piece> SplitIntoPieces(const QString &text, ShapingFont &primary, bool vertical,
                                   const DashRule &rule)
{
    std::vector<Piece> pieces;
    qsizetype i = 0;
    auto span = rule.sideBySide.begin();
    while (i < text.size()) {
        while (span != rule.sideBySide.end() && span->start < i)
            ++span;
        if (vertical && span != rule.sideBySide.end() && span->start == i && span->length > 0 &&
            span->start + span->length <= text.size()) {
            // One cell of its own: nothing before or after it joins it.
            ShapingFont *font = &primary;
            const char32_t first = text.at(i).unicode();
            if (!primary.Supports(first)) {
                if (ShapingFont *other = FallbackFontFor(first, primary))
                    font = other;
            }
            pieces.push_back({font, true, true, i, span->length, false, true});
            i += span->length;
            continue;
        }
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (!pieces.empty() && !pieces.back().sideBySide && JoinsPrevious(c)) {
            pieces.back().length += length;
        } else {
            ShapingFont *font = &primary;
            if (!primary.Supports(c)) {
                if (ShapingFont *other = FallbackFontFor(c, primary)) {
                    font = other;
                } else if (NeedsGlyph(c)) {
                    // One mark for what a reader sees as one character: a flag's two letters,
                    // the parts of a sequence joined by U+200D.
                    if (!pieces.empty() && pieces.back().missing) {
                        const Piece &last = pieces.back();
                        const char32_t lastFirst =
                            QStringView(text).mid(last.start, last.length).toUcs4().value(0);
                        const bool flag = IsRegionalIndicator(c) && last.length == 2 &&
                                          IsRegionalIndicator(lastFirst);
                        if (flag || text.at(i - 1).unicode() == 0x200D) {
                            pieces.back().length += length;
                            i += length;
                            continue;
                        }
                    }
                    // A piece of its own, drawn as the mark in a face that has the mark.
                    if (!primary.Supports(MissingGlyphMark))
                        if (ShapingFont *marked = FallbackFontFor(MissingGlyphMark, primary))
                            font = marked;
                    pieces.push_back({font, vertical && UprightInColumn(MissingGlyphMark, *font),
                                      false, i, length, true});
                    i += length;
                    continue;
                }
            }
            bool upright = vertical && UprightInColumn(c, *font);
            bool plain = false;
            const bool dash = vertical && IsDash(rule.dashes, c);
            if (dash) {
                const DashForm form = ChooseDashForm(*font, c, upright, rule.direction);
                upright = form.upright;
                plain = form.plain;
            }
            // The dash stands alone, so that nothing it joins takes its form.
            if (!dash && !pieces.empty() && !pieces.back().plain && !pieces.back().missing &&
                !pieces.back().sideBySide && pieces.back().font == font &&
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

ShapedRun::ShapedRun(ShapedRun &&other) noexcept
{
    *this = std::move(other);
}

ShapedRun &ShapedRun::operator=(ShapedRun &&other) noexcept
{
    text_ = std::exchange(other.text_, QString());
    segments_ = std::exchange(other.segments_, {});
    advance_ = std::exchange(other.advance_, 0);
    thickness_ = std::exchange(other.thickness_, 0);
    emSize_ = std::exchange(other.emSize_, 0);
    bold_ = std::exchange(other.bold_, false);
    return *this;
}

namespace {

// What HarfBuzz made of one piece of a text, in font units: the same at every size, so that a
// run is shaped once and set at each size it is asked for.
struct ShapedPiece
{
    ShapingFont *font = nullptr;
    bool upright = false;
    bool sideBySide = false;
    QList<quint32> glyphIds;
    std::vector<hb_glyph_position_t> positions;
    std::vector<GlyphCluster> clusters;
};

struct ShapedText
{
    ShapingFont *primary = nullptr;
    bool vertical = false;
    std::vector<ShapedPiece> pieces;
};

ShapedPiece ShapePiece(const QString &text, const Piece &piece)
{
    ShapingFont &font = *piece.font;
    hb_buffer_t *buffer = SharedBuffer();
    if (piece.missing) {
        // The mark's glyph, its cluster the character (and any mark joined to it), so that the
        // text layer still gives the character.
        hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        hb_buffer_add(buffer, MissingGlyphMark, unsigned(piece.start));
    } else {
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()),
                            int(text.size()), unsigned(piece.start), int(piece.length));
    }
    hb_buffer_guess_segment_properties(buffer);
    if (piece.upright && !piece.sideBySide)
        hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    else if (!HB_DIRECTION_IS_HORIZONTAL(hb_buffer_get_direction(buffer)))
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    static const hb_language_t japanese = hb_language_from_string("ja", -1);
    hb_buffer_set_language(buffer, japanese);
    static const hb_feature_t noVerticalForms[] = {
        {HB_TAG('v', 'e', 'r', 't'), 0, 0, HB_FEATURE_GLOBAL_END},
        {HB_TAG('v', 'r', 't', '2'), 0, 0, HB_FEATURE_GLOBAL_END},
    };
    // A side-by-side stretch asks for the face's half-width forms, where it has them, so that
    // two digits of a face whose own are wider still share one cell.
    static const hb_feature_t halfWidths[] = {
        {HB_TAG('h', 'w', 'i', 'd'), 1, 0, HB_FEATURE_GLOBAL_END},
    };
    if (piece.sideBySide)
        hb_shape(font.Font(), buffer, halfWidths, 1);
    else if (piece.plain)
        hb_shape(font.Font(), buffer, noVerticalForms, 2);
    else
        hb_shape(font.Font(), buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedPiece shaped;
    shaped.font = &font;
    shaped.upright = piece.upright;
    shaped.sideBySide = piece.sideBySide;
    shaped.glyphIds.resize(count);
    shaped.positions.assign(pos, pos + count);
    shaped.clusters.reserve(count);
    for (unsigned g = 0; g < count; ++g) {
        shaped.glyphIds[g] = info[g].codepoint;
        // HarfBuzz numbers each glyph's cluster by the first UTF-16 unit it stands for; in a
        // left-to-right or top-to-bottom piece the clusters come in text order.
        const int start = int(info[g].cluster);
        if (shaped.clusters.empty() || shaped.clusters.back().textStart != start)
            shaped.clusters.push_back(GlyphCluster{int(g), 0, start, 0});
        ++shaped.clusters.back().glyphCount;
    }
    // Each cluster's text runs to the start of the cluster that follows it in the text: in a
    // right-to-left piece the clusters come in the reverse order.
    std::vector<int> starts;
    starts.reserve(shaped.clusters.size());
    for (const GlyphCluster &cluster : shaped.clusters)
        starts.push_back(cluster.textStart);
    std::sort(starts.begin(), starts.end());
    const int pieceEnd = int(piece.start + piece.length);
    for (GlyphCluster &cluster : shaped.clusters) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), cluster.textStart);
        cluster.textLength =
            std::max(0, (next != starts.end() ? *next : pieceEnd) - cluster.textStart);
    }
    return shaped;
}

// The mark's glyph and its position as `font` sets it alone in a piece like `piece`; glyph 0
// when the face has no mark.
std::pair<quint32, hb_glyph_position_t> MissingMarkGlyph(ShapingFont &font, const Piece &piece)
{
    static std::map<std::tuple<const ShapingFont *, bool, bool>,
                    std::pair<quint32, hb_glyph_position_t>>
        known;
    const auto key = std::make_tuple(&font, piece.upright, piece.plain);
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    std::pair<quint32, hb_glyph_position_t> result{0, hb_glyph_position_t{}};
    if (font.Supports(MissingGlyphMark)) {
        const QString mark = QString::fromUcs4(&MissingGlyphMark, 1);
        Piece alone = piece;
        alone.start = 0;
        alone.length = mark.size();
        alone.missing = false;
        const ShapedPiece shaped = ShapePiece(mark, alone);
        if (shaped.glyphIds.size() == 1)
            result = {shaped.glyphIds.front(), shaped.positions.front()};
    }
    known.emplace(key, result);
    return result;
}

// A glyph its face lacks that shaping still left (glyph 0, which faces draw each their own way,
// some as nothing: a mark joined to a letter its face has, a sequence no face has whole) takes
// the geta mark too: a cluster of nothing but such glyphs one mark for all of it, any other a
// mark for each glyph lacking. A face without the mark keeps its glyph 0.
void MarkMissing(ShapedPiece &shaped, const Piece &piece)
{
    if (!shaped.glyphIds.contains(0u))
        return;
    const auto [mark, markPosition] = MissingMarkGlyph(*shaped.font, piece);
    if (mark == 0)
        return;
    ShapedPiece marked;
    marked.font = shaped.font;
    marked.upright = shaped.upright;
    marked.sideBySide = shaped.sideBySide;
    for (const GlyphCluster &cluster : shaped.clusters) {
        const int first = cluster.firstGlyph, end = first + cluster.glyphCount;
        int lacking = 0;
        for (int g = first; g < end; ++g)
            lacking += shaped.glyphIds[g] == 0 ? 1 : 0;
        GlyphCluster kept = cluster;
        kept.firstGlyph = int(marked.glyphIds.size());
        if (lacking == cluster.glyphCount) {
            kept.glyphCount = 1;
            marked.glyphIds.push_back(mark);
            marked.positions.push_back(markPosition);
        } else {
            for (int g = first; g < end; ++g) {
                const bool replaced = shaped.glyphIds[g] == 0;
                marked.glyphIds.push_back(replaced ? mark : shaped.glyphIds[g]);
                marked.positions.push_back(replaced ? markPosition
                                                    : shaped.positions[std::size_t(g)]);
            }
        }
        marked.clusters.push_back(kept);
    }
    shaped = std::move(marked);
}

struct ShapeKey
{
    QString faceName;
    QString dashes;
    int direction = 0;
    QString text;
    QList<int> sideBySide; // each stretch's start and length
    bool operator==(const ShapeKey &other) const
    {
        return direction == other.direction && text == other.text && faceName == other.faceName &&
               dashes == other.dashes && sideBySide == other.sideBySide;
    }
};

size_t qHash(const ShapeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.faceName, key.dashes, key.direction, key.sideBySide);
}

// A batch sets the same texts again and again (the labels, the names, the companies, each
// postal digit), and fitting a column measures the text it then prints. The faces and the
// forms chosen for a character never change while the program runs, so what was shaped once
// stays right. The store keeps two generations, to keep a long batch's memory flat: when the
// newer is full it becomes the older and the older goes, and a text found in the older moves
// to the newer, so that the texts of every entry stay while those of one entry pass.
constexpr qsizetype ShapedTextsKept = 2048;

bool shapeStoreUsed = true;

const ShapedText &ShapedTextFor(const QString &text, const QString &faceName, const DashRule &dash)
{
    // Kept to the end of the program and never taken apart: freeing thousands of runs as it
    // exits would cost more than a batch's layout of a hundred envelopes.
    using Store = QHash<ShapeKey, ShapedText>;
    static Store &newer = *[] {
        Store *store = new Store;
        store->reserve(ShapedTextsKept);
        return store;
    }();
    static Store &older = *new Store;
    static ShapedText unstored;
    // The dashes and their direction shape nothing in a text that has none of them: fitting a
    // column measures without them what it then prints with them, and both find one shaping.
    const bool dashed = HasDash(text, dash.dashes);
    ShapeKey key{
        faceName, dashed ? dash.dashes : QString(), dashed ? int(dash.direction) : 0, text, {}};
    for (const TextSpan &span : dash.sideBySide)
        key.sideBySide << span.start << span.length;
    if (shapeStoreUsed) {
        const auto known = newer.constFind(key);
        if (known != newer.constEnd())
            return *known;
    }
    const auto keep = [&](ShapedText &&shaped) -> const ShapedText & {
        if (newer.size() >= ShapedTextsKept) {
            older = std::move(newer);
            newer = Store();
            newer.reserve(ShapedTextsKept);
        }
        return *newer.emplace(std::move(key), std::move(shaped));
    };
    if (shapeStoreUsed && !older.isEmpty()) {
        const auto old = older.find(key);
        if (old != older.end()) {
            ShapedText shaped = std::move(*old);
            older.erase(old);
            return keep(std::move(shaped));
        }
    }
    ShapedText shaped;
    const ResolvedFace face = ResolveFace(faceName);
    shaped.primary = &ShapingFontFor(face.family);
    shaped.vertical = face.vertical;
    for (const Piece &piece : SplitIntoPieces(text, *shaped.primary, face.vertical, dash)) {
        shaped.pieces.push_back(ShapePiece(text, piece));
        MarkMissing(shaped.pieces.back(), piece);
    }
    if (!shapeStoreUsed) {
        unstored = std::move(shaped);
        return unstored;
    }
    return keep(std::move(shaped));
}

} // namespace

void SetShapeStoreUsedForTest(bool used)
{
    shapeStoreUsed = used;
}

qreal RunAdvance(const QString &text, const RunFont &runFont, const DashRule &dash)
{
    if (text.isEmpty() || runFont.emSize <= 0)
        return 0;
    // As ShapeRun moves its pen, step for step, so that the two lengths are the same number.
    qreal pen = 0;
    for (const ShapedPiece &piece : ShapedTextFor(text, runFont.faceName, dash).pieces) {
        const qreal unit = runFont.emSize / piece.font->UnitsPerEm();
        if (piece.sideBySide) {
            pen += runFont.emSize; // one cell
            continue;
        }
        for (const hb_glyph_position_t &pos : piece.positions) {
            if (piece.upright)
                pen -= pos.y_advance * unit;
            else
                pen += pos.x_advance * unit;
        }
    }
    return pen;
}

ShapedRun ShapeRun(const QString &text, const RunFont &runFont, const DashRule &dash)
{
    ShapedRun run;
    const ShapedText &shaped = ShapedTextFor(text, runFont.faceName, dash);
    const ShapingFont &primary = *shaped.primary;
    const qreal scale = runFont.emSize / primary.UnitsPerEm();
    run.thickness_ = (primary.Ascent() + primary.Descent()) * scale;
    run.emSize_ = runFont.emSize;
    run.bold_ = runFont.bold;
    if (text.isEmpty() || runFont.emSize <= 0)
        return run;
    run.text_ = text;

    qreal pen = 0; // along the run
    run.segments_.reserve(shaped.pieces.size());
    for (const ShapedPiece &piece : shaped.pieces) {
        const ShapingFont &font = *piece.font;
        const qreal unit = runFont.emSize / font.UnitsPerEm();
        GlyphSegment segment;
        segment.family = font.Family();
        segment.upright = piece.upright;
        segment.glyphIds = piece.glyphIds;
        const qsizetype count = piece.glyphIds.size();
        segment.positions.resize(count);
        QPointF *positions = segment.positions.data();
        // A sideways stretch sits with its em box centred on the column's centre line, which
        // for a horizontal face is its ordinary baseline at the ascent.
        const qreal baseline = run.thickness_ / 2 + (font.Ascent() - font.Descent()) * unit / 2;
        if (piece.sideBySide) {
            // Horizontal text standing upright in the column's frame: centred across the column
            // line, its em box centred along in a cell of one em.
            qreal width = 0;
            for (const hb_glyph_position_t &pos : piece.positions)
                width += pos.x_advance * unit;
            const qreal narrowed = width > runFont.emSize ? runFont.emSize / width : 1;
            segment.acrossScale = narrowed;
            const qreal cellBaseline =
                pen + (runFont.emSize - (font.Ascent() + font.Descent()) * unit) / 2 +
                font.Ascent() * unit;
            qreal across = -width * narrowed / 2;
            for (qsizetype g = 0; g < count; ++g) {
                const hb_glyph_position_t &pos = piece.positions[std::size_t(g)];
                positions[g] = QPointF(across + pos.x_offset * unit * narrowed,
                                       cellBaseline - pos.y_offset * unit);
                across += pos.x_advance * unit * narrowed;
            }
            pen += runFont.emSize;
            // The cell is one cluster: its glyphs together stand for its text, so that a reader
            // takes the pair in its order whatever it makes of glyphs side by side in a column.
            if (!piece.clusters.empty()) {
                const GlyphCluster &first = piece.clusters.front();
                const GlyphCluster &last = piece.clusters.back();
                segment.clusters = {
                    GlyphCluster{0, int(count), first.textStart,
                                 last.textStart + last.textLength - first.textStart}};
            }
            run.segments_.push_back(std::move(segment));
            continue;
        }
        for (qsizetype g = 0; g < count; ++g) {
            const hb_glyph_position_t &pos = piece.positions[std::size_t(g)];
            if (piece.upright) {
                // HarfBuzz's offsets are from the horizontal origin, with y pointing up.
                positions[g] = QPointF(pos.x_offset * unit, pen - pos.y_offset * unit);
                pen -= pos.y_advance * unit;
            } else {
                positions[g] = QPointF(pen + pos.x_offset * unit, baseline - pos.y_offset * unit);
                pen += pos.x_advance * unit;
            }
        }
        segment.clusters = piece.clusters;
        run.segments_.push_back(std::move(segment));
    }
    run.advance_ = pen;
    return run;
}

namespace {

// The glyphs of a segment as Qt draws them; a narrowed segment's positions are given in the
// frame the painter narrows.
QGlyphRun PaintRun(const GlyphSegment &segment, const QRawFont &font)
{
    QGlyphRun glyphs;
    glyphs.setRawFont(font);
    glyphs.setGlyphIndexes(segment.glyphIds);
    if (segment.acrossScale == 1) {
        glyphs.setPositions(segment.positions);
    } else {
        QList<QPointF> positions = segment.positions;
        for (QPointF &p : positions)
            p.setX(p.x() / segment.acrossScale);
        glyphs.setPositions(positions);
    }
    return glyphs;
}

} // namespace

void ShapedRun::Draw(QPainter &painter, QPointF anchor, int escapement) const
{
    if (IsEmpty())
        return;
    // The screen's bold: the raster engine does not embolden a face that has no bold style, and
    // two strikes a pixel or so apart read as one thicker stroke. (Paper is written by the
    // program's own PDF writer, whose bold is a text render mode.)
    const qreal boldOffset = qMax(emSize_ * BoldGrowthPerEm, 0.75);

    painter.save();
    painter.translate(anchor);
    painter.rotate(-escapement / 10.0); // escapement is anticlockwise on the page
    for (const GlyphSegment &segment : segments_) {
        painter.save();
        if (segment.upright) {
            // The column lies on its side: its top at the run's start, its centre line across
            // the middle of the cell, upright glyphs turned a quarter turn anticlockwise.
            painter.translate(0, thickness_ / 2);
            painter.rotate(-90);
            painter.scale(segment.acrossScale, 1);
        }
        const QGlyphRun glyphs = PaintRun(segment, PaintFontFor(segment.family, emSize_, bold_));
        painter.drawGlyphRun(QPointF(), glyphs);
        if (bold_)
            painter.drawGlyphRun(QPointF(boldOffset, 0), glyphs);
        painter.restore();
    }
    painter.restore();
}

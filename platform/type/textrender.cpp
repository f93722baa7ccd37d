#include "platform/type/textrender.h"

#include "platform/type/fonts.h"
#include "platform/type/glyphcover.h"
#include "platform/type/shapingfont.h"

#include <QGlyphRun>
#include <QHash>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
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
// run is shaped once and set at each size it is asked for. A piece's glyphs, their positions
// and its clusters are its stretches of the text's arrays (a cluster's firstGlyph counts from
// the piece's first glyph), so that a stored text is a handful of blocks however many pieces
// its dashes and digits split it into.
struct ShapedPiece
{
    ShapingFont *font = nullptr;
    bool upright = false;
    bool sideBySide = false;
    qsizetype firstGlyph = 0;
    qsizetype glyphCount = 0;
    std::size_t firstCluster = 0;
    std::size_t clusterCount = 0;
};

struct ShapedText
{
    ShapingFont *primary = nullptr;
    bool vertical = false;
    std::vector<ShapedPiece> pieces;
    QList<quint32> glyphIds;
    std::vector<hb_glyph_position_t> positions;
    std::vector<GlyphCluster> clusters;
};

// A piece's stretch of the glyph positions, to walk with a range-for.
struct Glyphs
{
    const hb_glyph_position_t *first;
    qsizetype count;
    const hb_glyph_position_t *begin() const { return first; }
    const hb_glyph_position_t *end() const { return first + count; }
};

// Shapes `piece` of `text` and appends it to `shaped`.
void ShapePiece(ShapedText &shaped, const QString &text, const Piece &piece)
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
    ShapedPiece &shapedPiece = shaped.pieces.emplace_back();
    shapedPiece.font = &font;
    shapedPiece.upright = piece.upright;
    shapedPiece.sideBySide = piece.sideBySide;
    shapedPiece.firstGlyph = shaped.glyphIds.size();
    shapedPiece.glyphCount = qsizetype(count);
    shapedPiece.firstCluster = shaped.clusters.size();
    shaped.positions.insert(shaped.positions.end(), pos, pos + count);
    for (unsigned g = 0; g < count; ++g) {
        shaped.glyphIds.push_back(info[g].codepoint);
        // HarfBuzz numbers each glyph's cluster by the first UTF-16 unit it stands for; in a
        // left-to-right or top-to-bottom piece the clusters come in text order.
        const int start = int(info[g].cluster);
        if (shaped.clusters.size() == shapedPiece.firstCluster ||
            shaped.clusters.back().textStart != start)
            shaped.clusters.push_back(GlyphCluster{int(g), 0, start, 0});
        ++shaped.clusters.back().glyphCount;
    }
    const auto clusters = shaped.clusters.begin() + std::ptrdiff_t(shapedPiece.firstCluster);
    shapedPiece.clusterCount = std::size_t(shaped.clusters.end() - clusters);
    // Each cluster's text runs to the start of the cluster that follows it in the text: in a
    // right-to-left piece the clusters come in the reverse order.
    std::vector<int> starts;
    starts.reserve(shapedPiece.clusterCount);
    for (auto cluster = clusters; cluster != shaped.clusters.end(); ++cluster)
        starts.push_back(cluster->textStart);
    std::sort(starts.begin(), starts.end());
    const int pieceEnd = int(piece.start + piece.length);
    for (auto cluster = clusters; cluster != shaped.clusters.end(); ++cluster) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), cluster->textStart);
        cluster->textLength =
            std::max(0, (next != starts.end() ? *next : pieceEnd) - cluster->textStart);
    }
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
        ShapedText shaped;
        ShapePiece(shaped, mark, alone);
        if (shaped.glyphIds.size() == 1)
            result = {shaped.glyphIds.front(), shaped.positions.front()};
    }
    known.emplace(key, result);
    return result;
}

// A glyph its face lacks that shaping still left (glyph 0, which faces draw each their own way,
// some as nothing: a mark joined to a letter its face has, a sequence no face has whole) takes
// the geta mark too: a cluster of nothing but such glyphs one mark for all of it, any other a
// mark for each glyph lacking. A face without the mark keeps its glyph 0. Works on the piece
// shaped last, whose glyphs and clusters end the text's.
void MarkMissing(ShapedText &shaped, const Piece &piece)
{
    ShapedPiece &last = shaped.pieces.back();
    const auto first = shaped.glyphIds.cbegin() + last.firstGlyph;
    if (std::find(first, shaped.glyphIds.cend(), 0u) == shaped.glyphIds.cend())
        return;
    const auto [mark, markPosition] = MissingMarkGlyph(*last.font, piece);
    if (mark == 0)
        return;
    const QList<quint32> ids = shaped.glyphIds.mid(last.firstGlyph);
    const std::vector<hb_glyph_position_t> positions(
        shaped.positions.begin() + std::ptrdiff_t(last.firstGlyph), shaped.positions.end());
    const std::vector<GlyphCluster> clusters(
        shaped.clusters.begin() + std::ptrdiff_t(last.firstCluster), shaped.clusters.end());
    shaped.glyphIds.resize(last.firstGlyph);
    shaped.positions.resize(std::size_t(last.firstGlyph));
    shaped.clusters.resize(last.firstCluster);
    for (const GlyphCluster &cluster : clusters) {
        const int begin = cluster.firstGlyph, end = begin + cluster.glyphCount;
        int lacking = 0;
        for (int g = begin; g < end; ++g)
            lacking += ids[g] == 0 ? 1 : 0;
        GlyphCluster kept = cluster;
        kept.firstGlyph = int(shaped.glyphIds.size() - last.firstGlyph);
        if (lacking == cluster.glyphCount) {
            kept.glyphCount = 1;
            shaped.glyphIds.push_back(mark);
            shaped.positions.push_back(markPosition);
        } else {
            for (int g = begin; g < end; ++g) {
                const bool replaced = ids[g] == 0;
                shaped.glyphIds.push_back(replaced ? mark : ids[g]);
                shaped.positions.push_back(replaced ? markPosition : positions[std::size_t(g)]);
            }
        }
        shaped.clusters.push_back(kept);
    }
    last.glyphCount = shaped.glyphIds.size() - last.firstGlyph;
}

struct ShapeKey
{
    QString faceName;
    QString dashes;
    int direction = 0;
    QString text;
    QList<int> sideBySide; // each stretch's start and length
    // Of all the above, worked out once: a text not yet shaped is looked for in both of the
    // store's generations and then entered.
    size_t hash = 0;
    bool operator==(const ShapeKey &other) const
    {
        return hash == other.hash && direction == other.direction && text == other.text &&
               faceName == other.faceName && dashes == other.dashes &&
               sideBySide == other.sideBySide;
    }
};

size_t qHash(const ShapeKey &key, size_t seed = 0)
{
    return key.hash ^ seed;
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
    // The texts asked for last, found without a key made and hashed: fitting a column asks for
    // its few texts again at every size it tries. An entry of the store stays where it is only
    // until the store next changes, so any change forgets them all.
    struct Recent
    {
        QString text, faceName, dashes;
        DashRule::Direction direction = DashRule::AlongColumn;
        std::vector<TextSpan> sideBySide;
        const ShapedText *shaped = nullptr;
    };
    static std::array<Recent, 8> recent;
    static std::size_t nextRecent = 0;
    const auto sameSpans = [](const std::vector<TextSpan> &a, const std::vector<TextSpan> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const TextSpan &x, const TextSpan &y) {
                              return x.start == y.start && x.length == y.length;
                          });
    };
    if (shapeStoreUsed) {
        for (const Recent &r : recent) {
            if (r.shaped && r.text == text && r.direction == dash.direction &&
                r.faceName == faceName && r.dashes == dash.dashes &&
                sameSpans(r.sideBySide, dash.sideBySide))
                return *r.shaped;
        }
    }
    const auto remember = [&](const ShapedText &shaped) -> const ShapedText & {
        Recent &r = recent[nextRecent];
        nextRecent = (nextRecent + 1) % recent.size();
        r.text = text;
        r.faceName = faceName;
        r.dashes = dash.dashes;
        r.direction = dash.direction;
        r.sideBySide = dash.sideBySide;
        r.shaped = &shaped;
        return shaped;
    };
    // The dashes and their direction shape nothing in a text that has none of them: fitting a
    // column measures without them what it then prints with them, and both find one shaping.
    const bool dashed = HasDash(text, dash.dashes);
    ShapeKey key{
        faceName, dashed ? dash.dashes : QString(), dashed ? int(dash.direction) : 0, text, {}, 0};
    if (!dash.sideBySide.empty())
        key.sideBySide.reserve(qsizetype(dash.sideBySide.size()) * 2);
    for (const TextSpan &span : dash.sideBySide)
        key.sideBySide << span.start << span.length;
    key.hash = qHashMulti(0, key.text, key.faceName, key.dashes, key.direction, key.sideBySide);
    if (shapeStoreUsed) {
        const auto known = newer.constFind(key);
        if (known != newer.constEnd())
            return remember(*known);
    }
    const auto keep = [&](ShapedText &&shaped) -> const ShapedText & {
        for (Recent &r : recent)
            r.shaped = nullptr;
        if (newer.size() >= ShapedTextsKept) {
            older = std::move(newer);
            newer = Store();
            newer.reserve(ShapedTextsKept);
        }
        return remember(*newer.emplace(std::move(key), std::move(shaped)));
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
    const std::vector<Piece> pieces = SplitIntoPieces(text, *shaped.primary, face.vertical, dash);
    // About a glyph and a cluster for each unit of the text: room for them at once.
    shaped.pieces.reserve(pieces.size());
    shaped.glyphIds.reserve(text.size());
    shaped.positions.reserve(std::size_t(text.size()));
    shaped.clusters.reserve(std::size_t(text.size()));
    for (const Piece &piece : pieces) {
        ShapePiece(shaped, text, piece);
        MarkMissing(shaped, piece);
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
    const ShapedText &shaped = ShapedTextFor(text, runFont.faceName, dash);
    for (const ShapedPiece &piece : shaped.pieces) {
        const qreal unit = runFont.emSize / piece.font->UnitsPerEm();
        if (piece.sideBySide) {
            pen += runFont.emSize; // one cell
            continue;
        }
        const hb_glyph_position_t *positions = shaped.positions.data() + piece.firstGlyph;
        for (const hb_glyph_position_t &pos : Glyphs{positions, piece.glyphCount}) {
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
        segment.glyphIds = shaped.glyphIds.mid(piece.firstGlyph, piece.glyphCount);
        const qsizetype count = piece.glyphCount;
        const hb_glyph_position_t *shapedPositions = shaped.positions.data() + piece.firstGlyph;
        const auto clusters = shaped.clusters.begin() + std::ptrdiff_t(piece.firstCluster);
        segment.positions.resize(count);
        QPointF *positions = segment.positions.data();
        // A sideways stretch sits with its em box centred on the column's centre line, which
        // for a horizontal face is its ordinary baseline at the ascent.
        const qreal baseline = run.thickness_ / 2 + (font.Ascent() - font.Descent()) * unit / 2;
        if (piece.sideBySide) {
            // Horizontal text standing upright in the column's frame: centred across the column
            // line, its em box centred along in a cell of one em.
            qreal width = 0;
            for (const hb_glyph_position_t &pos : Glyphs{shapedPositions, count})
                width += pos.x_advance * unit;
            const qreal narrowed = width > runFont.emSize ? runFont.emSize / width : 1;
            segment.acrossScale = narrowed;
            const qreal cellBaseline =
                pen + (runFont.emSize - (font.Ascent() + font.Descent()) * unit) / 2 +
                font.Ascent() * unit;
            qreal across = -width * narrowed / 2;
            for (qsizetype g = 0; g < count; ++g) {
                const hb_glyph_position_t &pos = shapedPositions[g];
                positions[g] = QPointF(across + pos.x_offset * unit * narrowed,
                                       cellBaseline - pos.y_offset * unit);
                across += pos.x_advance * unit * narrowed;
            }
            pen += runFont.emSize;
            // The cell is one cluster: its glyphs together stand for its text, so that a reader
            // takes the pair in its order whatever it makes of glyphs side by side in a column.
            if (piece.clusterCount > 0) {
                const GlyphCluster &first = clusters[0];
                const GlyphCluster &last = clusters[std::ptrdiff_t(piece.clusterCount) - 1];
                segment.clusters = {
                    GlyphCluster{0, int(count), first.textStart,
                                 last.textStart + last.textLength - first.textStart}};
            }
            run.segments_.push_back(std::move(segment));
            continue;
        }
        for (qsizetype g = 0; g < count; ++g) {
            const hb_glyph_position_t &pos = shapedPositions[g];
            if (piece.upright) {
                // HarfBuzz's offsets are from the horizontal origin, with y pointing up.
                positions[g] = QPointF(pos.x_offset * unit, pen - pos.y_offset * unit);
                pen -= pos.y_advance * unit;
            } else {
                positions[g] = QPointF(pen + pos.x_offset * unit, baseline - pos.y_offset * unit);
                pen += pos.x_advance * unit;
            }
        }
        segment.clusters.assign(clusters, clusters + std::ptrdiff_t(piece.clusterCount));
        run.segments_.push_back(std::move(segment));
    }
    run.advance_ = pen;
    return run;
}

ShapedRun ShapeEachAlone(const QString &text, const RunFont &runFont)
{
    // The characters of the last face asked for, each shaped alone: a row of codes holds a
    // dozen distinct ones, the same on every page.
    thread_local struct
    {
        RunFont font;
        std::array<std::optional<ShapedRun>, 128> ascii;
        QHash<char32_t, ShapedRun> other;
    } known;
    if (known.font.faceName != runFont.faceName || known.font.emSize != runFont.emSize ||
        known.font.bold != runFont.bold) {
        known.font = runFont;
        for (std::optional<ShapedRun> &run : known.ascii)
            run.reset();
        known.other.clear();
    }
    const auto alone = [&](qsizetype at, qsizetype length) -> const ShapedRun & {
        const char32_t c =
            length == 1 ? text[at].unicode() : QChar::surrogateToUcs4(text[at], text[at + 1]);
        if (c < known.ascii.size()) {
            std::optional<ShapedRun> &run = known.ascii[c];
            if (!run)
                run = ShapeRun(text.mid(at, length), runFont);
            return *run;
        }
        auto found = known.other.constFind(c);
        if (found == known.other.constEnd())
            found = known.other.insert(c, ShapeRun(text.mid(at, length), runFont));
        return *found;
    };

    if (text.isEmpty() || runFont.emSize <= 0)
        return ShapeRun(text, runFont);
    ShapedRun row;
    row.emSize_ = runFont.emSize;
    row.bold_ = runFont.bold;
    row.text_ = text;
    qreal pen = 0;
    for (qsizetype k = 0; k < text.size();) {
        const qsizetype length =
            text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const ShapedRun &one = alone(k, length);
        row.thickness_ = qMax(row.thickness_, one.thickness_);
        // The usual character, one glyph in the face of the one before: its glyph goes on.
        if (one.segments_.size() == 1 && !row.segments_.empty()) {
            const GlyphSegment &from = one.segments_.front();
            GlyphSegment &to = row.segments_.back();
            if (from.glyphIds.size() == 1 && from.clusters.size() == 1 && !from.upright &&
                !to.upright && from.acrossScale == 1 && to.acrossScale == 1 &&
                (from.family.constData() == to.family.constData() || from.family == to.family)) {
                const GlyphCluster &c = from.clusters.front();
                to.clusters.push_back(
                    {int(to.glyphIds.size()), 1, c.textStart + int(k), c.textLength});
                to.glyphIds.append(from.glyphIds.front());
                to.positions.append(from.positions.front() + QPointF(pen, 0));
                pen += one.advance_;
                k += length;
                continue;
            }
        }
        for (const GlyphSegment &from : one.segments_) {
            // A stretch of one face and orientation takes the next character's glyphs; a
            // narrowed one stays alone, narrowed as it was.
            if (row.segments_.empty() || row.segments_.back().family != from.family ||
                row.segments_.back().upright != from.upright || from.acrossScale != 1 ||
                row.segments_.back().acrossScale != 1) {
                GlyphSegment segment;
                segment.family = from.family;
                segment.upright = from.upright;
                segment.acrossScale = from.acrossScale;
                segment.glyphIds.reserve(text.size());
                segment.positions.reserve(text.size());
                segment.clusters.reserve(std::size_t(text.size()));
                row.segments_.push_back(std::move(segment));
            }
            GlyphSegment &to = row.segments_.back();
            const int first = int(to.glyphIds.size());
            to.glyphIds.append(from.glyphIds);
            // Along the run: x of a sideways stretch, y of an upright one.
            const QPointF along = from.upright ? QPointF(0, pen) : QPointF(pen, 0);
            for (const QPointF &p : from.positions)
                to.positions.append(p + along);
            for (const GlyphCluster &c : from.clusters)
                to.clusters.push_back(
                    {c.firstGlyph + first, c.glyphCount, c.textStart + int(k), c.textLength});
        }
        pen += one.advance_;
        k += length;
    }
    row.advance_ = pen;
    return row;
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

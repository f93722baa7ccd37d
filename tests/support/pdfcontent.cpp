/*
 * Turns a PDF page's content stream into a list of placed glyphs, plus the bounding boxes of its
 * stroked and filled paths when asked. The page's streams are joined first, then each drawn form
 * XObject is spliced in as text, while the fonts of every resource dictionary passed on the way
 * are gathered under their resource names. One tokenizer serves the content, the font dictionaries
 * and the CID metric arrays. A single pass then gathers operands until an operator comes and
 * applies it to the graphics state, the text matrices or the current path. Fonts must be complete
 * before that pass, since Tf looks them up by name alone.
 */
#include "tests/support/pdfcontent.h"

#include "tests/support/pdfobjects.h"

#include <QHash>
#include <QRegularExpression>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// Operator is also the kind of any bare word that is not a number, so "true", "null" and the "R"
// of a reference arrive as operators; callers tell them apart by context.
struct Token
{
    enum Kind { Number, Name, String, ArrayBegin, ArrayEnd, DictBegin, DictEnd, Operator };
    Kind kind = Operator;
    QByteArray text; // name without "/", string bytes, operator
    qreal number = 0;
};

// Ends a name, number or operator without needing a space, so "/F1[" splits into the name F1 and
// an array start.
bool IsDelimiter(char c)
{
    return QChar::isSpace(uchar(c)) || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' ||
           c == '(' || c == ')' || c == '%' || c == '{' || c == '}';
}

class Tokenizer
{
public:
    explicit Tokenizer(const QByteArray &data) : d_(data) {}

    // Skips white space and comments, then reads one token into `t`. False means the data is used
    // up, and `t` then keeps its former value. Brackets are reported one by one; nesting is the
    // caller's to track.
    bool Next(Token &t)
    {
        // A comment may be followed by more space or another comment, so both are skipped in turn
        // until neither is found.
        for (;;) {
            while (i_ < d_.size() && QChar::isSpace(uchar(d_.at(i_))))
                ++i_;
            if (i_ < d_.size() && d_.at(i_) == '%') {
                while (i_ < d_.size() && d_.at(i_) != '\n' && d_.at(i_) != '\r')
                    ++i_;
                continue;
            }
            break;
        }
        if (i_ >= d_.size())
            return false;
        const char c = d_.at(i_);
        t = Token{};
        if (c == '/') {
            const qsizetype s = ++i_;
            while (i_ < d_.size() && !IsDelimiter(d_.at(i_)))
                ++i_;
            t.kind = Token::Name;
            t.text = d_.mid(s, i_ - s);
        } else if (c == '[' || c == ']') {
            t.kind = c == '[' ? Token::ArrayBegin : Token::ArrayEnd;
            ++i_;
        } else if (d_.mid(i_, 2) == "<<" || d_.mid(i_, 2) == ">>") {
            // Both characters of the pair are equal, so the first tells which it is. This test has
            // to precede the one for a single "<", or a dictionary would be read as a hex string.
            t.kind = c == '<' ? Token::DictBegin : Token::DictEnd;
            i_ += 2;
        } else if (c == '<') {
            // Without a closing ">" the string runs to the end of the data. The cursor may then
            // stand one past the end, which the bounds checks in Next() allow for.
            const qsizetype end = d_.indexOf('>', i_);
            const qsizetype stop = end < 0 ? d_.size() : end;
            t.kind = Token::String;
            t.text = QByteArray::fromHex(d_.mid(i_ + 1, stop - i_ - 1));
            i_ = stop + 1;
        } else if (c == '(') {
            t.kind = Token::String;
            t.text = LiteralString();
        } else {
            const qsizetype s = i_;
            // The first character is taken whatever it is, so a stray delimiter such as "}"
            // becomes a one-character operator and each call moves the cursor on.
            ++i_;
            while (i_ < d_.size() && !IsDelimiter(d_.at(i_)))
                ++i_;
            t.text = d_.mid(s, i_ - s);
            // Whatever parses as a number is one: "-12.5" gives a Number, "BT" an Operator.
            bool ok = false;
            t.number = t.text.toDouble(&ok);
            t.kind = ok ? Token::Number : Token::Operator;
        }
        return true;
    }

private:
    // Expects the cursor on the opening parenthesis and leaves it after the matching closing one,
    // or at the end of the data when there is none. Returns the bytes with the escapes decoded.
    QByteArray LiteralString()
    {
        QByteArray out;
        // Counts the unescaped parentheses open inside the string, which belong to its text:
        // "(a(b)c)" yields "a(b)c", because the first ")" finds depth 1 and the second finds 0.
        int depth = 0;
        ++i_;
        while (i_ < d_.size()) {
            const char c = d_.at(i_++);
            if (c == '\\' && i_ < d_.size()) {
                const char e = d_.at(i_++);
                if (e >= '0' && e <= '7') {
                    // An octal escape has one to three digits, and the first is already taken:
                    // "\101" gives 1, then 8, then 65, the letter A.
                    int v = e - '0';
                    for (int k = 0; k < 2 && i_ < d_.size() && d_.at(i_) >= '0' && d_.at(i_) <= '7';
                         ++k)
                        v = v * 8 + (d_.at(i_++) - '0');
                    out.append(char(v));
                } else {
                    static const QHash<char, char> escapes{
                        {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'b', '\b'}, {'f', '\f'}};
                    // A character without an entry stands for itself, which is how "\(", "\)" and
                    // "\\" lose their backslash.
                    out.append(escapes.value(e, e));
                }
            } else if (c == '(') {
                ++depth;
                out.append(c);
            } else if (c == ')') {
                if (depth-- == 0)
                    break;
                out.append(c);
            } else {
                out.append(c);
            }
        }
        return out;
    }

    const QByteArray d_; // a copy: callers pass temporaries
    qsizetype i_ = 0;
};

// What ReadFont() learns of one font, with defaults for whatever its dictionaries leave out.
// Widths are in thousandths of the em and keyed by character code, as are the vertical metrics and
// the ToUnicode texts.
struct FontRecord
{
    QString name;
    bool twoByte = false;
    // Stands for codes missing from `widths`; ReadFont() sets it to 0 for one-byte fonts.
    qreal defaultWidth = 1000;
    QHash<quint32, qreal> widths;
    // Vertical text: each code's vertical advance (negative: down) and vertical origin, from
    // the glyph's horizontal origin, in thousandths of the em; the font's ascent and descent.
    bool vertical = false;
    struct VerticalMetrics
    {
        qreal advance = -1000;
        QPointF origin;
        // Tells an entry read from the font from the blank one a failed lookup returns, so that
        // the font's own defaults can be used for the latter.
        bool given = false;
    };
    QPointF defaultVertical{0, 880}; // DW2's origin; x is half the width
    qreal defaultVerticalAdvance = -1000;
    QHash<quint32, VerticalMetrics> verticalMetrics;
    qreal ascent = 880, descent = -120;
    QHash<quint32, QString> toUnicode;
};

// Reads four hex digits as one UTF-16 unit, so a surrogate pair comes out as its two units in
// order: "D83DDE00" gives D83D, then DE00. A remainder of fewer than four digits is dropped.
QString Utf16Hex(const QByteArray &hex)
{
    QString text;
    for (qsizetype k = 0; k + 4 <= hex.size(); k += 4)
        text += QChar(char16_t(hex.mid(k, 4).toUInt(nullptr, 16)));
    return text;
}

// The bfchar and bfrange entries of a ToUnicode CMap.
QHash<quint32, QString> ReadToUnicode(const QByteArray &cmap)
{
    QHash<quint32, QString> map;
    // The empty "<>" matches too, so that it still fills its place and the grouping into pairs or
    // triples stays in step.
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]*)>"));
    const QString text = QString::fromLatin1(cmap);
    qsizetype at = 0;
    while (true) {
        const qsizetype chars = text.indexOf(QStringLiteral("beginbfchar"), at);
        const qsizetype ranges = text.indexOf(QStringLiteral("beginbfrange"), at);
        if (chars < 0 && ranges < 0)
            break;
        // Takes whichever section starts first, as a CMap may mix both kinds; -1 means there is no
        // further section of that kind.
        const bool isRange = chars < 0 || (ranges >= 0 && ranges < chars);
        const qsizetype begin = isRange ? ranges : chars;
        const qsizetype end = text.indexOf(
            isRange ? QStringLiteral("endbfrange") : QStringLiteral("endbfchar"), begin);
        // A section without its end keyword stops the reading; the entries found before it are
        // kept.
        if (end < 0)
            break;
        QList<QByteArray> values;
        auto it = hex.globalMatch(text.mid(begin, end - begin));
        while (it.hasNext())
            values << it.next().captured(1).toLatin1();
        // A bfchar entry is a code and its text; a bfrange entry is the first code, the last code
        // and the text of the first.
        const int step = isRange ? 3 : 2;
        for (qsizetype k = 0; k + step <= values.size(); k += step) {
            const quint32 first = values[k].toUInt(nullptr, 16);
            if (!isRange) {
                map.insert(first, Utf16Hex(values[k + 1]));
                continue;
            }
            const quint32 last = values[k + 1].toUInt(nullptr, 16);
            QString target = Utf16Hex(values[k + 2]);
            // Each code takes the text before it with the last UTF-16 unit raised by one: <0041>
            // <0043> <0061> maps 41 to "a", 42 to "b" and 43 to "c". An empty target maps nothing,
            // and back() needs the text not to be empty.
            for (quint32 c = first; c <= last && !target.isEmpty(); ++c) {
                map.insert(c, target);
                target.back() = QChar(char16_t(target.back().unicode() + 1));
            }
        }
        // Searching on from the end keyword is enough to move past this section, since "endbfchar"
        // does not contain "beginbfchar".
        at = end;
    }
    return map;
}

// Reads a flat array such as "[1 0 0 1 20 30]" as six numbers. Parts that are no numbers are
// dropped and empty input gives an empty list, so callers that need a fixed count check the size.
QList<qreal> Numbers(const QByteArray &array)
{
    QList<qreal> out;
    for (const QByteArray &part :
         array.simplified().replace('[', ' ').replace(']', ' ').split(' ')) {
        bool ok = false;
        const qreal v = part.toDouble(&ok);
        if (ok)
            out.append(v);
    }
    return out;
}

// A CIDFont's metrics array, /W (one number a code) or /W2 (three): "c [m m ...]" entries give
// consecutive codes from c, "c1 c2 m" entries one set for every code from c1 to c2.
template <typename Take> void ReadCidMetrics(const QByteArray &array, int perCode, Take take)
{
    if (array.size() < 2)
        return;
    // The outer brackets are cut off, so an array start met below opens the list of an entry.
    Tokenizer tokens(array.mid(1, array.size() - 2));
    Token t;
    QList<qreal> pending;
    while (tokens.Next(t)) {
        if (t.kind == Token::Number) {
            pending.append(t.number);
            // Two codes and one set of values make a whole range entry: with one number a code,
            // "10 20 500" gives each code from 10 to 20 the value 500.
            if (pending.size() == 2 + perCode) {
                for (quint32 c = quint32(pending[0]); c <= quint32(pending[1]); ++c)
                    take(c, pending.mid(2));
                pending.clear();
            }
        } else if (t.kind == Token::ArrayBegin && pending.size() == 1) {
            // One number before the bracket makes it a list entry: "5 [500 600]" gives 500 to code
            // 5 and 600 to code 6. The inner loop also consumes the closing bracket.
            quint32 c = quint32(pending[0]);
            QList<qreal> one;
            while (tokens.Next(t) && t.kind == Token::Number) {
                one.append(t.number);
                if (one.size() == perCode) {
                    take(c++, one);
                    one.clear();
                }
            }
            pending.clear();
        }
    }
}

// Reads the font object `id`, following its references for the widths, the vertical metrics and
// the ToUnicode map. A Type0 font keeps its metrics in its descendant CIDFont, while the name,
// encoding and ToUnicode map come from the outer dictionary.
FontRecord ReadFont(const PdfObjects &objects, int id)
{
    FontRecord font;
    const QByteArray dict = objects.Body(id);
    QByteArray base = PdfObjects::Value(dict, "/BaseFont");
    if (base.startsWith('/'))
        base = base.mid(1);
    if (base.size() > 7 && base.at(6) == '+') // a subset's tag, "QMAAAA+"
        base = base.mid(7);
    font.name = QString::fromLatin1(base);
    font.twoByte = PdfObjects::Value(dict, "/Subtype") == "/Type0";
    const int toUnicode = PdfObjects::Ref(PdfObjects::Value(dict, "/ToUnicode"));
    if (toUnicode >= 0)
        font.toUnicode = ReadToUnicode(objects.Stream(toUnicode));
    if (font.twoByte) {
        const QByteArray descendants = objects.Resolve(PdfObjects::Value(dict, "/DescendantFonts"));
        // Without a descendant there are no metrics to read, and the record goes back with its
        // default ones.
        const QList<int> refs = PdfObjects::Refs(descendants);
        if (refs.isEmpty())
            return font;
        const QByteArray cid = objects.Body(refs.first());
        font.vertical = PdfObjects::Value(dict, "/Encoding") == "/Identity-V";
        const QByteArray descriptor = objects.Resolve(PdfObjects::Value(cid, "/FontDescriptor"));
        const QByteArray ascent = PdfObjects::Value(descriptor, "/Ascent");
        const QByteArray descent = PdfObjects::Value(descriptor, "/Descent");
        if (!ascent.isEmpty())
            font.ascent = ascent.toDouble();
        if (!descent.isEmpty())
            font.descent = descent.toDouble();
        const QList<qreal> dw2 = Numbers(objects.Resolve(PdfObjects::Value(cid, "/DW2")));
        if (dw2.size() == 2) {
            font.defaultVertical.setY(dw2[0]);
            font.defaultVerticalAdvance = dw2[1];
        }
        ReadCidMetrics(objects.Resolve(PdfObjects::Value(cid, "/W2")), 3,
                       [&](quint32 c, const QList<qreal> &m) {
                           // A /W2 set holds the vertical advance first, then the x and y of the
                           // vertical origin.
                           font.verticalMetrics.insert(c, {m[0], QPointF(m[1], m[2]), true});
                       });
        const QByteArray dw = PdfObjects::Value(cid, "/DW");
        if (!dw.isEmpty())
            font.defaultWidth = dw.toDouble();
        ReadCidMetrics(objects.Resolve(PdfObjects::Value(cid, "/W")), 1,
                       [&](quint32 c, const QList<qreal> &m) { font.widths.insert(c, m[0]); });
    } else {
        // /Widths starts at /FirstChar: with 32 and [278 355], code 32 is 278 wide and code 33 is
        // 355. A missing /FirstChar counts as 0.
        const int first = int(PdfObjects::Value(dict, "/FirstChar").toDouble());
        const QList<qreal> widths = Numbers(objects.Resolve(PdfObjects::Value(dict, "/Widths")));
        for (int k = 0; k < widths.size(); ++k)
            font.widths.insert(quint32(first + k), widths[k]);
        // A code outside /Widths advances by nothing but the spacing.
        font.defaultWidth = 0;
    }
    return font;
}

// Walks the /Font dictionary, where an entry such as "/F1 5 0 R" arrives as a name, two numbers
// and the operator R; the first number is the object to read.
void AddFonts(const PdfObjects &objects, const QByteArray &resources,
              QHash<QByteArray, FontRecord> &fonts)
{
    const QByteArray fontDict = objects.Resolve(PdfObjects::Value(resources, "/Font"));
    Tokenizer tokens(fontDict);
    Token t;
    QByteArray name;
    QList<qreal> numbers;
    while (tokens.Next(t)) {
        if (t.kind == Token::Name) {
            name = t.text;
            numbers.clear();
        } else if (t.kind == Token::Number) {
            numbers.append(t.number);
        } else if (t.kind == Token::Operator && t.text == "R" && !name.isEmpty() &&
                   !numbers.isEmpty()) {
            // The same resources can be passed again, as for a form that has none of its own; a
            // name already known is not read a second time.
            if (!fonts.contains(name))
                fonts.insert(name, ReadFont(objects, int(numbers.first())));
            name.clear();
        }
    }
}

// The content with each form XObject it draws written in its place (a filter such as
// pdftopdf puts a whole page in one), the forms' fonts added to `fonts`.
QByteArray WithForms(const PdfObjects &objects, const QByteArray &resources,
                     const QByteArray &content, QHash<QByteArray, FontRecord> &fonts, int depth)
{
    // Comes before the early return, so that a page or form that draws no forms still has its
    // fonts collected.
    AddFonts(objects, resources, fonts);
    const QByteArray forms = objects.Resolve(PdfObjects::Value(resources, "/XObject"));
    // Forms can draw forms, and a faulty file could have one draw itself; the depth limit ends
    // that recursion. A "Do" left in the text is ignored by the interpreter.
    if (forms.isEmpty() || depth > 4)
        return content;
    static const QRegularExpression draw(QStringLiteral("/([^\\s/<>\\[\\]()]+)\\s+Do\\b"));
    QByteArray out;
    qsizetype at = 0;
    // Latin-1 makes one character of each byte, so the match positions in `text` are also valid
    // byte positions in `content`.
    const QString text = QString::fromLatin1(content);
    auto it = draw.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int id = PdfObjects::Ref(PdfObjects::Value(forms, "/" + m.captured(1).toLatin1()));
        // A name that leads to no form, an image for example, is left as it is: `at` does not
        // move, so the next copy takes the text along with its "Do".
        const QByteArray form = id >= 0 ? objects.Body(id) : QByteArray();
        if (PdfObjects::Value(form, "/Subtype") != "/Form")
            continue;
        out += content.mid(at, m.capturedStart() - at);
        const QList<qreal> matrix = Numbers(objects.Resolve(PdfObjects::Value(form, "/Matrix")));
        // The q and Q keep the form's matrix and state changes from reaching what follows it, and
        // the line breaks keep its first and last tokens from joining their neighbours.
        out += "\nq\n";
        if (matrix.size() == 6) {
            for (qreal v : matrix)
                out += QByteArray::number(v, 'g', 12) + ' ';
            out += "cm\n";
        }
        // A form without resources of its own uses those of the content that draws it.
        const QByteArray formResources = objects.Resolve(PdfObjects::Value(form, "/Resources"));
        out += WithForms(objects, formResources.isEmpty() ? resources : formResources,
                         objects.Stream(id), fonts, depth + 1);
        out += "\nQ\n";
        at = m.capturedEnd();
    }
    out += content.mid(at);
    return out;
}

// The state that q saves and Q restores, copied whole. The text matrices are kept outside it, so q
// and Q leave them alone.
struct TextState
{
    QTransform ctm;
    FontRecord font;
    qreal size = 0, charSpacing = 0, wordSpacing = 0, scale = 1, leading = 0, rise = 0;
    qreal lineWidth = 1;
    int renderMode = 0;
};

} // namespace

// Operators come after their operands, so each token is held until an operator uses it.
// `pageHeightPt` is needed to turn y around: on a page 842 high, a point at y 800 is reported at
// 42.
QList<PdfGlyph> ReadPdfGlyphs(const PdfObjects &objects, int pageObject, qreal pageHeightPt,
                              QList<QRectF> *strokes, QList<QRectF> *fills)
{
    QByteArray pageContent;
    // A page may be split into several streams; the line break keeps the last token of one from
    // merging with the first of the next.
    for (int id : PdfObjects::Refs(PdfObjects::Value(objects.Body(pageObject), "/Contents")))
        pageContent += objects.Stream(id) + '\n';
    QHash<QByteArray, FontRecord> fonts;
    const QByteArray content = WithForms(
        objects, objects.Resolve(PdfObjects::Value(objects.Body(pageObject), "/Resources")),
        pageContent, fonts, 0);

    // PDF's user space has y up; the glyphs are reported on the page as it is seen.
    const QTransform toTopDown(1, 0, 0, -1, 0, pageHeightPt);
    QList<PdfGlyph> glyphs;
    QList<TextState> stack;
    TextState gs;
    // `tm` moves with each glyph shown, while `tlm` stays at the start of the line, from which the
    // next line is measured.
    QTransform tm, tlm;
    QList<bool> marks; // one per open marked-content span: whether it replaces its text
    QList<Token> operands;
    int arrayDepth = 0;
    // The elements of arrays since the last operator, nested ones flattened; TJ reads its strings
    // and adjustments here.
    QList<Token> array;

    // Shows one string: places each code's glyph with the current state, then moves `tm` on by its
    // advance. A two-byte font takes the high byte first, and an odd byte at the end is left out.
    auto show = [&](const QByteArray &bytes) {
        const int step = gs.font.twoByte ? 2 : 1;
        for (qsizetype k = 0; k + step <= bytes.size(); k += step) {
            qreal ty = 0;
            const quint32 code =
                step == 2 ? (quint32(uchar(bytes[k])) << 8) | uchar(bytes[k + 1]) : uchar(bytes[k]);
            const qreal w = gs.font.widths.value(code, gs.font.defaultWidth) / 1000.0;
            // At width 500, size 12, character spacing 1 and scale 1 this is 0.5 * 12 + 1 = 7.
            // Word spacing goes to the one-byte code 32 alone, as PDF defines it.
            qreal tx =
                (w * gs.size + gs.charSpacing + (step == 1 && code == 32 ? gs.wordSpacing : 0)) *
                gs.scale;
            const QTransform rise = QTransform::fromTranslate(0, gs.rise);
            // QTransform applies the left factor first: the rise, then the text matrix, then the
            // page's matrix. Changing the order would misplace scaled or turned text.
            const QTransform user = rise * tm * gs.ctm;
            PdfGlyph g;
            if (gs.font.vertical) {
                // The text position is the glyph's vertical origin; its horizontal origin lies
                // back from it by the origin vector, and the text moves down by its advance.
                FontRecord::VerticalMetrics v = gs.font.verticalMetrics.value(code);
                if (!v.given) {
                    v.advance = gs.font.defaultVerticalAdvance;
                    // `w` is already in ems, so w * 500 is half the width in thousandths: a glyph
                    // 1000 wide has w = 1 and its origin at x 500.
                    v.origin = QPointF(w * 500, gs.font.defaultVertical.y());
                }
                // With an origin of (500, 880) and size 10 the horizontal origin lies at (-5,
                // -8.8) from the text position.
                const QPointF origin = -v.origin / 1000.0 * gs.size;
                g.vertical = true;
                g.origin = toTopDown.map(user.map(origin));
                g.advanceEnd = toTopDown.map(user.map(origin + QPointF(w * gs.size, 0)));
                // Mapped as a polygon, so that all four corners follow a turned matrix before the
                // upright box is taken around them.
                const QPolygonF cell = user.map(QPolygonF(
                    QRectF(origin + QPointF(0, gs.font.descent / 1000.0 * gs.size),
                           origin + QPointF(w * gs.size, gs.font.ascent / 1000.0 * gs.size))));
                g.cell = toTopDown.map(cell).boundingRect();
                tx = 0;
                // The advance is negative for text going down: -1000 at size 10 moves by -10, to
                // which the character spacing is added with its own sign.
                ty = v.advance / 1000.0 * gs.size + gs.charSpacing;
            } else {
                g.origin = toTopDown.map(user.map(QPointF(0, 0)));
                g.advanceEnd = toTopDown.map(user.map(QPointF(tx, 0)));
            }
            g.font = gs.font.name;
            // The root of the determinant is the mean scale of both axes, which rotation and
            // mirroring leave unchanged: size 6 under a matrix that doubles both axes has
            // determinant 4 and gives 12.
            g.size = gs.size * std::sqrt(std::abs((tm * gs.ctm).determinant()));
            g.renderMode = gs.renderMode;
            // Looks at every open span, so text in a plain span nested inside an /ActualText one
            // counts as well.
            g.overstrike = marks.contains(true);
            g.code = code;
            g.text = gs.font.toUnicode.value(code);
            // Render mode 3 paints nothing: such a glyph is no glyph on the page.
            if (gs.renderMode != 3)
                glyphs.append(g);
            // Done for invisible glyphs too, since the text after them starts where they end. The
            // step is put before `tm` because it is measured in text space.
            tm = QTransform::fromTranslate(tx, ty) * tm;
        }
    };
    // A missing operand reads as 0, so operators checked for no operand count cannot read past the
    // list.
    auto num = [&](int k) { return k < operands.size() ? operands[k].number : 0.0; };
    // The path under construction, its points already on the page. The matrix cannot change
    // inside a path, so mapping each point as it comes is the same as mapping at the paint.
    QList<QPointF> path;
    // Takes the last `pairs` points among the operands and adds nothing when there are too few. A
    // curve's control points are added like its end points, so its box encloses the curve but can
    // be larger than it.
    auto addPoints = [&](int pairs) {
        const qsizetype first = operands.size() - 2 * pairs;
        if (first < 0)
            return;
        for (int k = 0; k < pairs; ++k) {
            const QPointF p(operands[first + 2 * k].number, operands[first + 2 * k + 1].number);
            path.append(toTopDown.map(gs.ctm.map(p)));
        }
    };
    // Ends the path, reporting its box to the list that fits if the caller gave one. A path both
    // filled and stroked goes to the strokes alone.
    auto paint = [&](bool stroked, bool filled) {
        if (path.isEmpty()) {
            return;
        }
        qreal left = path.first().x(), right = left, top = path.first().y(), bottom = top;
        for (const QPointF &p : std::as_const(path)) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        if (!stroked && filled && fills)
            fills->append(QRectF(QPointF(left, top), QPointF(right, bottom)));
        if (stroked && strokes) {
            // The pen reaches half its width past the outline, scaled as the matrix scales it.
            const qreal half = gs.lineWidth / 2 * std::sqrt(std::abs(gs.ctm.determinant()));
            strokes->append(QRectF(QPointF(left, top), QPointF(right, bottom))
                                .adjusted(-half, -half, half, half));
        }
        // Cleared whatever the operator, so that a path ended by "n", as one used for clipping,
        // does not leak into the next box.
        path.clear();
    };
    // Moves from the start of the current line, not from where its last glyph ended, and makes the
    // new place the line start.
    auto nextLine = [&](qreal tx, qreal ty) {
        tlm = QTransform::fromTranslate(tx, ty) * tlm;
        tm = tlm;
    };

    Tokenizer tokens(content);
    Token t;
    int dictDepth = 0;
    while (tokens.Next(t)) {
        if (t.kind == Token::ArrayBegin) {
            ++arrayDepth;
            continue;
        }
        if (t.kind == Token::ArrayEnd) {
            // When the outermost array closes, one placeholder joins the operands, so that an
            // array counts as a single operand however many elements it has.
            if (--arrayDepth == 0) {
                Token a;
                a.kind = Token::ArrayBegin; // stands for the whole array among the operands
                operands.append(a);
            }
            continue;
        }
        if (arrayDepth > 0) {
            array.append(t);
            continue;
        }
        if (t.kind == Token::DictBegin || t.kind == Token::DictEnd) {
            dictDepth += t.kind == Token::DictBegin ? 1 : -1;
            operands.append(t);
            continue;
        }
        // Inside a dictionary, bare words such as "true" are data, although the tokenizer calls
        // them operators; they must not run or clear the operands gathered so far.
        if (t.kind != Token::Operator || dictDepth > 0) {
            operands.append(t);
            continue;
        }
        const QByteArray &op = t.text;
        if (op == "q") {
            stack.append(gs);
        } else if (op == "Q") {
            // A Q without its q is ignored, leaving the state as it is.
            if (!stack.isEmpty())
                gs = stack.takeLast();
        } else if (op == "cm" && operands.size() >= 6) {
            // The new matrix goes on the left: it applies to coordinates first, and the matrix in
            // force until now follows.
            gs.ctm = QTransform(num(0), num(1), num(2), num(3), num(4), num(5)) * gs.ctm;
        } else if (op == "w") {
            gs.lineWidth = num(0);
        } else if (op == "m" || op == "l") {
            addPoints(1);
        } else if (op == "c") {
            addPoints(3);
        } else if (op == "v" || op == "y") {
            addPoints(2);
        } else if (op == "re" && operands.size() >= 4) {
            // All four corners are mapped, as under a turned matrix two opposite ones would not
            // give the full box. Negative widths or heights need no care, since paint() sorts the
            // edges.
            const qreal x = num(0), y = num(1), w = num(2), h = num(3);
            for (const QPointF &p :
                 {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
                path.append(toTopDown.map(gs.ctm.map(p)));
        } else if (op == "S" || op == "s" || op == "B" || op == "B*" || op == "b" || op == "b*") {
            paint(true, true);
        } else if (op == "f" || op == "F" || op == "f*") {
            paint(false, true);
        } else if (op == "n") {
            paint(false, false);
        } else if (op == "BT") {
            tm = tlm = QTransform();
        } else if (op == "Tf" && operands.size() >= 2) {
            // An unknown name gives a default record: one byte a code, each 1000 wide, with no
            // font name.
            gs.font = fonts.value(operands[0].text);
            gs.size = num(1);
        } else if (op == "Tm" && operands.size() >= 6) {
            tm = tlm = QTransform(num(0), num(1), num(2), num(3), num(4), num(5));
        } else if (op == "Td") {
            nextLine(num(0), num(1));
        } else if (op == "TD") {
            // "0 -14 TD" moves down by 14 and also sets the leading to 14, so a following T* moves
            // down by the same amount.
            gs.leading = -num(1);
            nextLine(num(0), num(1));
        } else if (op == "T*") {
            nextLine(0, -gs.leading);
        } else if (op == "TL") {
            gs.leading = num(0);
        } else if (op == "Tc") {
            gs.charSpacing = num(0);
        } else if (op == "Tw") {
            gs.wordSpacing = num(0);
        } else if (op == "Tz") {
            gs.scale = num(0) / 100.0;
        } else if (op == "Ts") {
            gs.rise = num(0);
        } else if (op == "Tr") {
            gs.renderMode = int(num(0));
        } else if (op == "Tj" && !operands.isEmpty()) {
            show(operands.last().text);
        } else if (op == "'" || op == "\"") {
            // The double-quote operator carries word and character spacing before its string; both
            // must be set before the text is shown, and they stay in force afterwards.
            if (op == "\"" && operands.size() >= 3) {
                gs.wordSpacing = num(0);
                gs.charSpacing = num(1);
            }
            nextLine(0, -gs.leading);
            if (!operands.isEmpty())
                show(operands.last().text);
        } else if (op == "TJ") {
            for (const Token &part : std::as_const(array)) {
                // A number shifts the text back by thousandths of the em: 120 at size 10 and scale
                // 1 moves it by -1.2, a negative one opens a gap.
                if (part.kind == Token::String)
                    show(part.text);
                else if (part.kind == Token::Number)
                    tm = QTransform::fromTranslate(-part.number / 1000.0 * gs.size * gs.scale, 0) *
                         tm;
            }
        } else if (op == "BDC" || op == "BMC") {
            // The names inside an inline property dictionary are among the operands too, so "/Span
            // <</ActualText (x)>> BDC" is recognised. Spans without that name are pushed as false,
            // so that each EMC removes the mark of its own span.
            bool replaces = false;
            for (const Token &o : std::as_const(operands))
                replaces = replaces || (o.kind == Token::Name && o.text == "ActualText");
            marks.append(replaces);
        } else if (op == "EMC") {
            if (!marks.isEmpty())
                marks.removeLast();
        }
        // Runs after unknown operators as well; otherwise their operands would stand in front of
        // the next operator's and shift the indexes num() reads.
        operands.clear();
        array.clear();
    }
    return glyphs;
}

#include "tests/support/pdfread.h"

#include "tests/support/pdfcontent.h"
#include "tests/support/pdfobjects.h"

#include <QFile>
#include <QLineF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <poppler-qt6.h>

namespace {

std::unique_ptr<Poppler::Document> Load(const QString &path)
{
    auto doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked())
        return nullptr;
    return doc;
}

QString WithoutSubsetTag(const QString &name)
{
    return name.size() > 7 && name.at(6) == u'+' ? name.mid(7) : name;
}

// The program's emboldened copy of a face is named after the face, "-Bold" added: it is that
// face, printed bold.
const QString BoldFaceSuffix = QStringLiteral("-Bold");

QString FaceOf(const QString &fontName)
{
    return fontName.endsWith(BoldFaceSuffix) ? fontName.chopped(BoldFaceSuffix.size()) : fontName;
}

// Qt's ToUnicode map comes from the font's cmap, where a kanji and its Kangxi radical share a
// glyph: 山 may come back as U+2F2D. Radicals never stand in address text, so they are read as
// the kanji they look like; every other character is kept as it is (full width stays full).
QString ReadableChar(const QString &text, int &i)
{
    QString c = text.at(i);
    if (text.at(i).isHighSurrogate() && i + 1 < text.size())
        c += text.at(++i);
    const char16_t u = c.at(0).unicode();
    if (u >= 0x2E80 && u <= 0x2FDF)
        c = c.normalized(QString::NormalizationForm_KC);
    return c;
}

QString ReadableText(const QString &text)
{
    int i = 0;
    return text.isEmpty() ? text : ReadableChar(text, i);
}

qreal DistanceToRect(QPointF p, const QRectF &r)
{
    const qreal dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const qreal dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// A glyph's outline stroked over it (the program's bold): a stroke the size of one glyph, lying
// on its box. Its middle is in the box and it reaches no further out than the pen and a glyph's
// overhang would take it; a frame drawn round a character, or a rule across a line, is larger.
bool OutlinesGlyph(const QRectF &stroke, const QRectF &box)
{
    const qreal slack = 0.25 * std::max(box.width(), box.height());
    return box.contains(stroke.center()) &&
           box.adjusted(-slack, -slack, slack, slack).contains(stroke);
}

} // namespace

int RotationOf(const Poppler::Page &page)
{
    switch (page.orientation()) {
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    default:
        return 0;
    }
}

Poppler::Page::Rotation UndoRotation(const Poppler::Page &page)
{
    switch (RotationOf(page)) {
    case 90:
        return Poppler::Page::Rotate270;
    case 180:
        return Poppler::Page::Rotate180;
    case 270:
        return Poppler::Page::Rotate90;
    default:
        return Poppler::Page::Rotate0;
    }
}

namespace {

QRectF ToMm(const QRectF &pt)
{
    return QRectF(pt.topLeft() * PdfMmPerPoint, pt.size() * PdfMmPerPoint);
}

} // namespace

int PdfPageCount(const QString &path)
{
    const auto doc = Load(path);
    return doc ? doc->numPages() : -1;
}

PdfPageInfo ReadPdfPage(const QString &path, int page, PdfFrame frame)
{
    PdfPageInfo info;
    const auto doc = Load(path);
    if (!doc || page < 0 || page >= doc->numPages())
        return info;
    const auto p = doc->page(page);
    if (!p)
        return info;
    info.valid = true;
    info.rotation = RotationOf(*p);
    info.sizePt = p->pageSizeF(); // as shown
    if (frame == PdfFrame::AsDrawn && info.rotation % 180 != 0)
        info.sizePt.transpose();
    info.sizeMm = info.sizePt * PdfMmPerPoint;
    info.landscape = info.sizePt.width() > info.sizePt.height();
    return info;
}

QList<PdfChar> ReadPdfChars(const QString &path, int page, PdfFrame frame)
{
    QList<PdfChar> chars;
    const auto doc = Load(path);
    if (!doc || page < 0 || page >= doc->numPages())
        return chars;
    const auto p = doc->page(page);
    if (!p)
        return chars;

    // The content stream is read as drawn; poppler's boxes come as the page is shown, unless
    // they are asked turned back.
    const int rotation = RotationOf(*p);
    QSizeF drawn = p->pageSizeF();
    if (rotation % 180 != 0)
        drawn.transpose();
    QList<PdfGlyph> glyphs;
    QList<QRectF> strokes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const PdfObjects objects(file.readAll());
        const QList<int> pages = objects.Pages();
        if (page < pages.size())
            glyphs = ReadPdfGlyphs(objects, pages.at(page), drawn.height(), &strokes);
    }
    // Where poppler shows a point of the drawn page, for matching the glyphs to its boxes.
    const auto shown = [&](QPointF point) {
        if (frame == PdfFrame::AsDrawn)
            return point;
        switch (rotation) {
        case 90:
            return QPointF(drawn.height() - point.y(), point.x());
        case 180:
            return QPointF(drawn.width() - point.x(), drawn.height() - point.y());
        case 270:
            return QPointF(point.y(), drawn.width() - point.x());
        default:
            return point;
        }
    };
    for (PdfGlyph &g : glyphs) {
        g.origin = shown(g.origin);
        g.advanceEnd = shown(g.advanceEnd);
        g.cell = QRectF(shown(g.cell.topLeft()), shown(g.cell.bottomRight())).normalized();
    }
    for (QRectF &stroke : strokes)
        stroke = QRectF(shown(stroke.topLeft()), shown(stroke.bottomRight())).normalized();

    for (const auto &box :
         p->textList(frame == PdfFrame::AsShown ? Poppler::Page::Rotate0 : UndoRotation(*p))) {
        const QString text = box->text();
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i).isSpace())
                continue;
            PdfChar c;
            const QRectF boxPt = box->charBoundingBox(i);
            c.text = ReadableChar(text, i);
            c.box = ToMm(boxPt);
            // The glyph drawn in this box: the nearest origin among the shown (not overstruck)
            // glyphs; its font, size and render mode are the character's.
            // Among the glyphs whose ToUnicode text is the character, when any is.
            const bool byText = std::any_of(glyphs.cbegin(), glyphs.cend(), [&](const PdfGlyph &g) {
                return !g.overstrike && ReadableText(g.text) == c.text;
            });
            const PdfGlyph *best = nullptr;
            qreal bestScore = std::numeric_limits<qreal>::max();
            for (const PdfGlyph &g : std::as_const(glyphs)) {
                if (g.overstrike || (byText && ReadableText(g.text) != c.text))
                    continue;
                // The middle of the glyph's advance lies in its own box, clear of its neighbours';
                // of vertical text, whose boxes poppler sets off the glyphs, its cell's middle
                // lies nearest its own box.
                const QPointF middle = g.vertical ? g.cell.center() : (g.origin + g.advanceEnd) / 2;
                const qreal score =
                    DistanceToRect(middle, boxPt) * 1000 + QLineF(middle, boxPt.center()).length();
                if (score < bestScore) {
                    bestScore = score;
                    best = &g;
                }
            }
            if (best) {
                // Vertical text is given the box of its glyph's cell, where the glyph is.
                if (best->vertical)
                    c.box = ToMm(best->cell);
                c.font = FaceOf(best->font);
                c.sizePt = best->size;
                c.origin = best->origin * PdfMmPerPoint;
                c.bold = best->renderMode == 1 || best->renderMode == 2 ||
                         best->font.contains(QStringLiteral("Bold"), Qt::CaseInsensitive);
                for (const PdfGlyph &g : std::as_const(glyphs)) {
                    if (g.overstrike && g.code == best->code && g.font == best->font &&
                        QLineF(g.origin, best->origin).length() < 0.2 * best->size)
                        c.bold = true;
                }
            }
            if (!c.bold)
                c.bold = std::any_of(strokes.cbegin(), strokes.cend(), [&](const QRectF &stroke) {
                    return OutlinesGlyph(stroke, boxPt);
                });
            chars.append(c);
        }
    }
    return chars;
}

QString ReadPdfText(const QString &path, int page)
{
    QString text;
    for (const PdfChar &c : ReadPdfChars(path, page))
        text += c.text;
    return text;
}

QList<PdfFont> ReadPdfFonts(const QString &path)
{
    QList<PdfFont> fonts;
    const auto doc = Load(path);
    if (!doc)
        return fonts;
    for (const Poppler::FontInfo &f : doc->fonts()) {
        const QString name = WithoutSubsetTag(f.name());
        fonts.append(
            PdfFont{FaceOf(name), f.isEmbedded(), f.isSubset(), name.endsWith(BoldFaceSuffix)});
    }
    return fonts;
}

QList<PdfChar> FindPdfRun(const QList<PdfChar> &chars, const QString &text)
{
    QList<PdfChar> run;
    QList<bool> taken(chars.size(), false);
    for (QChar ch : text) {
        qsizetype found = -1;
        for (qsizetype k = 0; k < chars.size() && found < 0; ++k) {
            if (!taken[k] && chars[k].text == QString(ch))
                found = k;
        }
        if (found < 0)
            return {};
        taken[found] = true;
        run.append(chars[found]);
    }
    return run;
}

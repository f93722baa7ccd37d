#include "printedpage.h"

#include "envelopebook.h"
#include "platform/print/printer.h"

#include <QFileInfo>
#include <QLineF>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// A vertical glyph lies turned on the landscape page, its origin at the bottom of its cell and
// its advance running up the page. Poppler ends the box at the origin, but takes its length
// along the advance from the pen's move, so glyphs set closer than an em (the sender's postal
// row) get short boxes. The cell's top is therefore found from the bottom: the IPA faces' cell
// is one em thick.
QPointF CellCorner(const PdfChar &c)
{
    return QPointF(c.box.left(), c.box.bottom() - PointsToMm(c.sizePt));
}

} // namespace

const PdfChar *PrintedPage::CharNear(const QString &text, QPointF at) const
{
    const PdfChar *best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const PdfChar &c : chars) {
        if (c.text != text)
            continue;
        const double distance = CellCornerDistance(c, at);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &c;
        }
    }
    return best;
}

const PdfChar *PrintedPage::CentredNear(const QString &text, QPointF at) const
{
    const PdfChar *found = nullptr;
    for (const PdfChar &c : chars) {
        if (c.text == text && (!found || QLineF(c.box.center(), at).length() <
                                             QLineF(found->box.center(), at).length()))
            found = &c;
    }
    return found;
}

QString PrintedPage::WrongLandscapeSize(QSizeF sizeMm) const
{
    // Qt keeps a page size in whole points: half a point, 0.18 mm, may go.
    const QSizeF is = info.sizeMm;
    if (info.landscape && qAbs(is.width() - sizeMm.width()) < 0.2 &&
        qAbs(is.height() - sizeMm.height()) < 0.2)
        return QString();
    return u"page %1 × %2 mm%3"_s.arg(is.width())
        .arg(is.height())
        .arg(info.landscape ? QString() : u", not landscape"_s);
}

QString PrintedPage::Misplaced(const QString &text, QPointF at, const PdfChar **found) const
{
    const PdfChar *c = CharNear(text, at);
    if (found)
        *found = c;
    if (!c)
        return text + u" is not on the page"_s;
    if (CellCornerDistance(*c, at) >= 0.2)
        return DescribeChar(*c, at);
    return QString();
}

bool PrintedPage::AnyCharWithin(QPointF at, double radius) const
{
    for (const PdfChar &c : chars) {
        if (CellCornerDistance(c, at) < radius)
            return true;
    }
    return false;
}

PrintedPage PrintAndRead(const std::function<void()> &print)
{
    PrintedPage page;
    const int before = PdfFileCount();
    print();
    if (PdfFileCount() != before + 1) {
        page.problem = u"%1 PDF files written instead of one"_s.arg(PdfFileCount() - before);
        return page;
    }
    page.path = Printer.LastDocument();
    if (!QFileInfo::exists(page.path)) {
        page.problem = u"no document at "_s + page.path;
        return page;
    }
    if (PdfPageCount(page.path) != 1) {
        page.problem = u"%1 pages"_s.arg(PdfPageCount(page.path));
        return page;
    }
    page.info = ReadPdfPage(page.path);
    page.chars = ReadPdfChars(page.path);
    page.ok = page.info.valid;
    if (!page.ok)
        page.problem = u"unreadable page"_s;
    return page;
}

double CellCornerDistance(const PdfChar &c, QPointF at)
{
    const QPointF d = CellCorner(c) - at;
    return qMax(qAbs(d.x()), qAbs(d.y()));
}

QString DescribeChar(const PdfChar &c, QPointF expected)
{
    const QPointF corner = CellCorner(c);
    return u"%1 at (%2, %3) mm, expected (%4, %5); box %6 × %7, %8 pt %9"_s.arg(c.text)
        .arg(corner.x(), 0, 'f', 2)
        .arg(corner.y(), 0, 'f', 2)
        .arg(expected.x(), 0, 'f', 2)
        .arg(expected.y(), 0, 'f', 2)
        .arg(c.box.width(), 0, 'f', 2)
        .arg(c.box.height(), 0, 'f', 2)
        .arg(c.sizePt)
        .arg(c.font);
}

#include "platform/print/page.h"

#include "platform/files/errors.h"

#include <QPainter>
#include <QPdfWriter>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MmPerTwip = 25.4 / 1440.0;

} // namespace

double MillimetresPerUnit(int scaleMode)
{
    switch (scaleMode) {
    case 2:
        return 25.4 / 72.0;
    case 5:
        return 25.4;
    case 6:
        return 1.0;
    case 7:
        return 10.0;
    default:
        return MmPerTwip;
    }
}

QPageLayout PrintPageLayout(int heightTwips, int widthTwips, int orientation)
{
    // Qt writes the MediaBox in whole points: a sheet needs at least one point each way.
    if (heightTwips < 20 || widthTwips < 20 || heightTwips > 20 * 14400 || widthTwips > 20 * 14400)
        throw RuntimeError(
            u"用紙の大きさ（%1 × %2 twip）では印刷できません。"_s.arg(widthTwips).arg(heightTwips));
    const QSizeF upright(widthTwips * MmPerTwip, heightTwips * MmPerTwip);
    // The size is given upright and the orientation turns it, in one call: a portrait size that
    // matches a known paper snaps to it (120 × 235 mm is EnvelopeChou3), which keeps the printer's
    // own name for the envelope, while a landscape-shaped size would stay a nameless custom one.
    QPageLayout layout(QPageSize(upright, QPageSize::Millimeter),
                       orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
    const QSizeF points = layout.fullRectPoints().size();
    const QSizeF expected = orientation == 2 ? QSizeF(heightTwips / 20.0, widthTwips / 20.0)
                                             : QSizeF(widthTwips / 20.0, heightTwips / 20.0);
    if (!layout.isValid() || qAbs(points.width() - expected.width()) > 1.5 ||
        qAbs(points.height() - expected.height()) > 1.5)
        throw RuntimeError(
            u"用紙の大きさ（%1 × %2 twip）を設定できません。"_s.arg(widthTwips).arg(heightTwips));
    return layout;
}

PdfPageStream::PdfPageStream(QIODevice &device, const QString &title)
    : writer_(std::make_unique<QPdfWriter>(&device))
{
    writer_->setCreator(u"Emblaro"_s);
    writer_->setTitle(title);
}

PdfPageStream::~PdfPageStream()
{
    if (painter_.isActive())
        painter_.end();
}

void PdfPageStream::AddPage(const QPageLayout &layout, const std::vector<PrintedRun> &runs)
{
    const bool sameLayout = pages_ > 0 && layout.fullRectPoints() == layout_.fullRectPoints() &&
                            layout.orientation() == layout_.orientation();
    if (!sameLayout) {
        if (!writer_->setPageLayout(layout) ||
            writer_->pageLayout().fullRectPoints().size() != layout.fullRectPoints().size())
            throw RuntimeError(u"印刷するページの大きさを設定できません。"_s);
        layout_ = layout;
    }
    if (pages_ == 0) {
        if (!painter_.begin(writer_.get()))
            throw RuntimeError(u"印刷するページを作成できません。"_s);
    } else if (!writer_->newPage()) {
        throw RuntimeError(u"印刷するページを作成できません。"_s);
    }
    ++pages_;
    // Device units are dots at the writer's resolution, from the page's top-left corner
    // (the layout has no margins); the runs are laid out in millimetres.
    const qreal dotsPerMm = writer_->resolution() / 25.4;
    painter_.setWorldTransform(QTransform::fromScale(dotsPerMm, dotsPerMm));
    painter_.setPen(Qt::black);
    for (const PrintedRun &r : runs)
        r.run.Draw(painter_, r.anchor, 0);
}

void PdfPageStream::Finish()
{
    if (!painter_.isActive() || !painter_.end())
        throw RuntimeError(u"印刷するページを作成できません。"_s);
}

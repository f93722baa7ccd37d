#include "app/panelframe.h"

#include "platform/screen.h"
#include "platform/type/fonts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

void SetUpPanel(QGroupBox &panel)
{
    panel.setAutoFillBackground(true);
    panel.setBackgroundRole(QPalette::Window);
    panel.setFont(WidgetFont(u"ＭＳ Ｐゴシック"_s, 9));
}

void FitCaptions(QWidget &panel)
{
    for (QWidget *control : panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const auto *label = qobject_cast<QLabel *>(control);
        if (!label && !qobject_cast<QAbstractButton *>(control))
            continue;
        QSize size = control->size();
        if (label && label->wordWrap()) {
            size.setHeight(qMax(size.height(), label->heightForWidth(size.width())));
        } else {
            const QSize needed = control->sizeHint();
            size = size.expandedTo(needed);
        }
        if (size != control->size())
            control->resize(size);
    }
}

void PlacePanel(QWidget &panel, const QRect &design)
{
    // As far from the frame's right and bottom edges as a frame line and a little air.
    const int margin = Screen.PixelsX(60);
    QRect place = design;
    for (const QWidget *control : panel.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect inside = control->geometry();
        place.setWidth(qMax(place.width(), inside.right() + 1 + margin));
        place.setHeight(qMax(place.height(), inside.bottom() + 1 + margin));
    }
    panel.setGeometry(place);
}

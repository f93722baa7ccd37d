/*
 * Carries the menu calls over to Qt's menu bar: an ordinary item becomes an action, a
 * right-justified one a label in the corner.
 */
#include "platform/menus.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

// QMainWindow creates its menu bar on first request, so null means that `hwnd` is null or another
// kind of widget.
HMENU GetMenu(QWidget *hwnd)
{
    auto *window = qobject_cast<QMainWindow *>(hwnd);
    return window ? window->menuBar() : nullptr;
}

int AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const QString &text)
{
    if (!menu)
        return 0;
    if (flags & MF_RIGHTJUSTIFY) {
        // A label in the bar's corner: it reads like a menu title but takes no clicks.
        auto *label = new QLabel(text, menu);
        label->setObjectName(QStringLiteral("menuItem%1").arg(id));
        label->setContentsMargins(8, 0, 8, 0);
        label->setEnabled(true);
        label->setFocusPolicy(Qt::NoFocus);
        menu->setCornerWidget(label, Qt::TopRightCorner);
        return 1;
    }
    QAction *action = menu->addAction(text);
    // The id travels in the action's data, where a handler can read it back.
    action->setData(QVariant::fromValue<qulonglong>(id));
    action->setEnabled(!(flags & MF_DISABLED));
    return 1;
}

int DrawMenuBar(QWidget *hwnd)
{
    HMENU menu = GetMenu(hwnd);
    if (!menu)
        return 0;
    menu->adjustSize();
    menu->update();
    return 1;
}

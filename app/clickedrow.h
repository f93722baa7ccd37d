#pragma once

#include "platform/listbox.h"

// The row a list box's Click is about. A mouse press makes the row current before it selects
// it, and Click is raised in between, so ListIndex() still says "none" there; the current row
// is the one clicked, whether by the mouse, the keyboard or the program.
inline int ClickedRow(const ListBox &list)
{
    const int selected = list.ListIndex();
    if (selected >= 0)
        return selected;
    const QModelIndex current = list.currentIndex();
    return current.isValid() ? current.row() : -1;
}

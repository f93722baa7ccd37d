#pragma once

#include "data/tablebook.h"

#include <QString>
#include <optional>
#include <vector>

class ListBox;

namespace Module1 {

// What an open tells the window of a book with a header row, so that its columns can be
// chosen (列の割り当て) on opening or later.
struct BookOpened
{
    std::optional<TableHeader> table; // the header, with the roles the book was read by
    std::vector<QStringList> sample;  // the first entries' cells, as the file holds them
    // Refused only because its name or address column is not known: nothing has been told,
    // and the book is to be read again once its columns are chosen.
    bool needsColumns = false;
    QString refusal; // needsColumns: what is told when the columns are not asked for
};

// LoadAddressBook and LoadAddressBookFile for the window, which asks for the columns itself:
// the same reading, the same messages, except that a book whose columns must be chosen is left
// to the caller (opened.needsColumns). columns: the choice to read by; when empty, the choice
// remembered for the header, if any (a damaged one is told and not used).
bool OpenAddressBook(ListBox &List1, QString *notice, BookOpened &opened);
bool OpenAddressBookFile(ListBox &List1, const QString &path, QString *notice, BookOpened &opened,
                         const ColumnsFor &columns = {});

} // namespace Module1

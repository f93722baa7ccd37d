#pragma once

#include "data/addressbook.h"
#include "platform/dialogs.h"

class ListBox;

// The address book's procedures that reach the window: the open dialog, the message boxes and
// List1. They read the book through the pure reader and keep it in Module1::AddressBook.

namespace Module1 {

// The open dialog, modal to owner (Form1); the chosen path when it ends in ".csv" in any case,
// otherwise empty.
QString ChooseAddressFile(HWND owner = nullptr);
// Asks for a CSV file and reads it into AddressBook, one row of List1 per entry. Returns true
// when a book was read and now stands in AddressBook and List1; false when the choice was
// refused or the file could not be read, which leaves the book and the list as they were.
// Every refusal or loss of data is told to the user in a message box. AddressFilePath takes
// the dialog's answer at once: a file refused for its content stays there, so the edit command
// opens it for mending.
//
// A book that is loaded with problems (an unclosed quote, a file that ends inside a record)
// is told too: in a message box before returning, or, when notice is given, through notice,
// so the window can show the new book first and the message over it. notice is emptied when
// there is nothing to tell.
//
// The file: code page 932, or UTF-8 (with a byte-order mark, or well-formed UTF-8 beyond
// ASCII); values split by commas and line ends, seven to a record, without regard to lines; a
// blank line holds no value where a record would begin, and is an empty value inside one (see
// data/csvvalues.h and data/csvreader.h). Bad bytes, NULs, a file with no value and a book of
// more than MaxAddressBookEntries entries are refused; an unclosed quote, or a file that ends
// inside a record, is loaded and told. Only a regular file is read (data/addressfile.h).
bool LoadAddressBook(ListBox &List1, QString *notice = nullptr);
// The same for a path given without the dialog (a file named on the command line): what
// LoadAddressBook does once the dialog has answered path.
bool LoadAddressBookFile(ListBox &List1, const QString &path, QString *notice = nullptr);
void EditAddressBook(HWND hwnd);

} // namespace Module1

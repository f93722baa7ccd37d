#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class ListBox;

// A joint name (連名) of an entry: the family and given names as the book splits them (a book
// with one cell per name leaves Family empty and Given whole), and its own honorific, empty when
// it takes the entry's.
struct JointName
{
    QString Family;
    QString Given;
    QString Honorific;
};

// What only a book with a header row gives an entry, beyond the seven fields.
struct TableFields
{
    // Name's two parts when the book gives 姓 and 名 apart (Name then holds them joined with one
    // space); both empty when the book gives the name whole.
    QString FamilyName;
    QString GivenName;
    // The book's 敬称 for this entry; empty when the honorific setting decides.
    QString Honorific;
    // At most five joint names, in the book's order.
    std::vector<JointName> JointNames;
    // The book marks this entry not to print (喪中, 不要 …): 全件 leaves it out.
    bool DoNotPrint = false;
};

// One entry of the address book, in the order of the CSV columns. The seven fields feed the
// layouts as they are.
struct AddressRecord
{
    QString PostalCode;
    QString Address1;
    QString Address2;
    QString Company;
    QString Department;
    QString Title;
    QString Name;

    // Null for a seven-value book. Shared and never changed once read, so an entry stays as
    // cheap to copy and to hold as before: a book may have half a million of them.
    std::shared_ptr<const TableFields> Table;
};

// The entry's table fields, or empty ones for an entry of a seven-value book.
const TableFields &TableFieldsOf(const AddressRecord &record);

namespace Module1 {

// Record n of the book is AddressBook[n - 1]; records are numbered from 1 everywhere else.
extern std::vector<AddressRecord> AddressBook;
// The path the open dialog last returned; empty before the first open and after a refusal.
extern QString AddressFilePath;

// Entry n, or null when n names no entry (0, negative, past the end, an empty book).
AddressRecord *BookEntry(std::int32_t n);
std::int32_t BookCount();

// The text of a row of the record list: the number right-aligned in three places, a space,
// and the name as read from the file.
QString RecordLabel(std::int32_t n, const QString &name);
// The part of that label before the name (the number and its space) written at out: at most
// RecordNumberUnits code units. Returns how many were written.
constexpr qsizetype RecordNumberUnits = 12;
qsizetype WriteRecordNumber(std::int32_t n, char16_t *out);

// The folder the open dialog starts in. A program whose settings lie beside it (run from its
// build folder) starts in its own folder. An installed one, whose folder holds nothing of the
// user's, starts in the folder of the last book opened, kept in the user's configuration file
// from run to run, or else in the home folder.
QString OpenDialogFolder();
// Keeps the folder of a book just opened, for OpenDialogFolder.
void RememberBookFolder(const QString &bookPath);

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
void StoreAddressBook(std::vector<AddressRecord> records);
void EditAddressBook(HWND hwnd);

} // namespace Module1

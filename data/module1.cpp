// The module-level values the rest of the program shares: the settings record and the
// address book, each held once and handed out as copies or by record number.
#include "data/addressbook.h"
#include "data/inparts.h"
#include "data/settings.h"

#include <QtGlobal>

namespace Module1 {

namespace {
PrintSettings currentSettings;
BookColumns loadedColumns;
} // namespace

std::vector<AddressRecord> AddressBook;
QString AddressFilePath;

PrintSettings GetSettings()
{
    return currentSettings;
}

void PutSettings(const PrintSettings &settings)
{
    currentSettings = settings;
}

AddressRecord *BookEntry(std::int32_t n)
{
    if (n < 1 || std::size_t(n) > AddressBook.size())
        return nullptr;
    return &AddressBook[std::size_t(n) - 1];
}

std::int32_t BookCount()
{
    return std::int32_t(qMin<std::size_t>(AddressBook.size(), INT32_MAX));
}

void StoreAddressBook(std::vector<AddressRecord> records, BookColumns columns)
{
    std::vector<AddressRecord> former = std::move(AddressBook);
    AddressBook = std::move(records);
    loadedColumns = columns;
    DestroyElsewhere(std::move(former));
}

BookColumns LoadedBookColumns()
{
    return loadedColumns;
}

} // namespace Module1

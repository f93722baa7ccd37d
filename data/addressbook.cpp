// The address book: choosing its file, reading it into AddressBook and List1, and handing the
// file to the desktop for editing. The file itself is only ever read.
#include "data/addressbook.h"

#include "data/addressfile.h"
#include "data/columnmemory.h"
#include "data/settings.h"
#include "data/tableopen.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"

#include <QDir>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const TableFields &TableFieldsOf(const AddressRecord &record)
{
    static const TableFields none;
    return record.Table ? *record.Table : none;
}

namespace Module1 {

namespace {

constexpr std::uint32_t OpenFlags =
    OFN_EXPLORER + OFN_FILEMUSTEXIST + OFN_PATHMUSTEXIST + OFN_HIDEREADONLY; // 530436

QString Nuls(int count)
{
    return QString(count, QChar(0));
}

QString FilterList()
{
    const QChar nul(0);
    return u"CSVファイル(*.csv)"_s + nul + u"*.csv"_s + nul + u"すべてのファイル(*.*)"_s + nul +
           u"*.*"_s + nul + nul;
}

} // namespace

qsizetype WriteRecordNumber(std::int32_t n, char16_t *out)
{
    char16_t digits[RecordNumberUnits];
    qsizetype count = 0;
    std::int64_t value = n;
    const bool negative = value < 0;
    if (negative)
        value = -value;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (negative)
        digits[count++] = u'-';
    char16_t *const start = out;
    for (qsizetype i = count; i < 3; ++i)
        *out++ = u' ';
    for (qsizetype i = count; i > 0; --i)
        *out++ = digits[i - 1];
    *out++ = u' ';
    return out - start;
}

QString RecordLabel(std::int32_t n, const QString &name)
{
    // Built in one allocation: the number is written straight into the label's buffer.
    char16_t number[RecordNumberUnits];
    const qsizetype numberUnits = WriteRecordNumber(n, number);
    QString label(numberUnits + name.size(), Qt::Uninitialized);
    QChar *out = std::copy(number, number + numberUnits, label.data());
    std::copy(name.cbegin(), name.cend(), out);
    return label;
}

QString ChooseAddressFile(HWND owner)
{
    OPENFILENAME ofn;
    ofn.lStructSize = 76;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = FilterList();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = u"*.csv"_s + Nuls(256);
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = Nuls(256);
    ofn.nMaxFileTitle = 256;
    ofn.lpstrInitialDir = AppFolder();
    ofn.lpstrTitle = u"ファイルを開く"_s;
    ofn.Flags = OpenFlags;
    if (GetOpenFileNameA(ofn) == 0)
        return QString();
    const QString path = ofn.lpstrFile.section(QChar(0), 0, 0);
    if (path.right(4).compare(u".csv"_s, Qt::CaseInsensitive) != 0)
        return QString();
    return path;
}

bool LoadAddressBook(ListBox &List1, QString *notice)
{
    BookOpened opened;
    const bool loaded = OpenAddressBook(List1, notice, opened);
    if (opened.needsColumns)
        MsgBox(opened.refusal, vbExclamation);
    return loaded;
}

bool LoadAddressBookFile(ListBox &List1, const QString &path, QString *notice)
{
    BookOpened opened;
    const bool loaded = OpenAddressBookFile(List1, path, notice, opened);
    if (opened.needsColumns)
        MsgBox(opened.refusal, vbExclamation);
    return loaded;
}

bool OpenAddressBook(ListBox &List1, QString *notice, BookOpened &opened)
{
    AddressFilePath = ChooseAddressFile(List1.window());
    if (AddressFilePath.size() < 2) {
        MsgBox(u"正しいファイル名を指定して下さい。"_s, vbOKOnly);
        opened = BookOpened();
        return false;
    }
    return OpenAddressBookFile(List1, AddressFilePath, notice, opened);
}

bool OpenAddressBookFile(ListBox &List1, const QString &path, QString *notice, BookOpened &opened,
                         const ColumnsFor &columns)
{
    AddressFilePath = path;
    // The whole file is read and checked before the list or the book is touched, so a file
    // that is refused leaves both as they were.
    QString remembered;
    AddressBookRead book =
        ReadAddressBookFile(path, columns ? columns : RememberedColumnsFor(remembered));
    if (!remembered.isEmpty())
        MsgBox(remembered, vbExclamation);
    opened.table = std::move(book.table);
    opened.sample = std::move(book.sample);
    opened.needsColumns = book.needsColumns;
    opened.refusal = book.needsColumns ? book.message : QString();
    if (!book.loaded) {
        if (!book.needsColumns)
            MsgBox(book.message, vbExclamation);
        return false;
    }

    List1.hide();
    List1.Clear();
    List1.AddItems(std::move(book.csv.labels));
    StoreAddressBook(std::move(book.csv.records));
    List1.show();
    List1.Move(200, 3400, 4000, 5400);

    if (notice)
        *notice = book.message;
    else if (!book.message.isEmpty())
        MsgBox(book.message, vbExclamation);
    return true;
}

void EditAddressBook(HWND hwnd)
{
    if (AddressFilePath.isEmpty())
        return;
    // Without an application for CSV files the desktop opens nothing; the user is told where
    // the file is, so it can be opened by hand.
    if (ShellExecuteA(hwnd, u"Open"_s, AddressFilePath, QString(), QString(), SW_SHOWMAXIMIZED) <=
        32)
        MsgBox(CsvEditFailureMessage(QDir::toNativeSeparators(AddressFilePath)), vbExclamation);
}

} // namespace Module1

// The address book: choosing its file, reading it into AddressBook and List1, and handing the
// file to the desktop for editing. The file itself is only ever read.
#include "data/addressbook.h"

#include "data/addressfile.h"
#include "data/settings.h"
#include "data/userconfig.h"
#include "platform/dialogs.h"
#include "platform/filename.h"
#include "platform/listbox.h"
#include "platform/regularfile.h"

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

namespace {

const QString LastBookFolderKey = u"Recent/LastFolder"_s;

bool SettingsBesideProgram()
{
    return SettingsPath() == AppFolder() + u"redo.dat"_s;
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && OpenRegularFile(path).kind == FileKind::Folder;
}

} // namespace

QString OpenDialogFolder()
{
    if (SettingsBesideProgram())
        return AppFolder();
    const QString opened =
        AddressFilePath.isEmpty() ? QString() : FolderOfFileName(AddressFilePath);
    if (IsFolder(opened))
        return opened;
    const QString kept = OpenUserConfig()->value(LastBookFolderKey).toString();
    if (IsFolder(kept))
        return kept;
    return QDir::homePath();
}

void RememberBookFolder(const QString &bookPath)
{
    // Only where the dialog uses it; a run from the build folder writes no user file for it.
    if (SettingsBesideProgram())
        return;
    const std::unique_ptr<QSettings> config = OpenUserConfig();
    const QString folder = FolderOfFileName(AbsoluteFileName(bookPath));
    if (config->value(LastBookFolderKey).toString() == folder)
        return;
    config->setValue(LastBookFolderKey, folder);
    // A folder the dialog cannot start in next time costs nothing worth a message.
    QString problem;
    (void)SaveUserConfig(*config, problem);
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
    ofn.lpstrInitialDir = OpenDialogFolder();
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
    AddressFilePath = ChooseAddressFile(List1.window());
    if (AddressFilePath.size() < 2) {
        MsgBox(u"正しいファイル名を指定して下さい。"_s, vbOKOnly);
        return false;
    }
    return LoadAddressBookFile(List1, AddressFilePath, notice);
}

bool LoadAddressBookFile(ListBox &List1, const QString &path, QString *notice)
{
    AddressFilePath = path;
    // The whole file is read and checked before the list or the book is touched, so a file
    // that is refused leaves both as they were.
    AddressBookRead book = ReadAddressBookFile(path);
    if (!book.loaded) {
        MsgBox(book.message, vbExclamation);
        return false;
    }

    RememberBookFolder(path);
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
        MsgBox(CsvEditFailureMessage(ShownFileName(AddressFilePath)), vbExclamation);
}

} // namespace Module1

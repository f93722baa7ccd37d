// The address book: choosing its file, reading it into AddressBook and List1, and handing the
// file to the desktop for editing. The file itself is only ever read.
#include "data/addressbookwindow.h"

#include "data/addressfile.h"
#include "data/settings.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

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

// The address book: choosing its file, reading it into AddressBook and List1, and handing the
// file to the desktop for editing. The file itself is only ever read.
#include "data/addressbook.h"

#include "data/csvmessages.h"
#include "data/csvreader.h"
#include "data/settings.h"
#include "platform/dialogs.h"
#include "platform/listbox.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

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

QString RecordLabel(std::int32_t n, const QString &name)
{
    // Built in one allocation: a book of 100,000 entries makes 100,000 of these at each open.
    char16_t digits[12];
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
    const qsizetype width = qMax<qsizetype>(3, count);
    QString label(width + 1 + name.size(), Qt::Uninitialized);
    QChar *out = label.data();
    for (qsizetype i = 0; i < width - count; ++i)
        *out++ = u' ';
    for (qsizetype i = count; i > 0; --i)
        *out++ = digits[i - 1];
    *out++ = u' ';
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

bool LoadAddressBook(ListBox &List1)
{
    AddressFilePath = ChooseAddressFile(List1.window());
    if (AddressFilePath.size() < 2) {
        MsgBox(u"正しいファイル名を指定して下さい。"_s, vbOKOnly);
        return false;
    }

    // The whole file is read and checked before the list or the book is touched, so a file
    // that is refused leaves both as they were.
    const QString fileName = QFileInfo(AddressFilePath).fileName();
    CsvRead read;
    {
        QFile file(AddressFilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            MsgBox(CsvOpenFailureMessage(fileName, file.errorString()), vbExclamation);
            return false;
        }
        if (file.size() > MaxAddressFileBytes) {
            MsgBox(CsvTooLargeMessage(fileName), vbExclamation);
            return false;
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            MsgBox(CsvOpenFailureMessage(fileName, file.errorString()), vbExclamation);
            return false;
        }
        file.close();
        read = ReadAddressCsvReleasing(std::move(bytes));
    }
    if (read.refused) {
        MsgBox(CsvProblemsMessage(fileName, read.problems), vbExclamation);
        return false;
    }

    List1.hide();
    List1.Clear();
    for (std::size_t i = 0; i < read.records.size(); ++i)
        List1.AddItem(
            RecordLabel(std::int32_t(qMin<std::size_t>(i + 1, INT32_MAX)), read.records[i].Name));
    StoreAddressBook(std::move(read.records));
    List1.show();
    List1.Move(200, 3400, 4000, 5400);

    if (!read.problems.empty())
        MsgBox(CsvProblemsMessage(fileName, read.problems), vbExclamation);
    return true;
}

void EditAddressBook(HWND hwnd)
{
    if (AddressFilePath.isEmpty())
        return;
    ShellExecuteA(hwnd, u"Open"_s, AddressFilePath, QString(), QString(), SW_SHOWMAXIMIZED);
}

} // namespace Module1

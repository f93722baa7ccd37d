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

// Large enough that reading costs few calls, small enough not to matter beside the book.
constexpr qint64 ReadChunkBytes = qint64(1) << 20;

enum class ChunkResult { Read, Stopped, TooLarge, Failed };

// Hands the file's bytes from where it stands to its end to take, a piece at a time, until take
// returns false. A file that grows past the size limit while it is read is not read further.
template <typename Take> ChunkResult ForEachChunk(QFile &file, QByteArray &chunk, Take take)
{
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return ChunkResult::Failed;
        if (got == 0)
            return ChunkResult::Read;
        total += got;
        if (total > MaxAddressFileBytes)
            return ChunkResult::TooLarge;
        if (!take(QByteArrayView(chunk.constData(), got)))
            return ChunkResult::Stopped;
    }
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

bool LoadAddressBook(ListBox &List1)
{
    AddressFilePath = ChooseAddressFile(List1.window());
    if (AddressFilePath.size() < 2) {
        MsgBox(u"正しいファイル名を指定して下さい。"_s, vbOKOnly);
        return false;
    }

    // The whole file is read and checked before the list or the book is touched, so a file
    // that is refused leaves both as they were. It is read in pieces and never held whole.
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
        QByteArray chunk(ReadChunkBytes, Qt::Uninitialized);
        // A first pass decides the encoding and bounds the number of records.
        CsvPrescan prescan;
        ChunkResult result = ForEachChunk(file, chunk, [&](QByteArrayView bytes) {
            prescan.feed(bytes);
            return true;
        });
        AddressCsvStream stream(prescan);
        if (result == ChunkResult::Read)
            result = file.seek(0)
                         ? ForEachChunk(file, chunk,
                                        [&](QByteArrayView bytes) { return stream.feed(bytes); })
                         : ChunkResult::Failed;
        if (result == ChunkResult::TooLarge) {
            MsgBox(CsvTooLargeMessage(fileName), vbExclamation);
            return false;
        }
        if (result == ChunkResult::Failed || file.error() != QFileDevice::NoError) {
            MsgBox(CsvOpenFailureMessage(fileName, file.errorString()), vbExclamation);
            return false;
        }
        file.close();
        read = stream.finish();
    }
    if (read.refused) {
        MsgBox(CsvProblemsMessage(fileName, read.problems), vbExclamation);
        return false;
    }

    List1.hide();
    List1.Clear();
    List1.AddItems(std::move(read.labels));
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

#include "data/addressfile.h"

#include "data/ansitable.h"
#include "data/bookformat.h"
#include "data/tablerows.h"
#include "platform/files/filename.h"
#include "platform/files/oserror.h"
#include "platform/files/regularfile.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

class FileSource : public BookSource
{
public:
    FileSource(int fd, qint64 size) : fd_(fd), size_(size) {}
    qint64 read(char *buffer, qint64 size) override
    {
        ssize_t got;
        do
            got = ::read(fd_, buffer, std::size_t(size));
        while (got < 0 && errno == EINTR);
        return qint64(got);
    }
    bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }
    qint64 sizeHint() const override { return size_; }

private:
    int fd_;
    qint64 size_;
};

// Whether the first bytes alone make the file one that is read whole, as rows, by the reader of
// its kind: a spreadsheet, UTF-16 text or vCard.
bool ReadWholeByHead(QByteArrayView head)
{
    switch (FormatOf(head, {}).kind) {
    case BookKind::Spreadsheet:
    case BookKind::Utf16:
    case BookKind::VCard:
        return true;
    case BookKind::NotABook:
    case BookKind::Delimited:
    case BookKind::Csv:
        break;
    }
    return false;
}

// Hands the source's bytes, from where it stands to its end, to take a piece at a time until
// take returns false. Counts what it read against the size limit: a file that grows past it
// while it is read is not read further.
template <typename Take>
AddressFileRead::Outcome EachPiece(BookSource &source, QByteArray &piece, qint64 maxBytes,
                                   int &error, Take take)
{
    qint64 total = 0;
    for (;;) {
        const qint64 got = source.read(piece.data(), piece.size());
        if (got < 0) {
            error = errno;
            return AddressFileRead::Outcome::Failed;
        }
        if (got == 0)
            return AddressFileRead::Outcome::Read;
        total += got;
        if (total > maxBytes)
            return AddressFileRead::Outcome::TooLarge;
        if (!take(QByteArrayView(piece.constData(), got)))
            return AddressFileRead::Outcome::Read;
    }
}

// The rows of a book of another format than comma-separated text, read whole.
TableRows RowsOf(const BookFormat &format, QByteArrayView bytes, const CsvPrescan &prescan)
{
    TableRows rows;
    switch (format.kind) {
    case BookKind::NotABook:
        rows.problem = RowsProblem{RowsProblemKind::NotABook, 0, format.looksLike};
        return rows;
    case BookKind::Spreadsheet:
        return SpreadsheetRows(bytes, MaxAddressFileBytes);
    case BookKind::VCard: // read as its cards come (ReadVCardBook)
        return VCardRows(bytes);
    case BookKind::Utf16: {
        QStringDecoder decoder(format.bigEndian ? QStringConverter::Utf16BE
                                                : QStringConverter::Utf16LE);
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            bytes = bytes.sliced(2);
        const QString text = decoder(bytes);
        const qsizetype lineEnd = text.indexOf(u'\n');
        return DelimitedRows(
            text, SeparatorOf(QStringView(text).first(lineEnd < 0 ? text.size() : lineEnd)));
    }
    case BookKind::Delimited: {
        const bool mark = bytes.startsWith("\xEF\xBB\xBF");
        if (mark || prescan.utf8())
            return DelimitedRows(QString::fromUtf8(mark ? bytes.sliced(3) : bytes),
                                 format.separator);
        const AnsiDecoded text = AnsiToUnicodeByTable(bytes);
        if (!text.ok()) {
            rows.problem = RowsProblem{
                RowsProblemKind::NotCodePage932, LineOfOffset(bytes, text.badByteOffset), {}};
            return rows;
        }
        return DelimitedRows(text.text, format.separator);
    }
    case BookKind::Csv:
        break;
    }
    return rows;
}

// The table book of source by result.table, read from where the source stands.
void ReadTableSource(BookSource &source, QByteArray &piece, qint64 maxBytes, std::size_t maxEntries,
                     AddressFileRead &result)
{
    TableReader stream(*result.table, result.prescan, maxEntries);
    result.outcome = EachPiece(source, piece, maxBytes, result.error,
                               [&](QByteArrayView bytes) { return stream.feed(bytes); });
    if (result.outcome == AddressFileRead::Outcome::Read) {
        TableRead read = stream.finish();
        result.entries = std::move(read.entries);
        result.tableProblems = std::move(read.problems);
        result.sample = std::move(read.sample);
    }
}

} // namespace

std::vector<ColumnRole> RolesWithoutRepeatedNames(const TableHeader &header)
{
    std::vector<ColumnRole> roles = header.roles;
    while (const auto repeated = RepeatedColumns(header.cells, roles))
        roles[std::size_t(repeated->second)] = ColumnRole{};
    return roles;
}

AddressFileRead ReadAddressSource(BookSource &source, qint64 maxBytes, std::size_t maxEntries,
                                  qint64 chunkBytes, const ColumnsFor &columns)
{
    AddressFileRead result;
    QByteArray piece(chunkBytes, Qt::Uninitialized);
    FirstRowScan firstRow;
    QByteArray head;
    // The file's bytes, kept while the first ones may make it a file read whole; such a file is
    // then not read a second time.
    QByteArray whole;
    bool keep = true;
    bool judged = false;
    // A vCard's values are checked as they are decoded: the first pass tells it nothing.
    bool cards = false;
    result.outcome = EachPiece(source, piece, maxBytes, result.error, [&](QByteArrayView bytes) {
        firstRow.feed(bytes);
        if (head.size() < BookFormatHeadBytes)
            head += bytes.first(std::min(bytes.size(), BookFormatHeadBytes - head.size()));
        if (keep && !judged && head.size() == BookFormatHeadBytes) {
            judged = true;
            keep = ReadWholeByHead(head);
            cards = FormatOf(head, {}).kind == BookKind::VCard;
            if (keep && source.sizeHint() > 0)
                whole.reserve(qsizetype(std::min(source.sizeHint(), maxBytes)));
            else if (!keep)
                whole = QByteArray();
        }
        if (!cards)
            result.prescan.feed(bytes);
        if (keep)
            whole += bytes;
        return true;
    });
    if (result.outcome != AddressFileRead::Outcome::Read)
        return result;
    // A file of another kind than comma-separated text is read whole, as rows.
    if (const BookFormat format = FormatOf(head, firstRow.row()); format.kind != BookKind::Csv) {
        if (!keep) {
            if (!source.rewind()) {
                result.error = errno;
                result.outcome = AddressFileRead::Outcome::Failed;
                return result;
            }
            result.outcome =
                EachPiece(source, piece, maxBytes, result.error, [&](QByteArrayView bytes) {
                    whole += bytes;
                    return true;
                });
            if (result.outcome != AddressFileRead::Outcome::Read)
                return result;
        }
        TableRead read = format.kind == BookKind::VCard
                             ? ReadVCardBook(whole, columns, maxEntries, result.table)
                             : ReadTableRows(RowsOf(format, whole, result.prescan), columns,
                                             maxEntries, result.table);
        result.entries = std::move(read.entries);
        result.tableProblems = std::move(read.problems);
        result.sample = std::move(read.sample);
        return result;
    }
    whole = QByteArray();
    if (!source.rewind()) {
        result.error = errno;
        result.outcome = AddressFileRead::Outcome::Failed;
        return result;
    }
    // The first rows decide which reader reads the file: a header row of known column names
    // makes it a table book, anything else is a seven-value book.
    result.table = TableHeaderOf(firstRow.rows(), result.prescan.utf8() || firstRow.mark());
    if (!result.table) {
        AddressCsvStream stream(result.prescan, maxEntries);
        result.outcome = EachPiece(source, piece, maxBytes, result.error,
                                   [&](QByteArrayView bytes) { return stream.feed(bytes); });
        if (result.outcome == AddressFileRead::Outcome::Read)
            result.entries = stream.finish();
        return result;
    }
    if (columns) {
        if (std::optional<std::vector<ColumnRole>> chosen = columns(*result.table))
            result.table->roles = std::move(*chosen);
    }
    ReadTableSource(source, piece, maxBytes, maxEntries, result);
    // Two columns of one name: read again with the later ones read for nothing, so that the
    // first entries are on view while the choice is made; the book itself stays refused.
    if (result.outcome == AddressFileRead::Outcome::Read && !result.tableProblems.empty() &&
        result.tableProblems.front().kind == TableProblemKind::DuplicateColumn) {
        const std::vector<TableProblem> refusal = std::move(result.tableProblems);
        BookRead refused = std::move(result.entries);
        result.table->roles = RolesWithoutRepeatedNames(*result.table);
        if (!source.rewind()) {
            result.error = errno;
            result.outcome = AddressFileRead::Outcome::Failed;
            return result;
        }
        ReadTableSource(source, piece, maxBytes, maxEntries, result);
        result.entries = std::move(refused);
        result.tableProblems = refusal;
    }
    return result;
}

AddressBookRead ReadAddressBookFile(const QString &path, const ColumnsFor &columns)
{
    AddressBookRead book;
    const QString fileName = ShownFileName(LastPartOfFileName(path));
    const OpenedFile file = OpenRegularFile(path);
    switch (file.kind) {
    case FileKind::Regular:
        break;
    case FileKind::Failed:
        book.message = CsvOpenFailureMessage(fileName, SystemErrorText(file.error));
        return book;
    default:
        book.message = CsvNotAFileMessage(fileName, file.kind);
        return book;
    }
    if (file.size > MaxAddressFileBytes) {
        book.message = CsvTooLargeMessage(fileName);
        return book;
    }
    FileSource source(file.fd, file.size);
    AddressFileRead read = ReadAddressSource(source, MaxAddressFileBytes, MaxAddressBookEntries,
                                             ReadChunkBytes, columns);
    switch (read.outcome) {
    case AddressFileRead::Outcome::TooLarge:
        book.message = CsvTooLargeMessage(fileName);
        return book;
    case AddressFileRead::Outcome::Failed:
        book.message = CsvOpenFailureMessage(fileName, SystemErrorText(read.error));
        return book;
    case AddressFileRead::Outcome::Read:
        break;
    }
    book.table = std::move(read.table);
    book.sample = std::move(read.sample);
    book.needsColumns = std::any_of(read.tableProblems.begin(), read.tableProblems.end(),
                                    [](const TableProblem &problem) {
                                        return problem.kind == TableProblemKind::NeedsColumns ||
                                               problem.kind == TableProblemKind::DuplicateColumn;
                                    });
    book.message = BookProblemsMessage(fileName, read.entries.problems, read.tableProblems);
    for (const TableProblem &problem : read.tableProblems)
        if (problem.kind == TableProblemKind::UnusedColumns)
            book.unusedColumns = TableProblemMessage(fileName, problem);
    book.loaded = !read.entries.refused;
    book.entries = std::move(read.entries);
    return book;
}

#include "data/tablereader.h"

#include "data/ansitable.h"

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

bool IsRefusal(TableProblemKind kind)
{
    switch (kind) {
    case TableProblemKind::HeaderOnly:
    case TableProblemKind::DuplicateColumn:
    case TableProblemKind::NeedsColumns:
    case TableProblemKind::NotABook:
    case TableProblemKind::BrokenSpreadsheet:
    case TableProblemKind::NoSheet:
    case TableProblemKind::SpreadsheetTooLarge:
    case TableProblemKind::UnclosedCard:
        return true;
    case TableProblemKind::ShortRow:
    case TableProblemKind::LongRow:
    case TableProblemKind::LongCell:
    case TableProblemKind::TooManyJointNames:
    case TableProblemKind::RowsAboveHeader:
    case TableProblemKind::NoAddress:
    case TableProblemKind::NoName:
    case TableProblemKind::PostalExponent:
    case TableProblemKind::PostalSixDigits:
    case TableProblemKind::UnusedColumns:
        break;
    }
    return false;
}

TableReader::TableReader(const TableHeader &header, const CsvPrescan &prescan,
                         std::size_t maxEntries)
    : header_(header), plan_(header.roles), maxEntries_(maxEntries), utf8_(prescan.utf8()),
      sampleOnly_(!HasNameColumn(header.roles) || !HasAddressColumn(header.roles))
{
    const std::size_t columns = std::max<std::size_t>(std::size_t(header.cells.size()), 1);
    const std::size_t likely =
        std::min<std::size_t>(prescan.separators() / columns + 1, maxEntries + 1);
    if (!sampleOnly_) {
        read_.entries.records.reserve(likely);
        read_.entries.labels.reserve(qsizetype(likely));
    }
    spans_.resize(std::size_t(header.cells.size()));
    rowText_.resize(LineRoom);
    rawCells_.reserve(std::size_t(header.cells.size()));
    for (const ColumnRole role : header.roles)
        wanted_.push_back(role.field != ColumnField::Unused ? 1 : 0);
    unusedText_.assign(wanted_.size(), 0);
    rowsAbove_ = header.rowsAbove;
    // Two cells of one name read alike: which of them holds the field cannot be told.
    if (const auto repeated = RepeatedColumns(header.cells, header.roles)) {
        TableProblem problem{TableProblemKind::DuplicateColumn, 1};
        problem.text = header.cells[repeated->first].trimmed();
        problem.firstColumn = int(repeated->first + 1);
        problem.secondColumn = int(repeated->second + 1);
        read_.problems.push_back(problem);
        sampleOnly_ = true;
    }
}

void TableReader::expect(std::size_t rows)
{
    if (sampleOnly_)
        return;
    const std::size_t likely = std::min(rows, maxEntries_ + 1);
    read_.entries.records.reserve(likely);
    read_.entries.labels.reserve(qsizetype(likely));
}

bool TableReader::feed(QByteArrayView bytes)
{
    if (stopped())
        return false;
    split_.feed(bytes);
    return !stopped();
}

void TableReader::refuse(CsvProblemKind kind, qsizetype line, std::int64_t record)
{
    read_.entries = BookRead();
    read_.entries.refused = true;
    read_.entries.problems.push_back(CsvProblem{kind, line, record});
    read_.problems.clear();
    read_.sample.clear();
}

void TableReader::tell(TableProblemKind kind, qsizetype line, std::int32_t entry)
{
    TableProblem *told = nullptr;
    for (TableProblem &problem : read_.problems)
        if (problem.kind == kind)
            told = &problem;
    if (told) {
        ++told->count;
    } else {
        told = &read_.problems.emplace_back(kind, line, 1);
    }
    if (entry > 0 && told->entries.size() < TableProblem::MaxToldEntries)
        told->entries.push_back(entry);
}

bool TableReader::feedRow(const char16_t *text, const CellSpan *cells, std::size_t count,
                          qsizetype line, bool even)
{
    if (stopped())
        return false;
    rowHasText_ = false;
    rowCut_ = false;
    bool beyond = false;
    qsizetype units = 0;
    const bool whole = !headerPassed_ || read_.sample.size() < std::size_t(SampleRows);
    const std::size_t kept = std::min(count, keptCells());
    if (spans_.size() < kept)
        spans_.resize(kept);
    for (std::size_t i = 0; i < count; ++i) {
        const bool filled = cells[i].units > 0;
        rowHasText_ = rowHasText_ || filled;
        if (i >= kept) {
            beyond = beyond || filled;
            continue;
        }
        const bool read = i < wanted_.size() && wanted_[i];
        spans_[i] = cells[i];
        if (whole || read)
            spans_[i].units = keptUnits(text + cells[i].at, cells[i].units);
        units += spans_[i].units;
        if (filled && headerPassed_ && i < wanted_.size() && !read)
            unusedText_[i] = 1;
    }
    rowUnits_ = units;
    rowLine_ = line;
    evenRow_ = even;
    takeRow(kept, beyond, text, spans_.data());
    return !stopped();
}

namespace {

// How many of a cell's first bytes are kept: at a character's start, and enough for more than
// MaxCellUnits units (no unit is more than three bytes), so that the cell is cut by its units
// once decoded, as a line read at once is.
qsizetype KeptCellBytes(QByteArrayView raw, bool utf8)
{
    constexpr qsizetype Room = 3 * MaxCellUnits + 4;
    if (raw.size() <= Room)
        return raw.size();
    if (utf8) {
        qsizetype n = Room;
        while (n > 0 && (static_cast<unsigned char>(raw[n]) & 0xC0) == 0x80)
            --n;
        return n;
    }
    // A trail byte of code page 932 may look like a lead or a single byte: walked from the
    // start. A bad byte ends the walk; the check of all the bytes tells it.
    const AnsiTable &table = TheAnsiTable();
    const auto *const begin = reinterpret_cast<const unsigned char *>(raw.data());
    const unsigned char *b = begin;
    const unsigned char *const stop = begin + Room;
    while (b < stop) {
        char16_t c;
        const int length = AnsiCharAt(table, b, stop, c);
        if (length == 0)
            break;
        b += length;
    }
    return b - begin;
}

} // namespace

std::size_t TableReader::keptCells() const
{
    return std::max<std::size_t>(std::size_t(header_.cells.size()), 1);
}

qsizetype TableReader::keptUnits(const char16_t *text, qsizetype units)
{
    if (units <= MaxCellUnits)
        return units;
    rowCut_ = true;
    // A pair of surrogates is kept whole or not at all.
    return QChar::isHighSurrogate(text[MaxCellUnits - 1]) ? MaxCellUnits - 1 : MaxCellUnits;
}

void TableReader::value(QByteArrayView raw, qsizetype line, CsvValueEnd end)
{
    if (rawCells_.empty())
        rowLine_ = line;
    if (end == CsvValueEnd::FileEndInQuotes)
        read_.entries.problems.push_back(CsvProblem{CsvProblemKind::UnclosedQuote, line});
    if (rawCells_.size() < keptCells()) {
        const qsizetype kept = KeptCellBytes(raw, utf8_);
        RawCell &cell =
            rawCells_.emplace_back(RawCell{qsizetype(rowBytes_.size()), kept, line, std::nullopt});
        if (kept < raw.size())
            cell.fault = CheckCsvValue(raw, utf8_, line);
        if (kept > 0)
            rowBytes_.append(raw.data(), std::size_t(kept));
    } else if (!raw.isEmpty()) {
        // A cell past the header is not kept; its bytes are still checked, so that a bad byte
        // anywhere refuses the file.
        beyondText_ = true;
        if (!beyondFault_)
            beyondFault_ = CheckCsvValue(raw, utf8_, line);
    }
    if (end == CsvValueEnd::Comma)
        return;
    endRow();
    // The buffers keep their room from row to row.
    rawCells_.clear();
    rowBytes_.clear();
    beyondText_ = false;
    beyondFault_.reset();
}

const char *TableReader::line(const char *p, const char *const end, qsizetype line)
{
    // The body of a code page 932 book; the header, the rows the dialog shows (decoded whole)
    // and the lines of a UTF-8 book come value by value.
    if (utf8_ || !headerPassed_ || read_.sample.size() < std::size_t(SampleRows) || *p == '"')
        return nullptr;
    rowCut_ = false;
    const AnsiTable &table = TheAnsiTable();
    // No character is more UTF-16 units than it has bytes: the walk goes no further than the
    // row's text has room for, and a longer line is read value by value.
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    const auto *const stop = b + std::min<std::ptrdiff_t>(end - p, std::ptrdiff_t(rowText_.size()));
    char16_t *const out = rowText_.data();
    const std::uint8_t *const wanted = wanted_.data();
    const std::size_t columns = wanted_.size();
    qsizetype units = 0;
    qsizetype cellAt = 0;
    const unsigned char *cellStart = b;
    std::size_t column = 0;
    bool hasText = false;
    bool beyond = false;
    std::uint64_t unusedSeen = 0;
    while (b != stop) {
        // A bad byte (or a lead byte the walk cannot see past) is told value by value.
        char16_t c;
        const int length = AnsiCharAt(table, b, stop, c);
        if (length == 0)
            return nullptr;
        // Only the bytes below 0x2D decode to the characters up to the comma.
        if (c <= u',') {
            const unsigned byte = *b;
            if (byte == ',' || byte == '\r' || byte == '\n') {
                // The cell ends. A cell no field takes was decoded only to be checked.
                const bool text = b != cellStart;
                hasText = hasText || text;
                beyond = beyond || (text && column >= columns);
                const bool kept = column < columns && wanted[column];
                // Cells past the header are not kept (spans_ has room for the header's).
                if (column < columns)
                    spans_[column] =
                        CellSpan{cellAt, kept ? keptUnits(out + cellAt, units - cellAt) : 0};
                if (kept) {
                    units = cellAt + spans_[column].units;
                } else {
                    units = cellAt;
                    // Kept in a local word, not stored as the walk goes: a store of a byte
                    // could be any of the walk's data, which would then be read again.
                    // (Columns past the word's, in books that wide, are stored at once.)
                    if (text && column < 64)
                        unusedSeen |= std::uint64_t(1) << column;
                    else if (text && column < columns)
                        unusedText_[column] = 1;
                }
                ++column;
                if (byte != ',') {
                    unusedWord_ |= unusedSeen;
                    rowLine_ = line;
                    rowHasText_ = hasText;
                    rowUnits_ = units;
                    takeRow(std::min(column, columns), beyond, rowText_.data(), spans_.data());
                    return reinterpret_cast<const char *>(b);
                }
                cellStart = ++b;
                cellAt = units;
                // A value in quotes follows the comma: the states read it.
                if (b != stop && *b == '"')
                    return nullptr;
                continue;
            }
            // A NUL refuses the file: the line is read value by value to tell it.
            if (byte == 0)
                return nullptr;
        }
        out[units++] = c;
        b += length;
    }
    return nullptr;
}

bool TableReader::decodeRow()
{
    // The header and the rows the dialog shows are wanted whole; of the others only the cells
    // some field takes. The rest are checked, so that a bad byte anywhere still refuses the
    // file, and cost no decoding.
    const bool whole = !headerPassed_ || read_.sample.size() < std::size_t(SampleRows);
    const std::size_t count = rawCells_.size();
    if (spans_.size() < count)
        spans_.resize(count);
    // No character of either encoding is more UTF-16 units than it has bytes.
    if (rowText_.size() < rowBytes_.size())
        rowText_.resize(std::max(2 * rowText_.size(), rowBytes_.size()));
    qsizetype units = 0;
    rowHasText_ = beyondText_;
    rowCut_ = false;
    for (std::size_t i = 0; i < count; ++i) {
        const RawCell &cell = rawCells_[i];
        const QByteArrayView bytes(rowBytes_.data() + cell.kept, cell.size);
        CellSpan &span = spans_[i];
        span.at = units;
        span.units = 0;
        if (bytes.isEmpty())
            continue;
        // Bytes that decode without fault are never no text.
        rowHasText_ = true;
        if (headerPassed_ && i < wanted_.size() && !wanted_[i])
            unusedText_[i] = 1;
        // Each cell is told as read alone: the first fault of the row, on the line where it
        // stands, refuses the file.
        const bool decoded = whole || (i < wanted_.size() && wanted_[i]);
        std::optional<CsvProblem> problem =
            decoded ? DecodeCsvValue(bytes, utf8_, cell.line, rowText_.data() + units, span.units)
                    : CheckCsvValue(bytes, utf8_, cell.line);
        // A cell cut to its start is told by the first fault of all its bytes.
        if (cell.fault)
            problem = cell.fault;
        if (problem) {
            refuse(problem->kind, problem->line);
            return false;
        }
        // Only a cell some field reads is cut where the user sees it (the sample, an entry).
        if (decoded)
            span.units = keptUnits(rowText_.data() + units, span.units);
        units += span.units;
    }
    if (beyondFault_) {
        refuse(beyondFault_->kind, beyondFault_->line);
        return false;
    }
    rowUnits_ = units;
    return true;
}

void TableReader::endRow()
{
    if (read_.entries.refused || !decodeRow())
        return;
    takeRow(rawCells_.size(), beyondText_, rowText_.data(), spans_.data());
}

void TableReader::takeRow(std::size_t count, bool beyond, const char16_t *text,
                          const CellSpan *spans)
{
    if (rowsAbove_ > 0) {
        --rowsAbove_;
        return;
    }
    if (!headerPassed_) {
        headerPassed_ = true;
        return;
    }
    // A row of nothing but commas is as empty as a blank line: spreadsheets write them.
    if (!rowHasText_)
        return;
    if (read_.sample.size() < std::size_t(SampleRows)) {
        QStringList sample;
        for (std::size_t i = 0; i < count; ++i)
            sample << QStringView(text + spans[i].at, spans[i].units).toString();
        // A row of a spreadsheet is as wide as the header, its empty cells at the end left out.
        while (evenRow_ && sample.size() < header_.cells.size())
            sample << QString();
        read_.sample.push_back(sample);
    }
    if (sampleOnly_) {
        if (read_.sample.size() >= std::size_t(SampleRows))
            stopped_ = true;
        return;
    }
    if (read_.entries.records.size() >= maxEntries_)
        return refuse(CsvProblemKind::TooManyEntries, rowLine_, std::int64_t(maxEntries_));
    if (count < std::size_t(header_.cells.size()) && !evenRow_)
        tell(TableProblemKind::ShortRow, rowLine_);
    else if (beyond)
        tell(TableProblemKind::LongRow, rowLine_);
    if (rowCut_)
        tell(TableProblemKind::LongCell, rowLine_,
             std::int32_t(std::min<std::size_t>(read_.entries.records.size() + 1, INT32_MAX)));
    const std::int32_t n =
        std::int32_t(std::min<std::size_t>(read_.entries.records.size() + 1, INT32_MAX));
    QString label;
    TableRecordNotes notes;
    TableRecordInto(plan_, text, spans, count, rowUnits_, store_, n, &label,
                    read_.entries.records.emplace_back(), notes);
    read_.entries.labels.push_back(std::move(label));
    if (notes.jointOverflow)
        tell(TableProblemKind::TooManyJointNames, rowLine_, n);
    if (notes.noAddress)
        tell(TableProblemKind::NoAddress, rowLine_, n);
    if (notes.noName)
        tell(TableProblemKind::NoName, rowLine_, n);
    if (notes.postal == PostalDoubt::Exponent)
        tell(TableProblemKind::PostalExponent, rowLine_, n);
    else if (notes.postal == PostalDoubt::SixDigits)
        tell(TableProblemKind::PostalSixDigits, rowLine_, n);
}

TableRead TableReader::finish()
{
    split_.finish();
    read_.entries.utf8 = utf8_;
    if (read_.entries.refused)
        return std::move(read_);
    const bool duplicate =
        !read_.problems.empty() && read_.problems.front().kind == TableProblemKind::DuplicateColumn;
    if (duplicate) {
        read_.entries.records.clear();
        read_.entries.labels.clear();
        read_.entries.refused = true;
        return std::move(read_);
    }
    if (read_.sample.empty()) {
        read_.problems = {TableProblem{TableProblemKind::HeaderOnly, 1}};
        read_.entries.records.clear();
        read_.entries.labels.clear();
        read_.entries.problems.clear();
        read_.entries.refused = true;
        return std::move(read_);
    }
    if (sampleOnly_) {
        TableProblem problem{TableProblemKind::NeedsColumns, 1};
        QStringList missing;
        if (!HasNameColumn(header_.roles))
            missing << u"氏名"_s;
        if (!HasAddressColumn(header_.roles))
            missing << u"住所"_s;
        problem.text = missing.join(u"と"_s);
        read_.problems = {problem};
        read_.entries.refused = true;
        return std::move(read_);
    }
    // Told once, before what the rows hold: the rows above the header; last, the columns read
    // for nothing.
    if (header_.rowsAbove > 0)
        read_.problems.insert(
            read_.problems.begin(),
            TableProblem{TableProblemKind::RowsAboveHeader, 1, header_.rowsAbove});
    for (std::size_t k = 0; k < 64 && k < unusedText_.size(); ++k)
        if (unusedWord_ & (std::uint64_t(1) << k))
            unusedText_[k] = 1;
    QStringList unused;
    for (std::size_t i = 0; i < unusedText_.size(); ++i)
        if (unusedText_[i] && !header_.cells[qsizetype(i)].trimmed().isEmpty())
            unused << header_.cells[qsizetype(i)].trimmed();
    if (!unused.isEmpty()) {
        TableProblem problem{TableProblemKind::UnusedColumns, 1, unused.size()};
        problem.text = unused.join(u"」「"_s);
        read_.problems.push_back(problem);
    }
    if (read_.entries.records.capacity() >
        read_.entries.records.size() + read_.entries.records.size() / 4)
        read_.entries.records.shrink_to_fit();
    return std::move(read_);
}

namespace {

// The book refused for what the reader of its format found.
TableRead RefusedRows(const RowsProblem &problem)
{
    TableRead read;
    read.entries.refused = true;
    switch (problem.kind) {
    case RowsProblemKind::NotCodePage932:
        read.entries.problems.push_back(CsvProblem{CsvProblemKind::NotCodePage932, problem.line});
        return read;
    case RowsProblemKind::NotABook:
        read.problems.emplace_back(TableProblemKind::NotABook);
        break;
    case RowsProblemKind::BrokenContainer:
        read.problems.emplace_back(TableProblemKind::BrokenSpreadsheet);
        break;
    case RowsProblemKind::NoSheet:
        read.problems.emplace_back(TableProblemKind::NoSheet);
        break;
    case RowsProblemKind::TooLarge:
        read.problems.emplace_back(TableProblemKind::SpreadsheetTooLarge);
        break;
    case RowsProblemKind::UnclosedCard:
        read.problems.emplace_back(TableProblemKind::UnclosedCard, problem.line);
        break;
    }
    read.problems.back().text = problem.text;
    return read;
}

// No header among the first rows.
TableRead NoHeader()
{
    TableRead read;
    read.entries.refused = true;
    read.entries.problems.push_back(CsvProblem{CsvProblemKind::NoEntry, 1});
    return read;
}

std::optional<TableHeader> HeaderOfFirstRows(const TableRows &rows)
{
    std::vector<QStringList> first;
    for (std::size_t i = 0; i < rows.size() && i < std::size_t(HeaderSearchRows); ++i)
        first.push_back(rows.cells(i));
    return TableHeaderOfRows(first);
}

TableRead ReadRowsBy(const TableRows &rows, const TableHeader &header, std::size_t maxEntries)
{
    TableReader reader(header, CsvPrescan(), maxEntries);
    reader.expect(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!reader.feedRow(rows.text(), rows.spans(i), rows.count(i), rows.line(i), rows.even))
            break;
    return reader.finish();
}

// Rows made into entries as they come, by the header found among the first of them with the
// roles of its names: those rows are kept until the header is found, the others go to the
// table reader at once.
class RowStream
{
public:
    RowStream(std::size_t maxEntries, qsizetype fileBytes, bool even)
        : maxEntries_(maxEntries), fileBytes_(fileBytes), even_(even)
    {}

    void row(qsizetype line, const char16_t *text, const CellSpan *cells, std::size_t count,
             qsizetype bytesRead)
    {
        if (reader_) {
            // Once stopped (a book of too many entries) the rest are read for nothing.
            reader_->feedRow(text, cells, count, line, even_);
            return;
        }
        if (noHeader_)
            return;
        first_.addRow(line, text, cells, count);
        if (first_.size() == std::size_t(HeaderSearchRows)) {
            // As many rows as the first ones make likely of the whole file.
            const qsizetype read = std::max<qsizetype>(bytesRead, 1);
            start(std::size_t(double(first_.size()) * double(fileBytes_) / double(read) * 1.1) +
                  16);
        }
    }

    // The book, or nullopt when the roles chosen for the header differ from its names' and
    // the rows are to be read again by them (header then holds the chosen roles).
    std::optional<TableRead> finish(const ColumnsFor &columns, std::optional<TableHeader> &header)
    {
        if (!reader_ && !noHeader_)
            start(first_.size());
        if (noHeader_) {
            header.reset();
            return NoHeader();
        }
        header = header_;
        if (columns) {
            if (std::optional<std::vector<ColumnRole>> chosen = columns(*header)) {
                if (*chosen != header->roles) {
                    header->roles = std::move(*chosen);
                    return std::nullopt;
                }
            }
        }
        return reader_->finish();
    }

private:
    void start(std::size_t likely)
    {
        header_ = HeaderOfFirstRows(first_);
        if (!header_) {
            noHeader_ = true;
            return;
        }
        reader_.emplace(*header_, CsvPrescan(), maxEntries_);
        reader_->expect(likely);
        for (std::size_t i = 0; i < first_.size(); ++i)
            reader_->feedRow(first_.text(), first_.spans(i), first_.count(i), first_.line(i),
                             even_);
        first_.clear();
    }

    std::size_t maxEntries_;
    qsizetype fileBytes_;
    bool even_;
    TableRows first_;
    std::optional<TableHeader> header_;
    std::optional<TableReader> reader_;
    bool noHeader_ = false;
};

} // namespace

TableRead ReadTableRows(const TableRows &rows, const ColumnsFor &columns, std::size_t maxEntries,
                        std::optional<TableHeader> &header)
{
    if (rows.problem)
        return RefusedRows(*rows.problem);
    header = HeaderOfFirstRows(rows);
    if (!header)
        return NoHeader();
    if (columns) {
        if (std::optional<std::vector<ColumnRole>> chosen = columns(*header))
            header->roles = std::move(*chosen);
    }
    return ReadRowsBy(rows, *header, maxEntries);
}

TableRead ReadVCardBook(QByteArrayView bytes, const ColumnsFor &columns, std::size_t maxEntries,
                        std::optional<TableHeader> &header)
{
    RowStream stream(maxEntries, bytes.size(), false);
    const std::optional<RowsProblem> problem = EachVCardRow(
        bytes, [&](qsizetype line, const char16_t *text, const CellSpan *cells, std::size_t count,
                   qsizetype bytesRead) { stream.row(line, text, cells, count, bytesRead); });
    // The columns are chosen only for a book that is not refused.
    if (problem)
        return RefusedRows(*problem);
    if (std::optional<TableRead> read = stream.finish(columns, header))
        return std::move(*read);
    return ReadRowsBy(VCardRows(bytes), *header, maxEntries);
}

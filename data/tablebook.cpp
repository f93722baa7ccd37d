#include "data/tablebook.h"

#include "data/ansitable.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// A header is a line of names: a first row longer than this is data, not a header.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;

constexpr QByteArrayView Bom("\xEF\xBB\xBF", 3);

constexpr int AddressRanks = 4;

// Where an address part goes in Address1: the parts join in the order an address is written.
int AddressRank(ColumnField field)
{
    switch (field) {
    case ColumnField::Prefecture:
        return 0;
    case ColumnField::City:
        return 1;
    case ColumnField::Address1:
        return 2;
    case ColumnField::Street:
        return 3;
    default:
        return -1;
    }
}

bool IsJointSeparator(QChar c)
{
    return c == u'、' || c == u'・' || c == u';' || c == u'；' || c == u'\r' || c == u'\n';
}

// The cells of the header row, split as every row is.
struct HeaderCells
{
    QList<QByteArray> cells;
    bool stopped() const { return false; }
    void encoding(bool) {}
    void blankLine(qsizetype) {}
    void value(QByteArrayView bytes, qsizetype, CsvValueEnd) { cells.append(bytes.toByteArray()); }
};

QList<QByteArray> SplitRow(QByteArrayView row)
{
    HeaderCells header;
    CsvSplitter<HeaderCells> split(header);
    split.feed(row);
    split.finish();
    return header.cells;
}

// A header cell's text; null when its bytes are refused (the seven-value reader then names
// the bad byte, as it always has).
std::optional<QString> Decoded(QByteArrayView bytes, bool utf8)
{
    QString text(bytes.size(), Qt::Uninitialized);
    qsizetype units = 0;
    if (DecodeCsvValue(bytes, utf8, 1, reinterpret_cast<char16_t *>(text.data()), units))
        return std::nullopt;
    text.truncate(units);
    return text;
}

// The parts one after another, with one space between them when spaced, after prefix: in the
// store's blocks when there is one, else in a string of its own. Null when there is nothing.
QString Joined(const QStringView *parts, qsizetype count, bool spaced, TableStore *store,
               QStringView prefix = {})
{
    qsizetype units = prefix.size();
    int present = 0;
    for (qsizetype i = 0; i < count; ++i) {
        units += parts[i].size();
        present += !parts[i].isEmpty();
    }
    if (spaced && present > 1)
        units += present - 1;
    if (units == 0)
        return QString();
    QString heap;
    char16_t *const start =
        store ? store->text.reserve(units)
              : reinterpret_cast<char16_t *>((heap = QString(units, Qt::Uninitialized)).data());
    char16_t *const first = std::copy(prefix.utf16(), prefix.utf16() + prefix.size(), start);
    char16_t *out = first;
    for (qsizetype i = 0; i < count; ++i) {
        if (parts[i].isEmpty())
            continue;
        if (spaced && out != first)
            *out++ = u' ';
        out = std::copy(parts[i].utf16(), parts[i].utf16() + parts[i].size(), out);
    }
    return store ? store->text.take(units) : heap;
}

QString Text(QStringView view, TableStore *store)
{
    return Joined(&view, 1, false, store);
}

// A part of a name as the cell holds it, without the spaces around.
QStringView Trimmed(QStringView cell)
{
    // No character past the ideographic space is a space: kana and kanji, nearly every
    // character of a name, need not be looked up.
    const auto space = [](QChar c) { return c.unicode() <= u'\u3000' && c.isSpace(); };
    return space(cell.front()) || space(cell.back()) ? cell.trimmed() : cell;
}

const std::shared_ptr<const TableFields> &NoTableFields()
{
    static const std::shared_ptr<const TableFields> none = std::make_shared<const TableFields>();
    return none;
}

} // namespace

bool HasNameColumn(const std::vector<ColumnRole> &roles)
{
    return std::any_of(roles.begin(), roles.end(), [](ColumnRole r) {
        return r.field == ColumnField::Name || r.field == ColumnField::FamilyName ||
               r.field == ColumnField::GivenName;
    });
}

bool HasAddressColumn(const std::vector<ColumnRole> &roles)
{
    return std::any_of(roles.begin(), roles.end(),
                       [](ColumnRole r) { return AddressRank(r.field) >= 0; });
}

std::vector<ColumnRole> RolesOfChoice(const QStringList &cells,
                                      const std::vector<ColumnField> &choice)
{
    std::vector<ColumnRole> roles(std::size_t(cells.size()));
    for (qsizetype i = 0; i < cells.size() && std::size_t(i) < choice.size(); ++i) {
        const ColumnRole named = RoleOfColumn(cells[i]);
        roles[std::size_t(i)] = ChoiceFieldOf(named) == choice[std::size_t(i)]
                                    ? named
                                    : ColumnRole{choice[std::size_t(i)]};
    }
    return roles;
}

bool IsRefusal(TableProblemKind kind)
{
    switch (kind) {
    case TableProblemKind::HeaderOnly:
    case TableProblemKind::DuplicateColumn:
    case TableProblemKind::NeedsColumns:
        return true;
    case TableProblemKind::ShortRow:
    case TableProblemKind::LongRow:
    case TableProblemKind::TooManyJointNames:
        break;
    }
    return false;
}

void FirstRowScan::feed(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (done_)
            return;
        if (markBytes_ < Bom.size()) {
            // The byte-order mark is no part of the row; bytes that only began like it are.
            if (c == Bom[markBytes_]) {
                if (++markBytes_ == Bom.size())
                    mark_ = true;
                continue;
            }
            const QByteArrayView begun = Bom.first(markBytes_);
            markBytes_ = Bom.size();
            for (const char b : begun)
                take(b);
        }
        take(c);
    }
}

void FirstRowScan::take(char c)
{
    if (done_)
        return;
    if (!quoted_ && (c == '\r' || c == '\n')) {
        done_ = !row_.isEmpty(); // blank lines before the first row are passed over
        return;
    }
    if (c == '"')
        quoted_ = !quoted_;
    row_ += c;
    if (row_.size() > MaxHeaderBytes) {
        tooLong_ = true;
        done_ = true;
    }
}

std::optional<TableHeader> TableHeaderOf(QByteArrayView firstRow, bool utf8)
{
    if (firstRow.isEmpty())
        return std::nullopt;
    TableHeader header;
    int known = 0;
    for (const QByteArray &bytes : SplitRow(firstRow)) {
        const std::optional<QString> cell = Decoded(bytes, utf8);
        if (!cell)
            return std::nullopt;
        header.cells << *cell;
        header.roles.push_back(RoleOfColumn(*cell));
        if (header.roles.back().field != ColumnField::Unused)
            ++known;
    }
    for (char c : firstRow)
        header.lines += c == '\n' || c == '\r';
    if (known < 2)
        return std::nullopt;
    return header;
}

std::shared_ptr<const TableFields> TableStore::add(TableFields &&fields)
{
    // A block is never grown past the room made for it, so the entries never move.
    if (!block_ || block_->size() == block_->capacity()) {
        block_ = std::make_shared<std::vector<TableFields>>();
        block_->reserve(BlockEntries);
    }
    block_->push_back(std::move(fields));
    return std::shared_ptr<const TableFields>(block_, &block_->back());
}

AddressRecord TableRecordOf(const QStringList &cells, const std::vector<ColumnRole> &roles,
                            bool &jointOverflow)
{
    const QString text = cells.join(QString());
    std::vector<CellSpan> spans;
    qsizetype at = 0;
    for (const QString &cell : cells) {
        spans.push_back(CellSpan{at, cell.size()});
        at += cell.size();
    }
    return TableRecordOf(reinterpret_cast<const char16_t *>(text.utf16()), spans.data(),
                         spans.size(), roles, jointOverflow, nullptr);
}

namespace {

// The entry of a row; with label, also its text of List1 for entry number, of which the name of
// an entry without a mark is the tail (as in the seven-value book), so it is stored once.
AddressRecord RecordOf(const char16_t *text, const CellSpan *cells, std::size_t count,
                       const std::vector<ColumnRole> &roles, bool &jointOverflow, TableStore *store,
                       std::int32_t number, QString *label)
{
    // The cells are looked at where they stand; only what the entry keeps is copied, once.
    QStringView postal, company, department, title, name, family, given, middle, honorific;
    QVarLengthArray<std::pair<int, QStringView>, 8> address; // (rank, part)
    QVarLengthArray<QStringView, 4> building;
    struct JointCells
    {
        QStringView whole, family, given, honorific;
    };
    // Made as their columns come, not five on every row: clearing room for all of them cost
    // more than the rest of a row's fields.
    QVarLengthArray<JointCells, MaxJointNames> numbered;
    std::array<std::int8_t, MaxJointNames> numberedAt;
    numberedAt.fill(-1);
    const auto jointCells = [&](int k) -> JointCells & {
        if (numberedAt[std::size_t(k)] < 0) {
            numberedAt[std::size_t(k)] = std::int8_t(numbered.size());
            numbered.push_back(JointCells{});
        }
        return numbered[numberedAt[std::size_t(k)]];
    };
    std::vector<JointName> joints;
    bool marked = false;
    const auto first = [](QStringView &field, QStringView value) {
        if (field.isEmpty())
            field = value;
    };
    const std::size_t n = std::min(count, roles.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (cells[i].units == 0)
            continue;
        const QStringView cell(text + cells[i].at, cells[i].units);
        const ColumnRole role = roles[i];
        const int rank = AddressRank(role.field);
        if (rank >= 0) {
            address.push_back({rank, cell});
            continue;
        }
        switch (role.field) {
        case ColumnField::PostalCode:
            first(postal, cell);
            break;
        case ColumnField::Address2:
            building.push_back(cell);
            break;
        case ColumnField::Company:
            first(company, cell);
            break;
        case ColumnField::Department:
            first(department, cell);
            break;
        case ColumnField::Title:
            first(title, cell);
            break;
        case ColumnField::Name:
            first(name, cell);
            break;
        case ColumnField::FamilyName:
            first(family, Trimmed(cell));
            break;
        case ColumnField::GivenName:
            first(given, Trimmed(cell));
            break;
        case ColumnField::MiddleName:
            first(middle, Trimmed(cell));
            break;
        case ColumnField::Honorific:
            first(honorific, Trimmed(cell));
            break;
        case ColumnField::JointNames: {
            qsizetype start = 0;
            for (qsizetype j = 0; j <= cell.size(); ++j) {
                if (j < cell.size() && !IsJointSeparator(cell[j]))
                    continue;
                const QStringView one = cell.sliced(start, j - start).trimmed();
                if (!one.isEmpty())
                    joints.push_back(JointName{QString(), Text(one, store), QString()});
                start = j + 1;
            }
            break;
        }
        case ColumnField::Mark:
            marked = marked || IsDoNotPrintMark(cell);
            break;
        case ColumnField::JointWhole:
            first(jointCells(role.joint).whole, Trimmed(cell));
            break;
        case ColumnField::JointFamily:
            first(jointCells(role.joint).family, Trimmed(cell));
            break;
        case ColumnField::JointGiven:
            first(jointCells(role.joint).given, Trimmed(cell));
            break;
        case ColumnField::JointHonorific:
            first(jointCells(role.joint).honorific, Trimmed(cell));
            break;
        default:
            break;
        }
    }

    AddressRecord record;
    record.PostalCode = Text(postal, store);
    // The parts in the order an address is written; two columns of one part in the file's order.
    QVarLengthArray<QStringView, 8> parts;
    for (int rank = 0; rank < AddressRanks; ++rank)
        for (const auto &part : address)
            if (part.first == rank)
                parts.push_back(part.second);
    record.Address1 = Joined(parts.data(), parts.size(), false, store);
    record.Address2 = Joined(building.data(), building.size(), false, store);
    record.Company = Text(company, store);
    record.Department = Text(department, store);
    record.Title = Text(title, store);

    TableFields table;
    table.FamilyName = Text(family, store);
    const QStringView nameParts[] = {family, given, middle};
    const bool joinedName = name.isEmpty();
    const QStringView *nameOf = joinedName ? nameParts : &name;
    const qsizetype partCount = joinedName ? 3 : 1;
    if (label && !marked) {
        char16_t prefix[Module1::RecordNumberUnits];
        const qsizetype prefixUnits = Module1::WriteRecordNumber(number, prefix);
        *label = Joined(nameOf, partCount, joinedName, store, QStringView(prefix, prefixUnits));
        record.Name = TextArena::Tail(*label, prefixUnits);
    } else {
        record.Name = Joined(nameOf, partCount, joinedName, store);
    }
    // The given name (and a middle one) closes a name joined from its parts: it is the name's
    // tail, kept once.
    if (joinedName && (!given.isEmpty() || !middle.isEmpty())) {
        table.GivenName =
            family.isEmpty() ? record.Name : TextArena::Tail(record.Name, family.size() + 1);
    } else {
        const QStringView givenParts[] = {given, middle};
        table.GivenName = Joined(givenParts, 2, true, store);
    }
    table.Honorific = Text(honorific, store);
    for (const std::int8_t at : numberedAt) {
        if (at < 0)
            continue;
        const JointCells &joint = numbered[at];
        const QStringView jointGiven = joint.given.isEmpty() ? joint.whole : joint.given;
        if (!joint.family.isEmpty() || !jointGiven.isEmpty())
            joints.push_back(JointName{Text(joint.family, store), Text(jointGiven, store),
                                       Text(joint.honorific, store)});
    }
    jointOverflow = joints.size() > std::size_t(MaxJointNames);
    if (jointOverflow)
        joints.resize(MaxJointNames);
    table.JointNames = std::move(joints);
    table.DoNotPrint = marked;

    if (table.FamilyName.isEmpty() && table.GivenName.isEmpty() && table.Honorific.isEmpty() &&
        table.JointNames.empty() && !table.DoNotPrint)
        record.Table = NoTableFields();
    else if (store)
        record.Table = store->add(std::move(table));
    else
        record.Table = std::make_shared<const TableFields>(std::move(table));
    if (label && marked)
        *label = TableRecordLabel(number, record);
    return record;
}

} // namespace

AddressRecord TableRecordOf(const char16_t *text, const CellSpan *cells, std::size_t count,
                            const std::vector<ColumnRole> &roles, bool &jointOverflow,
                            TableStore *store)
{
    return RecordOf(text, cells, count, roles, jointOverflow, store, 0, nullptr);
}

QString TableRecordLabel(std::int32_t n, const AddressRecord &record)
{
    QString label = Module1::RecordLabel(n, record.Name);
    if (TableFieldsOf(record).DoNotPrint)
        label += u"（印刷しない）"_s;
    return label;
}

TableCsvStream::TableCsvStream(const TableHeader &header, const CsvPrescan &prescan,
                               std::size_t maxEntries)
    : header_(header), maxEntries_(maxEntries), utf8_(prescan.utf8()),
      sampleOnly_(!HasNameColumn(header.roles) || !HasAddressColumn(header.roles))
{
    const std::size_t columns = std::max<std::size_t>(std::size_t(header.cells.size()), 1);
    const std::size_t likely =
        std::min<std::size_t>(prescan.separators() / columns + 1, maxEntries + 1);
    if (!sampleOnly_) {
        read_.csv.records.reserve(likely);
        read_.csv.labels.reserve(qsizetype(likely));
    }
    spans_.reserve(std::size_t(header.cells.size()));
    // Two cells of one name: which of them holds the field cannot be told.
    for (qsizetype i = 0; i < header.cells.size(); ++i) {
        if (header.roles[std::size_t(i)].field == ColumnField::Unused)
            continue;
        const QString folded = FoldedColumnName(header.cells[i]);
        for (qsizetype j = i + 1; j < header.cells.size(); ++j) {
            if (FoldedColumnName(header.cells[j]) == folded) {
                TableProblem problem{TableProblemKind::DuplicateColumn, 1};
                problem.text = header.cells[i].trimmed();
                problem.firstColumn = int(i + 1);
                problem.secondColumn = int(j + 1);
                read_.problems.push_back(problem);
                stopped_ = true;
                return;
            }
        }
    }
}

bool TableCsvStream::feed(QByteArrayView bytes)
{
    if (stopped())
        return false;
    split_.feed(bytes);
    return !stopped();
}

void TableCsvStream::refuse(CsvProblemKind kind, qsizetype line, std::int64_t record)
{
    read_.csv = CsvRead();
    read_.csv.refused = true;
    read_.csv.problems.push_back(CsvProblem{kind, line, record});
    read_.problems.clear();
    read_.sample.clear();
}

void TableCsvStream::tell(TableProblemKind kind, qsizetype line)
{
    for (TableProblem &problem : read_.problems) {
        if (problem.kind == kind) {
            ++problem.count;
            return;
        }
    }
    read_.problems.push_back(TableProblem{kind, line, 1});
}

void TableCsvStream::value(QByteArrayView raw, qsizetype line, CsvValueEnd end)
{
    const std::size_t column = spans_.size();
    if (column == 0)
        rowLine_ = line;
    if (end == CsvValueEnd::FileEndInQuotes)
        read_.csv.problems.push_back(CsvProblem{CsvProblemKind::UnclosedQuote, line});
    const qsizetype at = rowUnits_;
    qsizetype units = 0;
    if (!raw.isEmpty()) {
        // The header and the rows the dialog shows are wanted whole; of the others only the
        // cells some field takes. The rest are checked, so that a bad byte anywhere still
        // refuses the file, and cost no decoding.
        const bool wanted =
            !headerPassed_ || read_.sample.size() < std::size_t(SampleRows) ||
            (column < header_.roles.size() && header_.roles[column].field != ColumnField::Unused);
        if (wanted) {
            // No character of either encoding is more UTF-16 units than it has bytes.
            if (rowText_.size() < std::size_t(at + raw.size()))
                rowText_.resize(std::max(2 * rowText_.size(), std::size_t(at + raw.size())));
            if (const std::optional<CsvProblem> problem =
                    DecodeCsvValue(raw, utf8_, line, rowText_.data() + at, units))
                return refuse(problem->kind, problem->line);
            rowUnits_ = at + units;
        } else if (const std::optional<CsvProblem> problem = CheckCsvValue(raw, utf8_, line)) {
            return refuse(problem->kind, problem->line);
        }
        // Bytes that decode without fault are never no text.
        rowHasText_ = true;
        textBeyondHeader_ = textBeyondHeader_ || column >= std::size_t(header_.cells.size());
    }
    // Written member by member: a pair built aside and copied in stalls on every cell.
    CellSpan &span = spans_.emplace_back();
    span.at = at;
    span.units = units;
    if (end != CsvValueEnd::Comma)
        endRow();
}

void TableCsvStream::endRow()
{
    if (read_.csv.refused)
        return;
    // The buffers keep their room from row to row.
    struct Clear
    {
        TableCsvStream &stream;
        ~Clear()
        {
            stream.rowUnits_ = 0;
            stream.spans_.clear();
            stream.rowHasText_ = false;
            stream.textBeyondHeader_ = false;
        }
    } clear{*this};
    if (!headerPassed_) {
        headerPassed_ = true;
        return;
    }
    // A row of nothing but commas is as empty as a blank line: spreadsheets write them.
    if (!rowHasText_)
        return;
    const char16_t *text = rowText_.data();
    if (read_.sample.size() < std::size_t(SampleRows)) {
        QStringList sample;
        for (const CellSpan &cell : spans_)
            sample << QStringView(text + cell.at, cell.units).toString();
        read_.sample.push_back(sample);
    }
    if (sampleOnly_) {
        if (read_.sample.size() >= std::size_t(SampleRows))
            stopped_ = true;
        return;
    }
    if (read_.csv.records.size() >= maxEntries_)
        return refuse(CsvProblemKind::TooManyEntries, rowLine_, std::int64_t(maxEntries_));
    const std::size_t columns = std::size_t(header_.cells.size());
    if (spans_.size() < columns) {
        tell(TableProblemKind::ShortRow, rowLine_);
    } else if (textBeyondHeader_) {
        tell(TableProblemKind::LongRow, rowLine_);
    }
    bool overflow = false;
    const std::int32_t n =
        std::int32_t(std::min<std::size_t>(read_.csv.records.size() + 1, INT32_MAX));
    QString label;
    read_.csv.records.push_back(
        RecordOf(text, spans_.data(), spans_.size(), header_.roles, overflow, &store_, n, &label));
    read_.csv.labels.push_back(std::move(label));
    if (overflow)
        tell(TableProblemKind::TooManyJointNames, rowLine_);
}

TableRead TableCsvStream::finish()
{
    split_.finish();
    read_.csv.utf8 = utf8_;
    if (read_.csv.refused)
        return std::move(read_);
    const bool duplicate =
        !read_.problems.empty() && read_.problems.front().kind == TableProblemKind::DuplicateColumn;
    if (duplicate) {
        read_.csv.records.clear();
        read_.csv.labels.clear();
        read_.csv.refused = true;
        return std::move(read_);
    }
    if (read_.sample.empty()) {
        read_.problems = {TableProblem{TableProblemKind::HeaderOnly, 1}};
        read_.csv.records.clear();
        read_.csv.labels.clear();
        read_.csv.problems.clear();
        read_.csv.refused = true;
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
        read_.csv.refused = true;
        return std::move(read_);
    }
    if (read_.csv.records.capacity() > read_.csv.records.size() + read_.csv.records.size() / 4)
        read_.csv.records.shrink_to_fit();
    return std::move(read_);
}

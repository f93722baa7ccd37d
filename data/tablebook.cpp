#include "data/tablebook.h"

#include "data/ansitable.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A header is a line of names: a first row longer than this is data, not a header.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;

constexpr QByteArrayView Bom("\xEF\xBB\xBF", 3);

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
    void value(const std::string &bytes, qsizetype, CsvValueEnd)
    {
        cells.append(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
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

// One space between the parts that are there.
QString JoinedName(std::initializer_list<const QString *> parts)
{
    QString joined;
    for (const QString *part : parts) {
        if (part->isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += u' ';
        joined += *part;
    }
    return joined;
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

AddressRecord TableRecordOf(const QStringList &cells, const std::vector<ColumnRole> &roles,
                            bool &jointOverflow)
{
    AddressRecord record;
    TableFields table;
    QString name, middle;
    QString addressParts[4];
    JointName numbered[MaxJointNames];
    QString jointWhole[MaxJointNames];
    std::vector<JointName> joints;
    const auto first = [](QString &field, const QString &value) {
        if (field.isEmpty())
            field = value;
    };
    const qsizetype n = std::min<qsizetype>(cells.size(), qsizetype(roles.size()));
    for (qsizetype i = 0; i < n; ++i) {
        const QString &cell = cells[i];
        if (cell.isEmpty())
            continue;
        const ColumnRole role = roles[std::size_t(i)];
        const int rank = AddressRank(role.field);
        if (rank >= 0) {
            addressParts[rank] += cell;
            continue;
        }
        switch (role.field) {
        case ColumnField::PostalCode:
            first(record.PostalCode, cell);
            break;
        case ColumnField::Address2:
            record.Address2 += cell;
            break;
        case ColumnField::Company:
            first(record.Company, cell);
            break;
        case ColumnField::Department:
            first(record.Department, cell);
            break;
        case ColumnField::Title:
            first(record.Title, cell);
            break;
        case ColumnField::Name:
            first(name, cell);
            break;
        case ColumnField::FamilyName:
            first(table.FamilyName, cell.trimmed());
            break;
        case ColumnField::GivenName:
            first(table.GivenName, cell.trimmed());
            break;
        case ColumnField::MiddleName:
            first(middle, cell.trimmed());
            break;
        case ColumnField::Honorific:
            first(table.Honorific, cell.trimmed());
            break;
        case ColumnField::JointNames: {
            qsizetype start = 0;
            for (qsizetype j = 0; j <= cell.size(); ++j) {
                if (j < cell.size() && !IsJointSeparator(cell[j]))
                    continue;
                const QString one = cell.mid(start, j - start).trimmed();
                if (!one.isEmpty())
                    joints.push_back(JointName{QString(), one, QString()});
                start = j + 1;
            }
            break;
        }
        case ColumnField::Mark:
            table.DoNotPrint = table.DoNotPrint || IsDoNotPrintMark(cell);
            break;
        case ColumnField::JointWhole:
            first(jointWhole[role.joint], cell.trimmed());
            break;
        case ColumnField::JointFamily:
            first(numbered[role.joint].Family, cell.trimmed());
            break;
        case ColumnField::JointGiven:
            first(numbered[role.joint].Given, cell.trimmed());
            break;
        case ColumnField::JointHonorific:
            first(numbered[role.joint].Honorific, cell.trimmed());
            break;
        default:
            break;
        }
    }
    for (const QString &part : addressParts)
        record.Address1 += part;
    if (!middle.isEmpty())
        table.GivenName = JoinedName({&table.GivenName, &middle});
    record.Name = name.isEmpty() ? JoinedName({&table.FamilyName, &table.GivenName}) : name;
    for (int k = 0; k < MaxJointNames; ++k) {
        JointName &joint = numbered[k];
        if (joint.Given.isEmpty())
            joint.Given = jointWhole[k];
        if (!joint.Family.isEmpty() || !joint.Given.isEmpty())
            joints.push_back(std::move(joint));
    }
    jointOverflow = joints.size() > std::size_t(MaxJointNames);
    if (jointOverflow)
        joints.resize(MaxJointNames);
    table.JointNames = std::move(joints);

    if (table.FamilyName.isEmpty() && table.GivenName.isEmpty() && table.Honorific.isEmpty() &&
        table.JointNames.empty() && !table.DoNotPrint)
        record.Table = NoTableFields();
    else
        record.Table = std::make_shared<const TableFields>(std::move(table));
    return record;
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
    cells_.reserve(header.cells.size());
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

void TableCsvStream::value(const std::string &bytes, qsizetype line, CsvValueEnd end)
{
    if (cells_.isEmpty())
        rowLine_ = line;
    if (end == CsvValueEnd::FileEndInQuotes)
        read_.csv.problems.push_back(CsvProblem{CsvProblemKind::UnclosedQuote, line});
    const QByteArrayView raw(bytes.data(), qsizetype(bytes.size()));
    char16_t *out = text_.reserve(raw.size());
    qsizetype units = 0;
    if (const std::optional<CsvProblem> problem = DecodeCsvValue(raw, utf8_, line, out, units))
        return refuse(problem->kind, problem->line);
    cells_.push_back(text_.take(units));
    if (end != CsvValueEnd::Comma)
        endRow();
}

void TableCsvStream::endRow()
{
    if (read_.csv.refused)
        return;
    QStringList cells = std::move(cells_);
    cells_ = QStringList();
    cells_.reserve(header_.cells.size());
    if (!headerPassed_) {
        headerPassed_ = true;
        return;
    }
    // A row of nothing but commas is as empty as a blank line: spreadsheets write them.
    if (std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.isEmpty(); }))
        return;
    if (read_.sample.size() < std::size_t(SampleRows))
        read_.sample.push_back(cells);
    if (sampleOnly_) {
        if (read_.sample.size() >= std::size_t(SampleRows))
            stopped_ = true;
        return;
    }
    if (read_.csv.records.size() >= maxEntries_)
        return refuse(CsvProblemKind::TooManyEntries, rowLine_, std::int64_t(maxEntries_));
    if (cells.size() < header_.cells.size()) {
        tell(TableProblemKind::ShortRow, rowLine_);
    } else if (cells.size() > header_.cells.size()) {
        const bool more = std::any_of(cells.cbegin() + header_.cells.size(), cells.cend(),
                                      [](const QString &c) { return !c.isEmpty(); });
        if (more)
            tell(TableProblemKind::LongRow, rowLine_);
    }
    bool overflow = false;
    read_.csv.records.push_back(TableRecordOf(cells, header_.roles, overflow));
    if (overflow)
        tell(TableProblemKind::TooManyJointNames, rowLine_);
    const std::size_t n = read_.csv.records.size();
    read_.csv.labels.push_back(TableRecordLabel(std::int32_t(std::min<std::size_t>(n, INT32_MAX)),
                                                read_.csv.records.back()));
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

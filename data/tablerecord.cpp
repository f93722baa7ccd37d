#include "data/tablerecord.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsJointSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'、':
    case u'・':
    case u'，':
    case u',':
    case u'/':
    case u'／':
    case u';':
    case u'；':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

// The honorifics a name may be written with at its end.
constexpr std::u16string_view NameHonorifics[] = {u"様",   u"殿",     u"先生",
                                                  u"くん", u"ちゃん", u"さん"};

// A name and the honorific written at its end, apart; honorific empty when it has none. A name
// that is nothing but an honorific keeps it as its name.
void SplitHonorific(QStringView &name, QStringView &honorific)
{
    honorific = {};
    // Nearly every name ends in none: one look at its last character tells.
    if (name.isEmpty())
        return;
    const char16_t last = name.back().unicode();
    if (last != u'様' && last != u'殿' && last != u'生' && last != u'ん')
        return;
    for (const std::u16string_view word : NameHonorifics) {
        const auto size = qsizetype(word.size());
        if (name.size() > size && name.endsWith(QStringView(word.data(), size))) {
            honorific = name.last(size);
            name = TrimmedCell(name.chopped(size));
            return;
        }
    }
}

const std::shared_ptr<const TableFields> &NoTableFields()
{
    static const std::shared_ptr<const TableFields> none = std::make_shared<const TableFields>();
    return none;
}

} // namespace

TableFields &TableStore::next()
{
    // A block is never grown past the room made for it, so the entries never move.
    if (!block_ || block_->size() == block_->capacity()) {
        block_ = std::make_shared<std::vector<TableFields>>();
        block_->reserve(nextBlockEntries_);
        nextBlockEntries_ = std::min(nextBlockEntries_ * 2, LargestBlockEntries);
    }
    return block_->emplace_back();
}

std::shared_ptr<const TableFields> TableStore::last() const
{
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

// The cells of a row as a plan looks at them: a column the row does not reach is empty.
class RowCells
{
public:
    // units: how many the cells hold in all.
    RowCells(const char16_t *text, const CellSpan *cells, std::size_t count, qsizetype units)
        : text_(text), cells_(cells), count_(count), units_(units)
    {}
    qsizetype units() const { return units_; }
    Q_ALWAYS_INLINE QStringView operator[](std::uint32_t column) const
    {
        if (column >= count_)
            return {};
        return QStringView(text_ + cells_[column].at, cells_[column].units);
    }
    // The first of the columns that holds something.
    Q_ALWAYS_INLINE QStringView first(const TablePlan::Columns &columns) const
    {
        for (const std::uint32_t column : columns)
            if (const QStringView cell = (*this)[column]; !cell.isEmpty())
                return cell;
        return {};
    }
    // The same for a part of a name, without the spaces around.
    Q_ALWAYS_INLINE QStringView firstTrimmed(const TablePlan::Columns &columns) const
    {
        for (const std::uint32_t column : columns)
            if (const QStringView cell = (*this)[column]; !cell.isEmpty())
                if (const QStringView part = TrimmedCell(cell); !part.isEmpty())
                    return part;
        return {};
    }

private:
    const char16_t *text_;
    const CellSpan *cells_;
    std::size_t count_;
    qsizetype units_;
};

// The texts of one entry, written one after another in one room of the store as they come and
// made into slices at once: one count of references changed for the whole entry, not one for
// each text.
class EntryTexts
{
public:
    // room: at least all the entry's texts take, a NUL after each included.
    EntryTexts(TextArena &arena, qsizetype room) : arena_(arena), start_(arena.reserve(room)) {}
    // The texts added are set in their places.
    void finish() { arena_.take(parts_.data(), std::size_t(parts_.size()), at_); }

    // A text joined of parts, one space between them when spaced, after prefix.
    Q_ALWAYS_INLINE void add(QString &target, const QStringView *parts, qsizetype count,
                             bool spaced = false, QStringView prefix = {})
    {
        char16_t *const begin = start_ + at_;
        char16_t *out = Copy(prefix, begin);
        char16_t *const first = out;
        for (qsizetype i = 0; i < count; ++i) {
            if (parts[i].isEmpty())
                continue;
            if (spaced && out != first)
                *out++ = u' ';
            out = Copy(parts[i], out);
        }
        push(target, out - begin);
    }
    Q_ALWAYS_INLINE void add(QString &target, QStringView text)
    {
        push(target, Copy(text, start_ + at_) - (start_ + at_));
    }
    // The end of the text added last, from its unit at from: it shares that text and its NUL.
    Q_ALWAYS_INLINE void addTail(QString &target, qsizetype from)
    {
        const TextArena::Part &last = parts_.back();
        parts_.push_back(
            TextArena::Part{&target, last.at + from, std::max<qsizetype>(last.units - from, 0)});
    }

private:
    // Most texts are a few units long: copied here, not handed to the library's copy.
    Q_ALWAYS_INLINE static char16_t *Copy(QStringView text, char16_t *out)
    {
        const char16_t *in = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = in[i];
        return out + text.size();
    }
    Q_ALWAYS_INLINE void push(QString &target, qsizetype units)
    {
        parts_.push_back(TextArena::Part{&target, at_, units});
        if (units > 0)
            at_ += units + 1;
    }

    TextArena &arena_;
    char16_t *const start_;
    qsizetype at_ = 0;
    QVarLengthArray<TextArena::Part, 24> parts_;
};

// Which of the plan's addresses a row's entry is sent to, and whether it is sent home.
struct Destination
{
    const TablePlan::Address *address;
    bool home;
};

bool HasAddress(const TablePlan::Address &address, const RowCells &row)
{
    for (const TablePlan::Columns *columns :
         {&address.postal, &address.parts, &address.building, &address.whole})
        if (!row.first(*columns).isEmpty())
            return true;
    return false;
}

AddressSection KindOf(const TablePlan::Address &address, const RowCells &row)
{
    if (address.section < AddressSection::Numbered)
        return address.section;
    return AddressKindOf(row.firstTrimmed(address.type));
}

// The address its 宛先 names; with none named, the home one if it has one, else any the row
// fills other than the company's, else the company's.
Destination SentTo(const TablePlan &plan, const RowCells &row)
{
    const TablePlan::Address *only = &plan.addresses.front();
    if (!plan.choosesAddress)
        return {only, false};
    const std::optional<AddressSection> named = ::DestinationOf(row.firstTrimmed(plan.destination));
    if (named) {
        for (const TablePlan::Address &address : plan.addresses)
            if (KindOf(address, row) == *named && HasAddress(address, row))
                return {&address, *named == AddressSection::Home};
        for (const TablePlan::Address &address : plan.addresses)
            if (KindOf(address, row) == *named)
                return {&address, *named == AddressSection::Home};
        // A book of one address whose 宛名区分 says 自宅 or 会社: the address is that one.
        return {only, *named == AddressSection::Home};
    }
    if (plan.addresses.size() == 1)
        return {only, false};
    for (const AddressSection kind :
         {AddressSection::Home, AddressSection::Other, AddressSection::Company})
        for (const TablePlan::Address &address : plan.addresses)
            if (KindOf(address, row) == kind && HasAddress(address, row))
                return {&address, kind == AddressSection::Home};
    return {only, KindOf(*only, row) == AddressSection::Home};
}

// A postal code written at the start of the address (〒 and its digits): taken off, and given
// as the code.
QStringView TakePostalCode(QStringView &address)
{
    // Nearly every part begins with neither the mark nor a space.
    if (address.isEmpty() ||
        (address.front() != u'〒' && address.front() != u' ' && address.front() != u'\u3000'))
        return {};
    QStringView rest = address.trimmed();
    if (!rest.startsWith(u'〒'))
        return {};
    rest = rest.sliced(1).trimmed();
    qsizetype end = 0;
    while (end < rest.size() &&
           (rest[end].isDigit() || rest[end] == u'-' || rest[end] == u'－' || rest[end] == u'ー'))
        ++end;
    if (end == 0)
        return {};
    const QStringView code = rest.first(end);
    address = rest.sliced(end).trimmed();
    return code;
}

using JointParts = QVarLengthArray<std::array<QStringView, 3>, MaxJointNames>;

// The joint names' parts of a row (family, given and honorific), and the units of the cells of
// honorifics they share.
void AddJointParts(const TablePlan &plan, const RowCells &row, const Destination &destination,
                   JointParts &jointParts, qsizetype &honorificUnits)
{
    const TablePlan::Address &sent = *destination.address;
    QVarLengthArray<QStringView, MaxJointNames> cellHonorifics;
    for (const std::uint32_t column : plan.jointCellHonorifics) {
        const QStringView cell = row[column];
        honorificUnits += cell.size();
        qsizetype start = 0;
        for (qsizetype j = 0; j <= cell.size(); ++j) {
            if (j < cell.size() && !IsJointSeparator(cell[j]))
                continue;
            if (const QStringView one = cell.sliced(start, j - start).trimmed(); !one.isEmpty())
                cellHonorifics.push_back(one);
            start = j + 1;
        }
    }
    for (const std::uint32_t column : plan.jointCells) {
        const QStringView cell = row[column];
        qsizetype start = 0;
        for (qsizetype j = 0; j <= cell.size(); ++j) {
            if (j < cell.size() && !IsJointSeparator(cell[j]))
                continue;
            QStringView one = cell.sliced(start, j - start).trimmed();
            start = j + 1;
            if (one.isEmpty())
                continue;
            QStringView own;
            SplitHonorific(one, own);
            // One honorific for the cell's names is each one's; several go in their order.
            const qsizetype k = jointParts.size();
            if (own.isEmpty() && !cellHonorifics.isEmpty())
                own = cellHonorifics.size() == 1
                          ? cellHonorifics.front()
                          : (k < cellHonorifics.size() ? cellHonorifics[k] : QStringView());
            jointParts.push_back({QStringView(), one, own});
        }
    }
    // An entry sent to the company takes the joint names of the company's section, if it has
    // any.
    const std::vector<TablePlan::Joint> *joints = &plan.joints;
    if (!destination.home && sent.section == AddressSection::Company) {
        for (const TablePlan::Joint &joint : plan.companyJoints)
            if (!row.firstTrimmed(joint.family).isEmpty() ||
                !row.firstTrimmed(joint.given).isEmpty() ||
                !row.firstTrimmed(joint.whole).isEmpty())
                joints = &plan.companyJoints;
    }
    for (const TablePlan::Joint &joint : *joints) {
        const QStringView jointFamily = row.firstTrimmed(joint.family);
        QStringView jointGiven = row.firstTrimmed(joint.given);
        if (jointGiven.isEmpty())
            jointGiven = row.firstTrimmed(joint.whole);
        if (jointFamily.isEmpty() && jointGiven.isEmpty())
            continue;
        QStringView jointHonorific = row.firstTrimmed(joint.honorific);
        if (jointHonorific.isEmpty())
            SplitHonorific(jointGiven, jointHonorific);
        jointParts.push_back({jointFamily, jointGiven, jointHonorific});
    }
}

// The entry of a row, made in record; with label, also its text of List1 for entry number, of
// which the name of an entry without a mark is the tail (as in the seven-value book), so it is
// stored once.
void RecordOf(const TablePlan &plan, const RowCells &row, TableStore &store, std::int32_t number,
              QString *label, AddressRecord &record, TableRecordNotes &notes)
{
    const Destination destination = SentTo(plan, row);
    const TablePlan::Address &sent = *destination.address;

    // The joint names' parts: family, given and honorific.
    JointParts jointParts;
    qsizetype honorificUnits = 0;
    if (!plan.jointCells.empty() || !plan.joints.empty() || !plan.companyJoints.empty())
        AddJointParts(plan, row, destination, jointParts, honorificUnits);
    notes.jointOverflow = jointParts.size() > MaxJointNames;
    if (notes.jointOverflow)
        jointParts.resize(MaxJointNames);

    // The cells are looked at where they stand; only what the entry keeps is copied, once. No
    // cell is copied more than twice (the family name: in the name and on its own), but for the
    // honorifics of a cell of joint names, once for each name.
    EntryTexts texts(store.text, 2 * row.units() + MaxJointNames * honorificUnits + 64 +
                                     6 * qsizetype(plan.history.size()));

    // The address: its parts in the order an address is written (two columns of one part in the
    // file's order), or when they are empty the address written whole, its lines one after
    // another.
    QVarLengthArray<QStringView, 8> address;
    for (const std::uint32_t column : sent.parts)
        if (const QStringView part = row[column]; !part.isEmpty())
            address.push_back(part);
    QVarLengthArray<QStringView, 4> building;
    for (const std::uint32_t column : sent.building)
        building.push_back(row[column]);
    const bool parts =
        !address.isEmpty() || std::any_of(building.begin(), building.end(),
                                          [](QStringView part) { return !part.isEmpty(); });
    QVarLengthArray<char16_t, 128> whole;
    if (!parts) {
        const QStringView cell = row.first(sent.whole).trimmed();
        for (const QChar c : cell) {
            if (c == u'\r' || c == u'\n') {
                if (!whole.isEmpty() && whole.back() != u' ')
                    whole.push_back(u' ');
                continue;
            }
            whole.push_back(c.unicode());
        }
        if (!whole.isEmpty())
            address.push_back(QStringView(whole.data(), whole.size()));
    }
    // A postal code typed at the start of a part (Street: 〒150-0001 神宮前1-1) is no part of
    // the address.
    QStringView written;
    for (QStringView &part : address) {
        // Nearly every part begins with neither the mark nor a space.
        const char16_t first = part.isEmpty() ? u'\0' : part.front().unicode();
        if (written.isEmpty() && (first == u'〒' || first == u' ' || first == u'\u3000'))
            written = TakePostalCode(part);
    }

    QStringView postalCell = row.first(sent.postal);
    if (postalCell.isEmpty())
        postalCell = written;
    QVarLengthArray<char16_t, 16> postal(postalCell.size());
    const qsizetype postalUnits = CleanPostalCode(postalCell, postal.data(), notes.postal);
    texts.add(record.PostalCode, QStringView(postal.data(), postalUnits));
    texts.add(record.Address1, address.data(), address.size());
    texts.add(record.Address2, building.data(), building.size());
    const auto empty = [](QStringView part) { return part.isEmpty(); };
    notes.noAddress = std::all_of(address.begin(), address.end(), empty) &&
                      std::all_of(building.begin(), building.end(), empty);
    if (!destination.home) {
        texts.add(record.Company, row.first(plan.company));
        QVarLengthArray<QStringView, 2> department;
        for (const std::uint32_t column : plan.department)
            if (const QStringView cell = row[column]; !cell.isEmpty())
                if (const QStringView part = TrimmedCell(cell); !part.isEmpty())
                    department.push_back(part);
        texts.add(record.Department, department.data(), department.size(), true);
        texts.add(record.Title, row.first(plan.title));
    }

    QStringView name = row.first(plan.name);
    QStringView family = row.firstTrimmed(plan.family);
    QStringView given = row.firstTrimmed(plan.given);
    const QStringView middle = row.firstTrimmed(plan.middle);
    QStringView honorific = row.firstTrimmed(plan.honorific);
    const QStringView country = row.firstTrimmed(plan.country);
    const QStringView writing = row.firstTrimmed(plan.writing);
    // The 送受履歴 cells, each column of one year's after its year: SentHistoryOf reads them.
    QVarLengthArray<QStringView, 4> history;
    for (std::size_t k = 0; k < plan.history.size(); ++k)
        if (const QStringView cell = row[plan.history[k]]; !cell.isEmpty())
            if (const QStringView part = TrimmedCell(cell); !part.isEmpty()) {
                if (!plan.historyYears[k].isEmpty())
                    history.push_back(plan.historyYears[k]);
                history.push_back(part);
            }
    // An honorific written at the end of the name is the entry's, never a second one.
    if (honorific.isEmpty()) {
        if (!name.isEmpty()) {
            name = TrimmedCell(name);
            SplitHonorific(name, honorific);
        } else if (!given.isEmpty()) {
            SplitHonorific(given, honorific);
        } else {
            SplitHonorific(family, honorific);
        }
    }
    bool marked = false;
    for (const std::uint32_t column : plan.marks)
        marked = marked || (!row[column].isEmpty() && IsDoNotPrintMark(row[column]));
    for (const std::uint32_t column : plan.mourning)
        marked = marked || (!row[column].isEmpty() && IsMourningMark(row[column]));
    for (const std::uint32_t column : plan.remarks)
        marked = marked || (!row[column].isEmpty() && IsMourningRemark(row[column]));

    const QStringView nameParts[] = {family, given, middle};
    const bool joinedName = name.isEmpty();
    const QStringView *nameOf = joinedName ? nameParts : &name;
    const qsizetype partCount = joinedName ? 3 : 1;
    char16_t prefix[Module1::RecordNumberUnits];
    if (label && !marked) {
        const qsizetype prefixUnits = Module1::WriteRecordNumber(number, prefix);
        texts.add(*label, nameOf, partCount, joinedName, QStringView(prefix, prefixUnits));
        texts.addTail(record.Name, prefixUnits);
    } else {
        texts.add(record.Name, nameOf, partCount, joinedName);
    }
    notes.noName = std::all_of(nameOf, nameOf + partCount, empty);

    if (family.isEmpty() && given.isEmpty() && middle.isEmpty() && honorific.isEmpty() &&
        jointParts.empty() && !marked && country.isEmpty() && writing.isEmpty() &&
        history.isEmpty()) {
        // Most entries of a book written by hand have no table field: they share one.
        record.Table = NoTableFields();
    } else {
        TableFields &table = store.next();
        // The given name (and a middle one) closes a name joined from its parts: it is the
        // name's tail, kept once.
        const QStringView givenParts[] = {given, middle};
        if (joinedName && (!given.isEmpty() || !middle.isEmpty()))
            texts.addTail(table.GivenName, family.isEmpty() ? 0 : family.size() + 1);
        else
            texts.add(table.GivenName, givenParts, 2, true);
        texts.add(table.FamilyName, family);
        texts.add(table.Honorific, honorific);
        table.JointNames.resize(std::size_t(jointParts.size()));
        for (qsizetype k = 0; k < jointParts.size(); ++k) {
            JointName &joint = table.JointNames[std::size_t(k)];
            texts.add(joint.Family, jointParts[k][0]);
            texts.add(joint.Given, jointParts[k][1]);
            texts.add(joint.Honorific, jointParts[k][2]);
        }
        table.DoNotPrint = marked;
        texts.add(table.Country, country);
        texts.add(table.Writing, writing);
        texts.add(table.SentHistory, history.data(), history.size(), true);
        record.Table = store.last();
    }
    texts.finish();
    if (label && marked)
        *label = TableRecordLabel(number, record);
}

} // namespace

void TableRecordInto(const TablePlan &plan, const char16_t *text, const CellSpan *cells,
                     std::size_t count, qsizetype units, TableStore &store, std::int32_t number,
                     QString *label, AddressRecord &record, TableRecordNotes &notes)
{
    notes = TableRecordNotes();
    RecordOf(plan, RowCells(text, cells, count, units), store, number, label, record, notes);
}

AddressRecord TableRecordOf(const char16_t *text, const CellSpan *cells, std::size_t count,
                            const std::vector<ColumnRole> &roles, bool &jointOverflow,
                            TableStore *store)
{
    AddressRecord record;
    TableStore own;
    qsizetype units = 0;
    for (std::size_t i = 0; i < count; ++i)
        units += cells[i].units;
    TableRecordNotes notes;
    RecordOf(TablePlan(roles), RowCells(text, cells, count, units), store ? *store : own, 0,
             nullptr, record, notes);
    jointOverflow = notes.jointOverflow;
    return record;
}

QString TableRecordLabel(std::int32_t n, const AddressRecord &record)
{
    QString label = Module1::RecordLabel(n, record.Name);
    if (TableFieldsOf(record).DoNotPrint)
        label += u"（印刷しない）"_s;
    return label;
}

qsizetype CleanPostalCode(QStringView cell, char16_t *out, PostalDoubt &doubt)
{
    doubt = PostalDoubt::None;
    // Most codes are written as they should be: digits and a hyphen.
    qsizetype plainDigits = 0;
    bool plain = true;
    for (const QChar c : cell) {
        const bool digit = c >= u'0' && c <= u'9';
        plainDigits += digit;
        plain = plain && (digit || c == u'-');
    }
    if (plain) {
        std::copy(cell.utf16(), cell.utf16() + cell.size(), out);
        if (plainDigits == 6)
            doubt = PostalDoubt::SixDigits;
        return cell.size();
    }
    QStringView code = cell.trimmed();
    // ="0600806": the way a spreadsheet is told to keep the leading 0.
    if (code.startsWith(u'=') || code.startsWith(u'＝'))
        code = code.sliced(1).trimmed();
    qsizetype units = 0;
    qsizetype digits = 0;
    bool other = false;
    for (const QChar c : code) {
        switch (c.unicode()) {
        case u'〒':
        case u'\'':
        case u'’':
        case u'"':
        case u'＂':
        case u'=':
        case u'＝':
        case u' ':
        case u'\u3000':
        case u'\t':
            continue;
        default:
            break;
        }
        if ((c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９'))
            ++digits;
        else if (c != u'-' && c != u'－' && c != u'ー' && c != u'‐')
            other = true;
        out[units++] = c.unicode();
    }
    const QStringView kept(out, units);
    // A number a spreadsheet shows in exponent form (9.80E+06) has lost its digits: none are
    // kept.
    if (other && digits > 0 && (kept.contains(u'E') || kept.contains(u'e')) &&
        (kept.contains(u'+') || kept.contains(u'.'))) {
        bool number = true;
        for (const QChar c : kept)
            number = number &&
                     (c.isDigit() || c == u'.' || c == u'E' || c == u'e' || c == u'+' || c == u'-');
        if (number) {
            doubt = PostalDoubt::Exponent;
            return 0;
        }
    }
    // Six digits: a number column lost the leading 0, or one digit is missing.
    if (!other && digits == 6)
        doubt = PostalDoubt::SixDigits;
    return units;
}

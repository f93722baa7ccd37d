#include "data/tableheader.h"

#include "data/csvreader.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A header is a line of names: a first row longer than this is data, not a header.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;

constexpr QByteArrayView Bom("\xEF\xBB\xBF", 3);
struct HeaderCells
{
    static constexpr bool TakesLines = false;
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

} // namespace

bool HasNameColumn(const std::vector<ColumnRole> &roles)
{
    return std::any_of(roles.begin(), roles.end(), [](ColumnRole r) {
        return r.field == ColumnField::Name || r.field == ColumnField::FamilyName ||
               r.field == ColumnField::GivenName;
    });
}

BookColumns ColumnsOfBook(const std::optional<TableHeader> &header)
{
    if (!header)
        return {};
    const bool honorific =
        std::any_of(header->roles.begin(), header->roles.end(),
                    [](ColumnRole r) { return r.field == ColumnField::Honorific; });
    return {true, honorific};
}

bool HasAddressColumn(const std::vector<ColumnRole> &roles)
{
    return std::any_of(roles.begin(), roles.end(), [](ColumnRole r) {
        return AddressPartRank(r.field) >= 0 || r.field == ColumnField::AddressWhole;
    });
}

std::vector<ColumnRole> RolesOfChoice(const QStringList &cells,
                                      const std::vector<ColumnField> &choice)
{
    std::vector<ColumnRole> roles(std::size_t(cells.size()));
    for (qsizetype i = 0; i < cells.size() && std::size_t(i) < choice.size(); ++i) {
        const ColumnRole named = RoleOfColumn(cells[i]);
        const ColumnField chosen = choice[std::size_t(i)];
        // A part of the address chosen as 住所１ is still that part.
        const bool finer = ChoiceFieldOf(named) == chosen ||
                           (chosen == ColumnField::Address1 && AddressPartRank(named.field) >= 0);
        roles[std::size_t(i)] = finer ? named : ColumnRole{chosen};
    }
    return roles;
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
        // Blank lines between rows are passed over.
        if (!row_.isEmpty()) {
            rows_.push_back(row_);
            row_.clear();
            done_ = rows_.size() >= HeaderSearchRows;
        }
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

QList<QByteArray> FirstRowScan::rows() const
{
    QList<QByteArray> rows = rows_;
    // The row the file ends in.
    if (!tooLong_ && !row_.isEmpty() && rows.size() < HeaderSearchRows)
        rows.push_back(row_);
    return rows;
}

namespace {

struct RowLook
{
    TableHeader header;
    int known = 0;
    int filled = 0;
    bool digits = false;
};

RowLook LookAtCells(const QStringList &cells)
{
    RowLook look;
    look.header.cells = cells;
    for (const QString &cell : cells) {
        look.header.roles.push_back(RoleOfColumn(cell));
        look.known += look.header.roles.back().field != ColumnField::Unused;
        look.filled += !cell.trimmed().isEmpty();
        look.digits = look.digits ||
                      std::any_of(cell.begin(), cell.end(), [](QChar c) { return c.isDigit(); });
    }
    return look;
}

std::optional<RowLook> LookAt(QByteArrayView row, bool utf8)
{
    QStringList cells;
    for (const QByteArray &bytes : SplitRow(row)) {
        const std::optional<QString> cell = Decoded(bytes, utf8);
        if (!cell)
            return std::nullopt;
        cells << *cell;
    }
    RowLook look = LookAtCells(cells);
    for (char c : row)
        look.header.lines += c == '\n' || c == '\r';
    return look;
}

// The longest cell a column title is taken to be; an entry's address is most often longer.
constexpr qsizetype MaxTitleLength = 16;

// Whether an address is written in the text: it starts with a prefecture (北海道, 東京都, 京都府,
// 大阪府, or a name of two or three characters and 県).
bool StartsWithPrefecture(const QString &text)
{
    static const QRegularExpression prefecture(
        QStringLiteral(u"^(北海道|東京都|京都府|大阪府|[^\\s,]{2,3}県)"));
    return prefecture.match(text.trimmed()).hasMatch();
}

// Whether a first row of seven cells (no digit, no known name) is the titles of seven columns
// rather than an entry of seven values: every cell filled and short, as titles are, while an
// entry leaves a value empty or writes an address at length; no numeral written in kanji (一丁目,
// 三郎) and no prefecture starting the second cell, where an entry's address stands; and the
// rows below, when there are any, of another kind: one of them holds a digit (a postal code, a
// house number), which the first row, with a postal code in its first value, would hold too if
// it were an entry.
template <typename Look> bool SevenTitles(const RowLook &first, qsizetype rows, Look look)
{
    if (first.filled != 7 || StartsWithPrefecture(first.header.cells[1]))
        return false;
    for (const QString &cell : first.header.cells)
        if (cell.trimmed().size() > MaxTitleLength ||
            std::any_of(cell.begin(), cell.end(),
                        [](QChar c) { return QStringView(u"〇一二三四五六七八九十").contains(c); }))
            return false;
    bool below = false;
    for (qsizetype i = 1; i < rows && i < HeaderSearchRows; ++i) {
        const std::optional<RowLook> row = look(i);
        if (!row)
            break;
        if (row->digits)
            return true;
        below = below || row->filled > 0;
    }
    return !below;
}

// The header among rows rows, look(i) telling what row i is (nullopt: it cannot be read).
template <typename Look> std::optional<TableHeader> FindHeader(qsizetype rows, Look look)
{
    std::optional<RowLook> first;
    for (qsizetype i = 0; i < rows && i < HeaderSearchRows; ++i) {
        std::optional<RowLook> row = look(i);
        if (!row)
            break;
        if (row->known >= 2) {
            row->header.rowsAbove = int(i);
            return std::move(row->header);
        }
        if (i == 0)
            first = row;
        // A row of more than a title and a date is data: the header is not below it.
        if (row->filled > 2)
            break;
    }
    // A first row of names the table does not hold: no digit, as names have none, and not
    // seven cells, which would be an entry of a book without a header, unless all seven read
    // as titles.
    if (first && first->filled >= 2 && !first->digits &&
        (first->known >= 1 || first->header.cells.size() != 7 || SevenTitles(*first, rows, look)))
        return std::move(first->header);
    return std::nullopt;
}

} // namespace

std::optional<TableHeader> TableHeaderOf(const QList<QByteArray> &rows, bool utf8)
{
    return FindHeader(rows.size(), [&](qsizetype i) { return LookAt(rows[i], utf8); });
}

std::optional<TableHeader> TableHeaderOfRows(const std::vector<QStringList> &rows)
{
    if (rows.empty())
        return std::nullopt;
    if (std::optional<TableHeader> header = FindHeader(qsizetype(rows.size()), [&](qsizetype i) {
            return std::optional(LookAtCells(rows[std::size_t(i)]));
        }))
        return header;
    return LookAtCells(rows.front()).header;
}

std::optional<TableHeader> TableHeaderOf(QByteArrayView firstRow, bool utf8)
{
    if (firstRow.isEmpty())
        return std::nullopt;
    return TableHeaderOf(QList<QByteArray>{firstRow.toByteArray()}, utf8);
}

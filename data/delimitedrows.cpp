#include "data/tablerows.h"

#include <algorithm>

QStringList TableRows::cells(std::size_t row) const
{
    QStringList cells;
    const CellSpan *span = spans(row);
    for (std::size_t i = 0; i < count(row); ++i)
        cells << QStringView(text_.data() + span[i].at, span[i].units).toString();
    return cells;
}

void TableRows::beginRow(qsizetype line)
{
    rows_.push_back(Row{spans_.size(), 0, line});
}

void TableRows::addCell(QStringView text)
{
    spans_.push_back(CellSpan{qsizetype(text_.size()), text.size()});
    text_.insert(text_.end(), text.utf16(), text.utf16() + text.size());
    ++rows_.back().count;
}

void TableRows::addCellAt(std::size_t column, QStringView text)
{
    while (rows_.back().count < column)
        addCell({});
    addCell(text);
}

void TableRows::endRow(bool trimEnd)
{
    Row &row = rows_.back();
    if (trimEnd) {
        while (row.count > 0 && spans_.back().units == 0) {
            spans_.pop_back();
            --row.count;
        }
    }
    const bool text = std::any_of(spans_.end() - row.count, spans_.end(),
                                  [](const CellSpan &span) { return span.units > 0; });
    if (!text) {
        spans_.resize(spans_.size() - row.count);
        rows_.pop_back();
    }
}

void TableRows::addRow(const QStringList &cells, qsizetype line)
{
    beginRow(line);
    for (const QString &cell : cells)
        addCell(cell);
    endRow();
}

void TableRows::addRow(qsizetype line, const char16_t *text, const CellSpan *cells,
                       std::size_t count)
{
    beginRow(line);
    for (std::size_t i = 0; i < count; ++i)
        addCell(QStringView(text + cells[i].at, cells[i].units));
    endRow();
}

void TableRows::reserve(qsizetype units, qsizetype cells)
{
    text_.reserve(std::size_t(units));
    spans_.reserve(std::size_t(cells));
}

void TableRows::clear()
{
    text_.clear();
    spans_.clear();
    rows_.clear();
}

TableRows DelimitedRows(QStringView text, QChar separator)
{
    TableRows read;
    QStringList row;
    QString cell;
    qsizetype line = 1;
    qsizetype rowLine = 1;
    bool quoted = false;
    bool cellBegun = false; // the cell holds something, or a separator came before it
    const auto endRow = [&] {
        if (cellBegun || !row.isEmpty()) {
            row << cell;
            read.addRow(row, rowLine);
        }
        row.clear();
        cell.clear();
        cellBegun = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool lineEnd = c == u'\r' || c == u'\n';
        if (lineEnd && !(c == u'\n' && i > 0 && text[i - 1] == u'\r'))
            ++line;
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (lineEnd) {
            endRow();
            rowLine = line;
            continue;
        }
        if (!cellBegun && row.isEmpty())
            rowLine = line;
        if (c == separator) {
            row << cell;
            cell.clear();
            cellBegun = true;
            continue;
        }
        if (c == u'"' && cell.isEmpty()) {
            quoted = true;
            cellBegun = true;
            continue;
        }
        cell += c;
        cellBegun = true;
    }
    endRow();
    return read;
}

#include "controls/report_model.h"

#include <algorithm>
#include <numeric>

namespace keyvane {
namespace {

// Numbers compare by value, before any text; texts compare ignoring case.
int CompareTexts(const QString& a, const QString& b) {
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    // Different spellings of one value, such as "1" and "1.0", compare as equal, and the stable
    // sort leaves them in their previous order.
    if (aNumber && bNumber) return x < y ? -1 : (y < x ? 1 : 0);
    if (aNumber != bNumber) return aNumber ? -1 : 1;
    return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace

Qt::Alignment ColumnAlignment(int format) {
    // Only the two lowest bits of the format choose the alignment; higher bits are ignored and
    // unmatched values fall back to left.
    switch (format & 3) {
        case ColumnRight:
            return Qt::AlignRight | Qt::AlignVCenter;
        case ColumnCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent means a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!IsCell(index.row(), index.column())) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    const Cell& cell = row.cells[static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::ToolTipRole:
            return row.toolTip.isEmpty() ? cell.text : row.toolTip;
        case Qt::ForegroundRole:
            return cell.textColour.isValid() ? QVariant(cell.textColour) : QVariant();
        case Qt::BackgroundRole:
            return cell.background.isValid() ? QVariant(cell.background) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(ColumnAlignment(ColumnFormat(index.column())));
        case Qt::CheckStateRole:
            if (!checkBoxes_ || index.column() != 0) return {};
            return row.checked ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].header;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment(ColumnFormat(section)));
    return {};
}

bool ReportModel::SetColumnHeader(int column, const QString& header) {
    if (column < 0 || column >= columnCount()) return false;
    columns_[static_cast<size_t>(column)].header = header;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
    // Check boxes and editing are the list's own business, not the view's.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int ReportModel::InsertColumn(int index, const QString& header, int format) {
    if (index < 0) return -1;
    // Positions past the end append: index 9 with 3 columns becomes 3, and that is the number
    // returned.
    index = std::min(index, columnCount());
    beginInsertColumns({}, index, index);
    columns_.insert(columns_.begin() + index, Column{header, format});
    // Existing rows get an empty cell at the same place, or cell and column numbers would drift
    // apart. The checked flag belongs to the row, so the box stays in column 0 even when a column
    // is inserted before the others.
    for (Row& row : rows_) row.cells.insert(row.cells.begin() + index, Cell{});
    endInsertColumns();
    return index;
}

int ReportModel::ColumnFormat(int column) const {
    return column >= 0 && column < columnCount() ? columns_[static_cast<size_t>(column)].format : ColumnLeft;
}

int ReportModel::InsertRow(int index, const QString& firstText) {
    if (index < 0) return -1;
    index = std::min(index, rowCount());
    Row row;
    row.cells.resize(columns_.size());
    // Without columns the row has no cells and the text is dropped; columns added later start
    // empty.
    if (!row.cells.empty()) row.cells[0].text = firstText;
    beginInsertRows({}, index, index);
    rows_.insert(rows_.begin() + index, std::move(row));
    endInsertRows();
    return index;
}

bool ReportModel::RemoveRow(int row) {
    if (!IsRow(row)) return false;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void ReportModel::RemoveAllRows() {
    // A reset makes attached views forget their selection and current cell in one step. The
    // columns stay.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int ReportModel::MoveRow(int from, int to) {
    if (!IsRow(from)) return -1;
    to = std::clamp(to, 0, rowCount() - 1);
    if (to == from) return from;
    // Qt names the destination as the row before which the moved row lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // Since the row is taken out first, to is its final position. Moving row 1 to 3 in A B C D
    // gives A C D and then A C D B, while Qt was told 4, counted before the removal.
    Row moved = std::move(rows_[static_cast<size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(moved));
    endMoveRows();
    return to;
}

void ReportModel::Sort(int column, bool ascending) {
    if (column < 0 || column >= columnCount() || rows_.size() < 2) return;
    // Sent before the persistent indexes are read below, because selection models may create
    // theirs in answer to this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    const auto c = static_cast<size_t>(column);
    // Row numbers are sorted rather than rows, which leaves rows_ intact for the comparisons.
    // Descending order tests r > 0 instead of reversing the result, so equal rows keep their order
    // in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int r = CompareTexts(rows_[static_cast<size_t>(a)].cells[c].text,
                                   rows_[static_cast<size_t>(b)].cells[c].text);
        return ascending ? r < 0 : r > 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRow(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // order maps new positions to old rows, and newRow is its inverse. For "b", "c", "a"
        // ascending, order is 2, 0, 1 and newRow is 1, 2, 0.
        newRow[static_cast<size_t>(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
    }
    rows_ = std::move(sorted);
    // Selection and current cell are held as persistent indexes; remapping them keeps them on the
    // same rows rather than the same positions.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after << this->index(newRow[static_cast<size_t>(index.row())], index.column());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString ReportModel::Text(int row, int column) const {
    return IsCell(row, column) ? rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].text
                               : QString();
}

bool ReportModel::SetText(int row, int column, const QString& text) {
    if (!IsCell(row, column)) return false;
    rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].text = text;
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
    return true;
}

bool ReportModel::SetRowToolTip(int row, const QString& text) {
    if (!IsRow(row)) return false;
    rows_[static_cast<size_t>(row)].toolTip = text;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ToolTipRole});
    return true;
}

template <typename Apply>
void ReportModel::ForCells(int row, int column, Apply apply) {
    // An empty table has no last row or column, so the ranges and the signal's indexes below would
    // be invalid.
    if (rows_.empty() || columns_.empty()) return;
    if ((row != -1 && !IsRow(row)) || (column != -1 && (column < 0 || column >= columnCount()))) return;
    const int firstRow = row == -1 ? 0 : row;
    const int lastRow = row == -1 ? rowCount() - 1 : row;
    const int firstColumn = column == -1 ? 0 : column;
    const int lastColumn = column == -1 ? columnCount() - 1 : column;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            apply(rows_[static_cast<size_t>(r)].cells[static_cast<size_t>(c)]);
        }
    }
    // One signal covers the whole rectangle: row -1 with column 2 in a table of 5 rows reports
    // rows 0 to 4 of column 2.
    Q_EMIT dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

void ReportModel::SetBackground(int row, int column, const QColor& colour) {
    ForCells(row, column, [&](Cell& cell) { cell.background = colour; });
}

void ReportModel::SetTextColour(int row, int column, const QColor& colour) {
    ForCells(row, column, [&](Cell& cell) { cell.textColour = colour; });
}

// Sets the flag whatever the check style is; keeping to one checked row is the work of the list's
// ChangeCheck. Without columns the flag is still stored, but there is no cell to report.
bool ReportModel::SetChecked(int row, bool checked) {
    if (!IsRow(row)) return false;
    rows_[static_cast<size_t>(row)].checked = checked;
    if (columnCount() > 0) {
        const QModelIndex changed = index(row, 0);
        Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
    }
    return true;
}

void ReportModel::SetCheckBoxes(bool on) {
    if (on == checkBoxes_) return;
    checkBoxes_ = on;
    // Turning the boxes off drops the marks, so turning them on again starts with every row
    // unchecked.
    if (!on) {
        for (Row& row : rows_) row.checked = false;
    }
    if (!rows_.empty() && columnCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
}

// No signal is sent, since data() does not expose this value under any role.
bool ReportModel::SetUserValue(int row, intptr_t value) {
    if (!IsRow(row)) return false;
    rows_[static_cast<size_t>(row)].userValue = value;
    return true;
}

}  // namespace keyvane

#pragma once
// The rows of a report list: per row its cells' texts and colours, its check mark and the
// owner's user value; per column its header text and alignment. Selection and focus belong to
// the view's selection model, which follows rows through moves and sorts.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

namespace keyvane {

// Column formats: how a column's texts and its edit box are aligned.
enum ReportColumnFormat : int { ColumnLeft = 0, ColumnRight = 1, ColumnCenter = 2 };
Qt::Alignment ColumnAlignment(int format);

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Cell {
        QString text;
        QColor textColour;  // invalid: the style's text colour
        QColor background;  // invalid: the window colour
    };
    struct Row {
        std::vector<Cell> cells;  // one per column
        intptr_t userValue = 0;
        bool checked = false;
        QString toolTip;  // empty: each cell's text is its tooltip
    };

    explicit ReportModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
    bool IsCell(int row, int column) const { return IsRow(row) && column >= 0 && column < columnCount(); }

    // Index of the new column (clamped to the end), -1 for a negative index.
    int InsertColumn(int index, const QString& header, int format);
    int ColumnFormat(int column) const;
    // Changes a column's header text (a language switch); false for no column.
    bool SetColumnHeader(int column, const QString& header);

    // Index of the new row (clamped to the end), -1 for a negative index.
    int InsertRow(int index, const QString& firstText);
    bool RemoveRow(int row);
    void RemoveAllRows();
    // Moves a row to a new index (clamped); returns the index it ends at, -1 for no row.
    int MoveRow(int from, int to);
    // Stable sort of the rows by a column's texts: numbers by value, other texts ignoring case.
    void Sort(int column, bool ascending);

    QString Text(int row, int column) const;
    bool SetText(int row, int column, const QString& text);
    // A tooltip for the whole row (empty: each cell's text again).
    bool SetRowToolTip(int row, const QString& text);
    // Colour of one cell, of a row's cells (column -1) or of every row's (row -1); an invalid
    // colour restores the default.
    void SetBackground(int row, int column, const QColor& colour);
    void SetTextColour(int row, int column, const QColor& colour);
    const Row* RowAt(int row) const { return IsRow(row) ? &rows_[static_cast<size_t>(row)] : nullptr; }

    bool Checked(int row) const { return IsRow(row) && rows_[static_cast<size_t>(row)].checked; }
    bool SetChecked(int row, bool checked);
    // Whether rows show a check box at all.
    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const { return checkBoxes_; }

    intptr_t UserValue(int row) const { return IsRow(row) ? rows_[static_cast<size_t>(row)].userValue : 0; }
    bool SetUserValue(int row, intptr_t value);

  private:
    template <typename Apply>
    void ForCells(int row, int column, Apply apply);

    struct Column {
        QString header;
        int format = ColumnLeft;
    };
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    bool checkBoxes_ = true;
};

}  // namespace keyvane

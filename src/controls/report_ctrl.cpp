/*
 * Puts a check-box, editing and sorting layer over a Qt table whose rows live in a ReportModel.
 * Mouse presses and double clicks meet in HandleClick, which ends a running edit, lets Qt update
 * the selection, then turns the click into a check change or a new edit. The edited cell is
 * remembered by row and column number, so the calls here that insert, delete, move or sort rows
 * first go through EndEdit; changes made straight on the model from Rows() skip that step. Owners
 * can step in through callbacks while a change is under way and hear of user actions through
 * Notified afterwards.
 */
#include "controls/report_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <algorithm>

namespace keyvane {
namespace {

// The view's delegate, asked where it draws a row's check box so that a click can be matched
// against exactly that place.
class ReportDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The option is taken by value because initStyleOption fills it in from the model. A cell
    // whose model gives no check state lacks the indicator feature and yields an empty rectangle,
    // which contains no click position.
    QRect CheckRect(QStyleOptionViewItem option, const QModelIndex& index) const {
        initStyleOption(&option, index);
        if (!(option.features & QStyleOptionViewItem::HasCheckIndicator)) return {};
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
    }
};

// Colour arguments: any value beyond 0x00FFFFFF (the -1 of the callers) is the window colour.
QColor ColourArgument(int64_t colour) {
    // The invalid QColor makes the model return no colour for the cell, so the view paints it from
    // its own palette.
    if (colour < 0 || colour > 0xFFFFFF) return {};
    return FromColorRef(static_cast<ColorRef>(colour));
}

}  // namespace

CReportCtrl::CReportCtrl(QWidget* parent, int controlId)
    : QTableView(parent), controlId_(controlId), model_(new ReportModel(this)) {
    setModel(model_);
    // CheckBoxRect casts itemDelegate() to ReportDelegate without testing it, so a replacement
    // delegate has to derive from that class.
    setItemDelegate(new ReportDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CReportCtrl::OnHeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditBox(); });

    // As a child of the viewport, the box shares the coordinates that visualRect returns, and
    // PlaceEditBox can use them unconverted.
    editBox_ = new QLineEdit(viewport());
    editBox_->hide();
    editBox_->installEventFilter(this);
    digitsOnly_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editBox_);
}

CReportCtrl::~CReportCtrl() {
    // The edit box goes with the viewport; its filter must not reach a half-destroyed list.
    editBox_->removeEventFilter(this);
}

int CReportCtrl::InsertColumn(int index, const QString& header, int format, int width, int /*subItem*/) {
    // A new column shifts the ones after it, which would leave editColumn_ pointing at a different
    // cell, so the edit is finished first.
    EndEdit(true);
    const int column = model_->InsertColumn(index, header, format);
    if (column >= 0 && width >= 0) setColumnWidth(column, width);
    return column;
}

void CReportCtrl::SetGridLines(bool on) {
    setShowGrid(on);
}

void CReportCtrl::SetCheckStyle(int style) {
    if (style < CheckNone || style > CheckReadOnly) return;
    checkStyle_ = style;
    model_->SetCheckBoxes(style != CheckNone);
    // Going over to single style keeps the first checked row and unchecks the later ones through
    // ChangeCheck, so the callback hears of each. With rows 1, 3 and 4 checked, first is 1 and
    // rows 3 and 4 lose their marks. With none checked, first is -1 and the loop does not run.
    if (style == CheckSingle) {
        const int first = GetNextItem(-1, StateChecked);
        for (int row = first + 1; first >= 0 && row < model_->rowCount(); ++row) ChangeCheck(row, false);
    }
}

void CReportCtrl::SetEditable(bool on) {
    if (!on) EndEdit(true);
    editable_ = on;
}

void CReportCtrl::SetHeaderButtons(bool on) {
    horizontalHeader()->setSectionsClickable(on);
}

bool CReportCtrl::HasHeaderButtons() const {
    return horizontalHeader()->sectionsClickable();
}

// Each flag can only rule the row out, so an empty set matches any existing row and a
// contradictory pair such as StateSelected with StateUnselected matches none. Column 0 can speak
// for the row because selection works by whole rows.
bool CReportCtrl::ExamItemStates(int row, uint32_t flags) const {
    if (!model_->IsRow(row)) return false;
    if (flags & StateAll) return true;
    const bool selected = selectionModel()->isSelected(model_->index(row, 0));
    const bool checked = model_->Checked(row);
    const bool focused = currentIndex().isValid() && currentIndex().row() == row;
    if ((flags & StateSelected) && !selected) return false;
    if ((flags & StateUnselected) && selected) return false;
    if ((flags & StateChecked) && !checked) return false;
    if ((flags & StateUnchecked) && checked) return false;
    if ((flags & StateFocused) && !focused) return false;
    if ((flags & StateUnfocused) && focused) return false;
    return true;
}

int CReportCtrl::GetItemCount(uint32_t flags) const {
    if (flags & StateAll) return model_->rowCount();
    int count = 0;
    for (int row = 0; row < model_->rowCount(); ++row) count += ExamItemStates(row, flags) ? 1 : 0;
    return count;
}

int CReportCtrl::GetNextItem(int after, uint32_t flags) const {
    for (int row = std::max(after + 1, 0); row < model_->rowCount(); ++row) {
        if (ExamItemStates(row, flags)) return row;
    }
    return -1;
}

// The flags are applied in sequence, so of two opposite ones the later wins: selected plus
// unselected ends deselected. StateAll changes nothing here. Moving the focus uses NoUpdate to
// leave the selection as it is, and at least one column is needed to have an index to select.
bool CReportCtrl::SetItemStates(int row, uint32_t flags) {
    if (!model_->IsRow(row) || model_->columnCount() == 0) return false;
    const QModelIndex index = model_->index(row, 0);
    if (flags & StateSelected) selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (flags & StateUnselected) {
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    if (flags & StateChecked) ChangeCheck(row, true);
    if (flags & StateUnchecked) ChangeCheck(row, false);
    if (flags & StateFocused) selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if ((flags & StateUnfocused) && currentIndex().row() == row) selectionModel()->clearCurrentIndex();
    return true;
}

void CReportCtrl::ChangeCheck(int row, bool checked) {
    if (checkStyle_ == CheckNone || !model_->IsRow(row)) return;
    // The other rows are cleared before this one is set, so at no point are two rows checked. With
    // row 2 checked, checking row 5 calls the callback for 2, then for 5.
    if (checked && checkStyle_ == CheckSingle) {
        for (int other = 0; other < model_->rowCount(); ++other) {
            if (other != row && model_->Checked(other)) {
                model_->SetChecked(other, false);
                if (checkChange_) checkChange_(other, this);
            }
        }
    }
    // The row is tested again because a callback above may have removed rows. Returning when the
    // state already fits keeps the callback to real changes.
    if (!model_->IsRow(row) || model_->Checked(row) == checked) return;
    model_->SetChecked(row, checked);
    if (checkChange_) checkChange_(row, this);
}

void CReportCtrl::SelectOnly(int row) {
    if (!model_->IsRow(row) || model_->columnCount() == 0) return;
    // The selection signals are sent while setCurrentIndex runs, so a handler that reads the flag
    // sees 1 and can tell this change from the user's.
    if (selfChange_) *selfChange_ = 1;
    selectionModel()->setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (selfChange_) *selfChange_ = 0;
}

int CReportCtrl::InsertItem(int index, const QString& text) {
    EndEdit(true);
    return model_->InsertRow(index, text);
}

bool CReportCtrl::SetItemText(int row, int column, const QString& text) {
    EndEdit(true);
    return model_->SetText(row, column, text);
}

bool CReportCtrl::DeleteItem(int row, bool selectNeighbour) {
    // The row being edited goes without its edit; any other edit is committed first.
    EndEdit(row != editRow_);
    if (!model_->RemoveRow(row)) return false;
    const int count = model_->rowCount();
    // The row that moved up into the gap is selected, or the new last row if the last one went:
    // deleting row 4 of 5 leaves 4 rows and selects row 3.
    if (selectNeighbour && count > 0) SelectOnly(std::min(row, count - 1));
    return true;
}

int CReportCtrl::DeleteAllItems(uint32_t flags) {
    EndEdit(true);
    const int count = model_->rowCount();
    if (flags & StateAll) {
        setUpdatesEnabled(false);
        model_->RemoveAllRows();
        setUpdatesEnabled(true);
        return count;
    }
    int deleted = 0;
    // Going from the bottom up, a removal shifts only rows that were already visited, so no row is
    // skipped.
    for (int row = count - 1; row >= 0; --row) {
        if (ExamItemStates(row, flags) && model_->RemoveRow(row)) ++deleted;
    }
    return deleted;
}

int CReportCtrl::FindItem(const QString& text) const {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->Text(row, 0).compare(text, Qt::CaseInsensitive) == 0) return row;
    }
    return -1;
}

// The view repaints changed cells by itself, so redraw needs no handling.
void CReportCtrl::SetItemBkColor(int row, int column, int64_t colour, bool /*redraw*/) {
    model_->SetBackground(row, column, ColourArgument(colour));
}

void CReportCtrl::SetItemTextColor(int row, int column, int64_t colour, bool /*redraw*/) {
    model_->SetTextColour(row, column, ColourArgument(colour));
}

// A negative count is treated as 0, so the row cannot travel the other way, and MoveRow clamps the
// target: MoveUp(2, 5) asks for row -3 and lands at 0.
int CReportCtrl::MoveUp(int row, int count) {
    EndEdit(true);
    return model_->MoveRow(row, row - std::max(count, 0));
}

int CReportCtrl::MoveDown(int row, int count) {
    EndEdit(true);
    return model_->MoveRow(row, row + std::max(count, 0));
}

int CReportCtrl::MoveToTop(int row) {
    EndEdit(true);
    return model_->MoveRow(row, 0);
}

int CReportCtrl::MoveToBottom(int row) {
    EndEdit(true);
    return model_->MoveRow(row, model_->rowCount() - 1);
}

void CReportCtrl::SortItems(int column, bool ascending) {
    if (column < 0 || column >= model_->columnCount()) return;
    // Committing before the sort lets the new text take part in it, and the recorded row number
    // would be stale afterwards.
    EndEdit(true);
    model_->Sort(column, ascending);
    sortColumn_ = column;
    sortAscending_ = ascending;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CReportCtrl::SetSortCallbacks(SortCallback before, SortCallback after) {
    beforeSort_ = std::move(before);
    afterSort_ = std::move(after);
}

void CReportCtrl::OnHeaderClicked(int column) {
    if (!sortable_ || !HasHeaderButtons()) return;
    // A click on another column starts ascending, and a further click on the same column flips the
    // direction. SortItems called directly runs neither the sort callbacks nor Notified.
    const bool ascending = column != sortColumn_ ? true : !sortAscending_;
    if (beforeSort_) beforeSort_(this);
    SortItems(column, ascending);
    if (afterSort_) afterSort_(this);
    Q_EMIT Notified(ReportNotifySort, column, ascending ? 1 : 0);
}

int CReportCtrl::StartEdit(int row, int column) {
    if (!editable_ || !model_->IsCell(row, column)) return 0;
    if (row == editRow_ && column == editColumn_) return 1;
    EndEdit(true);
    if (!model_->IsCell(row, column)) return 0;  // the commit's listeners changed the rows
    // The cell is recorded before beginEdit_ runs, so that callback can ask GetEditingRow and
    // GetEditingColumn which cell is meant. After a refusal editBoxShown_ is still false, and
    // EndEdit then has no box text to commit.
    editRow_ = row;
    editColumn_ = column;
    SelectOnly(row);
    // A refusing owner may edit the cell its own way; the cell stays recorded until EndEdit.
    uint32_t extraStyles = 0;
    if (beginEdit_ && beginEdit_(this, &extraStyles) == 0) return 0;

    editBox_->setAlignment(ColumnAlignment(model_->ColumnFormat(column)));
    if (extraStyles & EditStyleNumber) {
        editBox_->setValidator(digitsOnly_);
    } else {
        editBox_->setValidator(nullptr);
    }
    editBox_->setFont(font());
    const QString text = model_->Text(row, column);
    // The limit holds for typing; a longer text already in the cell is not cut by merely editing it.
    editBox_->setMaxLength(std::max(EditTextLimit, static_cast<int>(text.size())));
    // The text goes in after the limit is raised, because QLineEdit cuts text to its maximum
    // length. A cell of 140 characters gets a limit of 140, a short one 100.
    editBox_->setText(text);
    // PlaceEditBox returns at once while this is false, so it has to be set before the call.
    editBoxShown_ = true;
    PlaceEditBox();
    editBox_->show();
    editBox_->selectAll();
    editBox_->setFocus();
    return 1;
}

bool CReportCtrl::EndEdit(bool commit) {
    if (editRow_ < 0) return false;
    if (endEdit_) {
        int result = 0;
        if (endEdit_(this, commit, &result) == 0) {
            editRow_ = editColumn_ = -1;
            PlaceEditBox();
            return result != 0;
        }
    }
    const int row = editRow_;
    const int column = editColumn_;
    // Unchanged text counts as no commit, so neither beforeCommit_ nor Notified is reached. The
    // cell is checked again since endEdit_ may have altered the rows.
    bool changed = commit && editBoxShown_ && model_->IsCell(row, column) &&
                   editBox_->text() != model_->Text(row, column);
    if (changed && beforeCommit_) changed = beforeCommit_(editBox_, this) != 0;
    // Read after beforeCommit_, so that its rewriting counts: typed "15" changed there to "20" is
    // stored as "20".
    const QString text = editBox_->text();
    // Cleared before the model changes and Notified goes out. A listener that calls SetItemText,
    // for instance, enters EndEdit again, which now returns straight away.
    editRow_ = editColumn_ = -1;
    PlaceEditBox();
    if (changed) {
        model_->SetText(row, column, text);
        Q_EMIT Notified(ReportNotifyEdit, row, column);
    }
    return changed;
}

// Keeps the edit box over the cell being edited, and hides it when there is none.
void CReportCtrl::PlaceEditBox() {
    if (!editBoxShown_) return;
    if (editRow_ < 0 || !model_->IsCell(editRow_, editColumn_)) {
        editBoxShown_ = false;
        // Asked before hiding, since a hidden widget loses the focus. The list then takes it back,
        // so the keyboard keeps working there.
        const bool hadFocus = editBox_->hasFocus();
        editBox_->hide();
        editBox_->setValidator(nullptr);
        if (hadFocus) setFocus();
        return;
    }
    editBox_->setGeometry(visualRect(model_->index(editRow_, editColumn_)));
}

QRect CReportCtrl::CheckBoxRect(int row) const {
    if (!model_->IsRow(row) || model_->columnCount() == 0 || !model_->HasCheckBoxes()) return {};
    const QModelIndex index = model_->index(row, 0);
    QStyleOptionViewItem option;
    // The option carries the view's style and font, but the delegate places the indicator inside
    // option.rect, so that must be the cell's own rectangle.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<const ReportDelegate*>(itemDelegate())->CheckRect(option, index);
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
    HandleClick(event, false);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    HandleClick(event, true);
}

void CReportCtrl::HandleClick(QMouseEvent* event, bool doubleClick) {
    EndEdit(true);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    const int row = index.isValid() ? index.row() : -1;
    const bool left = event->button() == Qt::LeftButton;
    // Both states are captured before the base handler runs, because that handler moves selection
    // and focus to the clicked row and would make every click look like one on a selected row.
    const bool wasSelectedAndFocused = left && ExamItemStates(row, StateSelected | StateFocused);
    const bool wasChecked = model_->Checked(row);

    if (doubleClick) {
        QTableView::mouseDoubleClickEvent(event);
    } else {
        QTableView::mousePressEvent(event);
    }

    if (left && row >= 0 && CheckBoxRect(row).contains(position)) {
        // A read-only box keeps its state and the click has no further effect.
        if (checkStyle_ == CheckReadOnly) return;
        // Each press toggles, so a double click on the box changes it twice in normal style and
        // ends where it began.
        ChangeCheck(row, !wasChecked);
        SelectOnly(row);
        Q_EMIT Notified(ReportNotifyCheck, row, doubleClick ? MouseLeftDoubleClick : MouseLeftDown);
        return;
    }
    // The first click on a row only selects it, and a later one opens the cell under the pointer.
    if (left && editable_ && wasSelectedAndFocused && model_->IsCell(row, index.column())) {
        StartEdit(row, index.column());
    }
}

void CReportCtrl::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Placed after the base call, which updates the scroll offsets that visualRect works from.
    PlaceEditBox();
}

bool CReportCtrl::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the key, so Return and Escape end the edit without also reaching a
    // surrounding dialog, where they could press its default button or close it.
    if (watched == editBox_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                EndEdit(true);
                return true;
            case Qt::Key_Escape:
                EndEdit(false);
                return true;
            default:
                break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace keyvane

#pragma once
// CReportCtrl: the report list of the profile manager and of the composite key dialog's macro
// page. A table of rows with per-cell colours, check boxes in four styles, queries and changes
// by state flags, in-place editing of any cell through an edit box, row moving and sorting by
// column. The owning dialog vetoes or follows edits, check changes and sorts through callbacks,
// and hears of them through Notified with the codes below.
#include <QTableView>
#include <cstdint>
#include <functional>

#include "controls/color_ref.h"
#include "controls/report_model.h"

class QLineEdit;
class QValidator;

namespace keyvane {

// Row state flags, combined in every query and change. A row matches a set of flags when the set
// holds StateAll or every flag of the set holds for it.
enum ReportState : uint32_t {
    StateAll = 1,  // queries only
    StateSelected = 2,
    StateUnselected = 4,
    StateChecked = 8,
    StateUnchecked = 16,
    StateFocused = 32,
    StateUnfocused = 64,
};

enum ReportCheckStyle : int { CheckNone = 0, CheckNormal = 1, CheckSingle = 2, CheckReadOnly = 3 };

// Codes of Notified: (row, mouse message) after the user changed a check box; (sort column,
// ascending) after a sort; (row, column) after an edit was committed.
inline constexpr int ReportNotifyCheck = 0xA710;
inline constexpr int ReportNotifySort = 0xA711;
inline constexpr int ReportNotifyEdit = 0xA712;

// Mouse message numbers carried by ReportNotifyCheck.
inline constexpr int MouseLeftDown = 0x201;
inline constexpr int MouseLeftDoubleClick = 0x203;

// Extra style a begin-edit callback may ask for: the edit box takes digits only.
inline constexpr uint32_t EditStyleNumber = 0x2000;
// The edit box takes at most this many characters (a longer cell text is shown whole).
inline constexpr int EditTextLimit = 100;

class CReportCtrl : public QTableView {
    Q_OBJECT
  public:
    // Non-zero accepts the edit box's text (which the callback may rewrite first).
    using BeforeCommitCallback = std::function<int(QLineEdit* editBox, CReportCtrl* list)>;
    // Non-zero allows the edit; the callback may add EditStyleNumber to the styles.
    using BeginEditCallback = std::function<int(CReportCtrl* list, uint32_t* extraStyles)>;
    // Non-zero goes on ending the edit; 0 stops it, and EndEdit returns *result.
    using EndEditCallback = std::function<int(CReportCtrl* list, bool commit, int* result)>;
    using SortCallback = std::function<void(CReportCtrl* list)>;
    using CheckChangeCallback = std::function<void(int row, CReportCtrl* list)>;

    explicit CReportCtrl(QWidget* parent = nullptr, int controlId = 0);
    ~CReportCtrl() override;

    int controlId() const { return controlId_; }
    ReportModel* Rows() const { return model_; }

    // Columns and styles.
    int InsertColumn(int index, const QString& header, int format = ColumnLeft, int width = -1,
                     int subItem = -1);
    int GetColumnCount() const { return model_->columnCount(); }
    void SetGridLines(bool on);
    void SetCheckStyle(int style);
    int CheckStyle() const { return checkStyle_; }
    void SetEditable(bool on);
    bool IsEditable() const { return editable_; }
    void SetSortable(bool on) { sortable_ = on; }
    bool IsSortable() const { return sortable_; }
    void SetHeaderButtons(bool on);
    bool HasHeaderButtons() const;

    // Rows.
    int GetItemCount(uint32_t flags = StateAll) const;
    // First row after `after` (-1: from the start) that matches the flags; -1 when none.
    int GetNextItem(int after, uint32_t flags) const;
    bool ExamItemStates(int row, uint32_t flags) const;
    bool SetItemStates(int row, uint32_t flags);
    int InsertItem(int index, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const { return model_->Text(row, column); }
    bool DeleteItem(int row, bool selectNeighbour);
    // Deletes every row that matches the flags; returns how many went.
    int DeleteAllItems(uint32_t flags = StateAll);
    // First row whose first-column text equals the text, ignoring case; -1 when none.
    int FindItem(const QString& text) const;
    bool SetItemData(int row, intptr_t value) { return model_->SetUserValue(row, value); }
    intptr_t GetItemData(int row) const { return model_->UserValue(row); }
    // Row -1: every row; column -1: every column; colour -1: the window colour.
    void SetItemBkColor(int row, int column, int64_t colour = -1, bool redraw = true);
    void SetItemTextColor(int row, int column, int64_t colour = -1, bool redraw = true);
    // A tooltip shown over every cell of the row; empty: each cell's text.
    bool SetItemToolTip(int row, const QString& text) { return model_->SetRowToolTip(row, text); }
    // Each returns the row's new index; -1 for no row.
    int MoveUp(int row, int count = 1);
    int MoveDown(int row, int count = 1);
    int MoveToTop(int row);
    int MoveToBottom(int row);
    void SortItems(int column, bool ascending);
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // Editing. StartEdit: 0 refused, 1 started or already editing that cell.
    int StartEdit(int row, int column);
    // Whether the text changed and was committed.
    bool EndEdit(bool commit);
    int GetEditingRow() const { return editRow_; }
    int GetEditingColumn() const { return editColumn_; }
    QLineEdit* EditBox() const { return editBox_; }

    void SetBeforeCommitCallback(BeforeCommitCallback callback) { beforeCommit_ = std::move(callback); }
    void SetBeginEditCallback(BeginEditCallback callback) { beginEdit_ = std::move(callback); }
    void SetEndEditCallback(EndEditCallback callback) { endEdit_ = std::move(callback); }
    void SetSortCallbacks(SortCallback before, SortCallback after);
    void SetCheckChangeCallback(CheckChangeCallback callback) { checkChange_ = std::move(callback); }
    void SetOwner(QObject* owner) { owner_ = owner; }
    QObject* Owner() const { return owner_; }
    // While the list changes the selection itself, *flag is 1.
    void SetSelfChangeFlag(int* flag) { selfChange_ = flag; }

    // Where a row's check box is drawn, in viewport coordinates; empty without check boxes.
    QRect CheckBoxRect(int row) const;

  Q_SIGNALS:
    void Notified(int code, int first, int second);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void HandleClick(QMouseEvent* event, bool doubleClick);
    // Checks or unchecks a row, keeping single style to one checked row and calling the
    // check-change callback for each row that changed.
    void ChangeCheck(int row, bool checked);
    void SelectOnly(int row);
    void PlaceEditBox();
    void OnHeaderClicked(int column);

    int controlId_;
    ReportModel* model_;
    QLineEdit* editBox_;
    QValidator* digitsOnly_;
    int editRow_ = -1;
    int editColumn_ = -1;
    bool editBoxShown_ = false;
    bool editable_ = false;
    int checkStyle_ = CheckNormal;
    bool sortable_ = true;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    QObject* owner_ = nullptr;
    int* selfChange_ = nullptr;
    BeforeCommitCallback beforeCommit_;
    BeginEditCallback beginEdit_;
    EndEditCallback endEdit_;
    SortCallback beforeSort_;
    SortCallback afterSort_;
    CheckChangeCallback checkChange_;
};

}  // namespace keyvane

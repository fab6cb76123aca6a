/*
 * Shows a macro record as rows and writes each edit back into that record, with row n standing for
 * action n. A delay cell is edited in the list's own text box, from beginEdit() to commitDelay().
 * Key and action cells take another path: beginEdit() refuses the text box and openChoice() lays a
 * drop-down list over the cell, whose pick arrives in choose(). The record belongs to the caller
 * and has to stay alive while it is shown. Changes made here end in modified().
 */
#include "ui/macro_action_list.h"

#include <QComboBox>
#include <QLineEdit>

#include "controls/base_dialog.h"
#include "controls/png_button.h"
#include "controls/report_ctrl.h"
#include "controls/skin_image_set.h"
#include "controls/skin_placement.h"
#include "model/key_names.h"
#include "model/lang_text.h"
#include "model/macro_actions.h"
#include "model/text_format.h"
#include "platform/ui_bridge.h"
#include "ui/control_ids/composite.h"
#include "ui/message_box.h"

namespace keyvane {

using namespace composite_ids;
namespace {

enum : int { kKeyColumn = 0, kActionColumn = 1, kDelayColumn = 2 };
constexpr int kColumnWidth = 170;
// The key and action cells are drawn in the system's gray-text colour.
constexpr int64_t kGrayText = 0x808080;

// Any nonzero release counts as the key going up. The same texts fill the action drop-down list,
// where item 0 is the press and item 1 the release.
QString ActionText(uint16_t release) { return release ? QStringLiteral("  \u2191") : QStringLiteral("\u2193"); }

struct ListButton {
    int id;
    const char* skinKey;
    const char* tip;
};
constexpr ListButton kButtons[] = {
    {kDeleteAction, "FUNC_MACRO_DELETE2", "A_DELETE"}, {kClearActions, "FUNC_MACRO_CLEAR", "A_CLEAR"},
    {kActionToTop, "FUNC_MACRO_UP_TOP", "A_TOP"},     {kActionUp, "FUNC_MACRO_UP", "A_UP"},
    {kActionDown, "FUNC_MACRO_DOWN", "A_DOWN"},      {kActionToBottom, "FUNC_MACRO_DOWN_BOTTOM", "A_BOTTOM"},
};

}  // namespace

// The drop-down list is a child of the table's viewport, so list_ has to be initialised before
// choice_; the order of the member declarations sees to that.
MacroActionList::MacroActionList(CBaseDialog* dlg)
    : QObject(dlg),
      list_(new CReportCtrl(dlg, kActionList)),
      delete_(new CPngButton(dlg, kDeleteAction)),
      clear_(new CPngButton(dlg, kClearActions)),
      top_(new CPngButton(dlg, kActionToTop)),
      up_(new CPngButton(dlg, kActionUp)),
      down_(new CPngButton(dlg, kActionDown)),
      bottom_(new CPngButton(dlg, kActionToBottom)),
      choice_(new QComboBox(list_->viewport())) {
    dlg->RegisterControl(kActionList, list_);
    for (CPngButton* b : {delete_, clear_, top_, up_, down_, bottom_}) dlg->RegisterControl(b->controlId(), b);
    list_->SetCheckStyle(CheckNone);
    // Row numbers serve directly as indexes into the record's actions, so a sorted view would make
    // an edit land on the wrong action.
    list_->SetSortable(false);
    list_->SetHeaderButtons(false);
    list_->SetGridLines(true);
    list_->SetEditable(true);
    for (int c = 0; c < 3; ++c) list_->InsertColumn(c, QString(), ColumnLeft, kColumnWidth);
    list_->SetBeginEditCallback([this](CReportCtrl*, uint32_t* extra) { return beginEdit(extra); });
    list_->SetBeforeCommitCallback([this](QLineEdit* box, CReportCtrl*) { return commitDelay(box); });
    // A cell chosen from a drop-down list ends with the list; any other end of the edit closes it.
    list_->SetEndEditCallback([this](CReportCtrl*, bool, int*) {
        choice_->hide();
        return 1;
    });
    choice_->hide();
    choice_->setMaxVisibleItems(20);
    // activated is emitted for a pick by the user and not for setCurrentIndex(), so preselecting
    // the current value does not come back as an edit.
    connect(choice_, &QComboBox::activated, this, [this](int index) { choose(index); });

    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteRow(); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { clearRows(); });
    connect(top_, &QAbstractButton::clicked, this, [this] { move(MoveTo::Top); });
    connect(up_, &QAbstractButton::clicked, this, [this] { move(MoveTo::Up); });
    connect(down_, &QAbstractButton::clicked, this, [this] { move(MoveTo::Down); });
    connect(bottom_, &QAbstractButton::clicked, this, [this] { move(MoveTo::Bottom); });
}

void MacroActionList::place(const CIniFile& layout, const SkinImageSet& images) {
    PlaceControl(list_, layout, "BUTTONINFO", "FUNC_MACRO_LIST2");
    for (const ListButton& b : kButtons) {
        auto* button = qobject_cast<CPngButton*>(static_cast<CBaseDialog*>(parent())->Control(b.id));
        PlaceImageButton(button, layout, "BUTTONINFO", b.skinKey, images);
    }
}

void MacroActionList::applyLanguage(int lang) {
    lang_ = lang;
    auto text = [lang](std::string_view key) { return QString::fromStdString(LangText(key, lang)); };
    list_->Rows()->SetColumnHeader(kKeyColumn, text("MACRO_KEYS_TISHI"));
    list_->Rows()->SetColumnHeader(kActionColumn, text("MACRO_ACTION_TISHI"));
    list_->Rows()->SetColumnHeader(kDelayColumn, text("MACRO_DELAY_MS"));
    for (const ListButton& b : kButtons) {
        auto* button = qobject_cast<CPngButton*>(static_cast<CBaseDialog*>(parent())->Control(b.id));
        button->SetToolTipText(text(b.tip));
    }
    // Key names depend on the language, so the rows are written again. An empty macro gives a last
    // row of -1, and refreshRows() then does nothing.
    if (macro_) refreshRows(0, static_cast<int>(MacroActionCount(*macro_)) - 1);
}

void MacroActionList::setVisible(bool visible) {
    list_->setVisible(visible);
    for (CPngButton* b : {delete_, clear_, top_, up_, down_, bottom_}) b->setVisible(visible);
    if (!visible) list_->EndEdit(false);
}

void MacroActionList::show(MacroRecord* macro) {
    // Ended while macro_ and the rows still belong together; later, an open edit would refer to a
    // row of another macro.
    list_->EndEdit(false);
    macro_ = macro;
    list_->DeleteAllItems();
    for (CPngButton* b : {delete_, clear_, top_, up_, down_, bottom_}) b->setEnabled(macro != nullptr);
    if (!macro) return;
    const int count = static_cast<int>(MacroActionCount(*macro));
    list_->setUpdatesEnabled(false);
    for (int row = 0; row < count; ++row) list_->InsertItem(row, QString());
    refreshRows(0, count - 1);
    list_->setUpdatesEnabled(true);
}

// The record must already hold the new actions, because the texts are read from it. With first 2
// and count 3, rows 2, 3 and 4 are inserted and rows 1 to 4 are written.
void MacroActionList::rowsInserted(int first, int count, int select) {
    if (!macro_) return;
    for (int i = 0; i < count; ++i) list_->InsertItem(first + i, QString());
    // The row before the new ones took a new delay.
    refreshRows(first - 1, first + count - 1);
    selectRow(select);
}

int MacroActionList::selectedRow() const { return list_->GetNextItem(-1, StateSelected); }

void MacroActionList::showRow(int row, const LangTexts& texts) {
    const MacroAction& a = macro_->actions[row];
    list_->SetItemText(row, kKeyColumn, QString::fromStdString(KeyName(a.key, texts)));
    list_->SetItemText(row, kActionColumn, ActionText(a.release));
    list_->SetItemText(row, kDelayColumn, QString::number(a.delay));
    list_->SetItemTextColor(row, kKeyColumn, kGrayText, false);
    list_->SetItemTextColor(row, kActionColumn, kGrayText, false);
}

void MacroActionList::refreshRows(int first, int last) {
    if (!macro_) return;
    const int count = static_cast<int>(MacroActionCount(*macro_));
    const LangTexts texts(lang_);
    // The range is cut to the rows that exist, so a caller may pass first - 1 even when first is
    // 0.
    for (int row = std::max(first, 0); row <= last && row < count; ++row) showRow(row, texts);
}

void MacroActionList::selectRow(int row) {
    if (row < 0 || row >= list_->GetItemCount()) return;
    list_->selectionModel()->setCurrentIndex(list_->Rows()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(list_->Rows()->index(row, 0));
}

void MacroActionList::deleteRow() {
    list_->EndEdit(false);
    const int row = selectedRow();
    // The record changes first and the list follows only if it did, which keeps their row counts
    // equal.
    if (!macro_ || !DeleteAction(*macro_, row)) return;
    list_->DeleteItem(row, true);
    modified();
}

void MacroActionList::clearRows() {
    list_->EndEdit(false);
    if (!macro_ || MacroActionCount(*macro_) == 0) return;
    const int answer = ShowMessageBox(LangText("MACRO_ACTION_CLEAR_CONFIRM", lang_),
                                      {MessageBoxButtons::YesNo, true, false});
    if (answer != IDYES) return;
    ClearActions(*macro_);
    list_->DeleteAllItems();
    modified();
}

void MacroActionList::move(MoveTo where) {
    // A drop-down list still open over a cell would otherwise stay with the row's old place.
    list_->EndEdit(false);
    const int row = selectedRow();
    if (!macro_) return;
    // A negative result means nothing moved. Otherwise the rows from the old place to the new one
    // are written again: a move from row 4 to row 0 rewrites rows 0 to 4. The selection goes
    // along, so repeated clicks keep moving the same action.
    const int to = MoveAction(*macro_, row, where);
    if (to < 0) return;
    refreshRows(std::min(row, to), std::max(row, to));
    selectRow(to);
    list_->setFocus();
    modified();
}

// Returning 1 lets the list open its text box, which only delay cells use; 0 keeps it closed,
// either because there is nothing to edit or because the drop-down list takes over.
int MacroActionList::beginEdit(uint32_t* extraStyles) {
    const int row = list_->GetEditingRow();
    const int column = list_->GetEditingColumn();
    if (!macro_ || row < 0) return 0;
    if (column == kDelayColumn) {
        if (onDelayEditStarting) onDelayEditStarting();
        *extraStyles |= EditStyleNumber;
        return 1;
    }
    openChoice(row, column);
    return 0;
}

int MacroActionList::commitDelay(QLineEdit* editBox) {
    const int row = list_->GetEditingRow();
    const std::optional<TypedDelay> typed = DelayFromText(editBox->text().toStdString());
    // Text that is no number leaves the delay as it was.
    if (!macro_ || !typed) return 0;
    if (typed->capped) {
        ShowMessageBox(FormatTextWithNumber(LangText("MACRO_ACTION_ERR_DELAY_MAX", lang_), kMaxMacroDelayMs));
    }
    SetActionDelay(*macro_, row, typed->delayMs);
    // The box gets the stored number back, so after capping it holds the limit and not what was
    // typed.
    editBox->setText(QString::number(typed->delayMs));
    modified();
    return 1;
}

void MacroActionList::openChoice(int row, int column) {
    // Clearing and refilling the box changes its current index; none of its signals goes out while
    // this function runs.
    const QSignalBlocker block(choice_);
    choice_->clear();
    const MacroAction& a = macro_->actions[row];
    if (column == kKeyColumn) {
        // Items are added in KeyChoiceIndex order from 0, so an item's index is the choice itself
        // and choose() can cast it back.
        for (KeyChoiceIndex c = 0; c < KeyChoiceCount; ++c) choice_->addItem(QString::fromStdString(KeyChoiceName(c)));
        const KeyChoiceIndex current = ChoiceFromCode(a.key);
        choice_->setCurrentIndex(current < KeyChoiceCount ? static_cast<int>(current) : -1);
    } else {
        choice_->addItem(ActionText(0));
        choice_->addItem(ActionText(1));
        choice_->setCurrentIndex(a.release ? 1 : 0);
    }
    choiceRow_ = row;
    choiceColumn_ = column;
    choice_->setGeometry(list_->visualRect(list_->Rows()->index(row, column)));
    choice_->show();
    choice_->setFocus();
    choice_->showPopup();
}

void MacroActionList::choose(int index) {
    const int row = choiceRow_;
    const int column = choiceColumn_;
    // The cell is copied and forgotten before the edit ends, so a further pick without
    // openChoice() finds row -1 and changes nothing.
    choiceRow_ = choiceColumn_ = -1;
    list_->EndEdit(false);
    if (!macro_ || row < 0 || index < 0) return;
    const MacroAction before = macro_->actions[row];
    if (column == kKeyColumn) {
        // Picking the key the action already has is no change and must not report the macro as
        // modified. The action column does the same: item 1 on an action that is already a release
        // returns early.
        if (static_cast<int>(ChoiceFromCode(before.key)) == index) return;
        SetActionKey(*macro_, row, CodeFromChoice(static_cast<KeyChoiceIndex>(index)));
        list_->SetItemText(row, kKeyColumn, QString::fromStdString(KeyChoiceName(static_cast<KeyChoiceIndex>(index))));
    } else {
        if ((before.release ? 1 : 0) == index) return;
        SetActionRelease(*macro_, row, index == 1);
        list_->SetItemText(row, kActionColumn, ActionText(static_cast<uint16_t>(index)));
    }
    modified();
}

void MacroActionList::modified() {
    if (onModified) onModified();
}

}  // namespace keyvane

/*
 * Edits macros held as copies in editor_ and shows the selected one through list_, the loop count
 * field and actions_. An item's number in list_ is also the macro's index in editor_, so code that
 * adds or removes on one side must do the same on the other. Typing, buttons and recorded keys
 * change a copy and then go through modified(), which refreshes the budget and tells the dialog.
 * suppress_ silences the list's own signal while code rebuilds it, after which showSelected() is
 * called directly. load() fills the page, applyMacros() stores the copies and discard() drops
 * them.
 */
#include "ui/composite_macro_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/automation_log.h"
#include "controls/base_dialog.h"
#include "controls/png_button.h"
#include "controls/report_ctrl.h"
#include "controls/skin_placement.h"
#include "device/device_state.h"
#include "model/composite_entry.h"
#include "model/lang_text.h"
#include "model/macro_budget.h"
#include "model/profile_settings.h"
#include "model/text_format.h"
#include "platform/ui_bridge.h"
#include "ui/macro_action_list.h"
#include "ui/macro_recorder.h"
#include "ui/control_ids/composite.h"
#include "ui/message_box.h"

namespace keyvane {

using namespace composite_ids;
namespace {

// updateBudget() points at one of these strings rather than copying it, so they must outlive the
// call.
const QString kLabelStyle = QStringLiteral("color:#E4E4E4;background:transparent");
const QString kWarningStyle = QStringLiteral("color:#FFB000;background:transparent");
const QString kErrorStyle = QStringLiteral("color:#FF4040;background:transparent");

}  // namespace

// The controls, the action list and the recorder are created with dlg as their parent or owner
// argument, and the page itself is a QObject child of dlg, so nothing is deleted by hand here.
CompositeMacroPage::CompositeMacroPage(CBaseDialog* dlg)
    : QObject(dlg),
      nameLabel_(new QLabel(dlg)),
      list_(new QComboBox(dlg)),
      add_(new CPngButton(dlg, kAddMacro)),
      delete_(new CPngButton(dlg, kDeleteMacro)),
      record_(new CPngButton(dlg, kRecord)),
      recordDelays_(new QCheckBox(dlg)),
      recordDelaysLabel_(new QLabel(dlg)),
      loopsLabel_(new QLabel(dlg)),
      loops_(new QLineEdit(dlg)),
      budget_(new QLabel(dlg)),
      actions_(new MacroActionList(dlg)),
      recorder_(new MacroRecorder(dlg)) {
    dlg->RegisterControl(kMacroName, nameLabel_);
    dlg->RegisterControl(kMacroList, list_);
    dlg->RegisterControl(kAddMacro, add_);
    dlg->RegisterControl(kDeleteMacro, delete_);
    dlg->RegisterControl(kRecord, record_);
    dlg->RegisterControl(kRecordDelays, recordDelays_);
    dlg->RegisterControl(kRecordDelaysLabel, recordDelaysLabel_);
    dlg->RegisterControl(kLoopsLabel, loopsLabel_);
    dlg->RegisterControl(kLoops, loops_);
    dlg->RegisterControl(kMacroBudget, budget_);
    for (QLabel* label : {nameLabel_, recordDelaysLabel_, loopsLabel_, budget_}) label->setStyleSheet(kLabelStyle);
    record_->SetDialogCaptionStyle(9, QStringLiteral("Arial Unicode MS"));
    list_->setEditable(true);
    // Without this, Enter in the editable field could insert an item that has no macro in editor_,
    // and the item numbers would no longer match.
    list_->setInsertPolicy(QComboBox::NoInsert);
    // Typing renames the macro shown: no completion from the other names may take over the field.
    list_->setCompleter(nullptr);
    list_->lineEdit()->setMaxLength(static_cast<int>(kMaxMacroNameChars));

    // Code that changes the list sets suppress_ first, so that half-built states are not shown.
    connect(list_, &QComboBox::currentIndexChanged, this, [this] {
        if (!suppress_) showSelected();
    });
    // textEdited comes only from the user's typing, not from setText, so renameMacro can write the
    // field without calling itself again. The loop count field relies on the same thing.
    connect(list_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { renameMacro(text); });
    connect(add_, &QAbstractButton::clicked, this, [this] { addMacro(); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteMacro(); });
    connect(record_, &QAbstractButton::clicked, this, [this] {
        if (recording()) {
            stopRecording();
        } else {
            startRecording();
        }
    });
    connect(recordDelays_, &QCheckBox::clicked, this, [this](bool on) { setRecordDelays(on); });
    connect(loops_, &QLineEdit::textEdited, this, [this](const QString& text) { onLoopsEdited(text); });
    actions_->onModified = [this] { modified(); };
    // A delay edit and a recording exclude each other: starting the edit stops the recording, and
    // startRecording() ends an open edit.
    actions_->onDelayEditStarting = [this] { stopRecording(); };
    recorder_->onKey = [this](KeyCode key, bool release, uint64_t timeMs) { onRecordedKey(key, release, timeMs); };
}

CompositeMacroPage::~CompositeMacroPage() {
    // The dialog is gone by now: nobody is told.
    onRecordingChanged = nullptr;
    stopRecording();
}

void CompositeMacroPage::place(const CIniFile& layout, const SkinImageSet& images) {
    PlaceControl(nameLabel_, layout, "BUTTONINFO", "MARCO_NAME_SETTING");
    PlaceControl(list_, layout, "BUTTONINFO", "FUNC_MACRO_LIST");
    PlaceImageButton(add_, layout, "BUTTONINFO", "FUNC_MACRO_ADD", images);
    PlaceImageButton(delete_, layout, "BUTTONINFO", "FUNC_MACRO_DELETE", images);
    PlaceImageButton(record_, layout, "BUTTONINFO", "FUNC_MACRO_RECORD", images);
    PlaceControl(recordDelays_, layout, "BUTTONINFO", "FUNC_MACRO_RECORD_DELAY");
    PlaceControl(recordDelaysLabel_, layout, "BUTTONINFO", "FUNC_MACRO_RECORD_DELAY2");
    PlaceControl(loopsLabel_, layout, "BUTTONINFO", "FUNC_MACRO_CYCLES_PROMPT");
    PlaceControl(loops_, layout, "BUTTONINFO", "FUNC_MACRO_CYCLES");
    PlaceControl(budget_, layout, "BUTTONINFO", "FUNC_MACRO_BUDGET");
    actions_->place(layout, images);
}

// lang_ is set first because updateRecordButton() and updateBudget() read it to choose their
// texts.
void CompositeMacroPage::applyLanguage(int lang) {
    lang_ = lang;
    auto text = [lang](std::string_view key) { return QString::fromStdString(LangText(key, lang)); };
    nameLabel_->setText(text("MACRO_NAME_SETTING"));
    loopsLabel_->setText(text("MACRO_CYCLES"));
    recordDelaysLabel_->setText(text("RECORD_DELAY"));
    add_->SetToolTipText(text("MACRO_ADD_TIP"));
    delete_->SetToolTipText(text("MACRO_DELETE_TIP"));
    actions_->applyLanguage(lang);
    updateRecordButton();
    updateBudget();
}

// Hiding the page also ends a recording, so keys are not added to a macro the user can no longer
// see.
void CompositeMacroPage::setVisible(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{nameLabel_, list_, add_, delete_, record_, recordDelays_,
                                                      recordDelaysLabel_, loopsLabel_, loops_, budget_})
        w->setVisible(visible);
    actions_->setVisible(visible);
    if (!visible) stopRecording();
}

// The recording is stopped before the copies are replaced, since recorded keys are written into
// the selected copy.
void CompositeMacroPage::load(uint16_t selectId) {
    stopRecording();
    editor_.Load();
    const int stored = ReadRecordDelays(LangText("MACRO_ACTION_RECORD_DELAY", lang_));
    // Only a stored value of 1 turns delays on; any other value counts as off.
    clock_.recordDelays = stored == 1;
    recordDelays_->setChecked(clock_.recordDelays);
    // Clearing the list and adding its first item both change the current index, which would show
    // a macro before the list is complete.
    suppress_ = true;
    list_->clear();
    for (const MacroRecord& m : editor_.Copies()) list_->addItem(QString::fromStdString(MacroName(m)));
    const int found = editor_.IndexOfId(selectId);
    // An id of 0 or one that is not found selects the first macro, and an empty list selects
    // nothing. With ids 3, 7 and 9, load(7) selects item 1 and load(5) selects item 0.
    list_->setCurrentIndex(editor_.Count() == 0 ? -1 : (selectId != 0 && found >= 0 ? found : 0));
    suppress_ = false;
    showSelected();
}

void CompositeMacroPage::discard() {
    stopRecording();
    // The action list was handed a pointer to a copy, so it has to let go before the copies are
    // cleared.
    actions_->show(nullptr);
    editor_.Clear();
}

// Gives null when no macro is selected, so callers check the result before using it.
MacroRecord* CompositeMacroPage::selected() { return editor_.At(list_->currentIndex()); }

uint16_t CompositeMacroPage::selectedId() const {
    const MacroRecord* m = editor_.At(list_->currentIndex());
    return m ? m->id : 0;
}

int CompositeMacroPage::loops() const { return shownLoops_; }

int CompositeMacroPage::applyMacros() {
    stopRecording();
    const int changed = ApplyMacros(editor_.Copies());
    // The copies are now the table: none of them is new any more, so a second Apply keeps the
    // keys that were given a macro made in this opening.
    if (changed >= 0) editor_.MarkApplied();
    return changed;
}

void CompositeMacroPage::showSelected() {
    MacroRecord* m = selected();
    // A stored count of 0 is shown as 1, but the record itself keeps its 0 until the user edits
    // the field.
    shownLoops_ = m ? std::clamp<int>(m->cycles, 1, 255) : 1;
    loops_->setText(m ? QString::number(shownLoops_) : QString());
    loops_->setEnabled(m != nullptr);
    record_->setEnabled(m != nullptr);
    actions_->show(m);
    updateBudget();
}

void CompositeMacroPage::addMacro() {
    const int at = editor_.AddMacro(LangText("MACRO_NEW_PREFIX", lang_));
    if (at == MacroListFull) {
        ShowMessageBox(FormatTextWithNumber(LangText("MACRO_ERR_MAX", lang_), static_cast<long long>(kMaxMacros)));
        return;
    }
    // The new item is appended, so this relies on the new macro's index being the last one. The
    // selection signal is held back and showSelected() runs once afterwards.
    suppress_ = true;
    list_->addItem(QString::fromStdString(MacroName(*editor_.At(at))));
    list_->setCurrentIndex(at);
    suppress_ = false;
    showSelected();
    modified();
}

void CompositeMacroPage::deleteMacro() {
    const int index = list_->currentIndex();
    if (!editor_.At(index)) return;
    // Only an explicit Yes deletes a macro that needs confirmation; any other answer leaves
    // everything as it was.
    if (editor_.DeleteNeedsConfirmation(index) &&
        ShowMessageBox(LangText("MACRO_DELETE_CONFIRM_OF_KEYS", lang_), {MessageBoxButtons::YesNo, true, false}) !=
            IDYES)
        return;
    // The action list drops its pointer before the record it refers to is removed.
    actions_->show(nullptr);
    // Delete returns the index to select afterwards, which is valid only once the item is gone
    // from list_ too.
    const int next = editor_.Delete(index);
    suppress_ = true;
    list_->removeItem(index);
    list_->setCurrentIndex(next);
    suppress_ = false;
    showSelected();
    modified();
}

void CompositeMacroPage::renameMacro(const QString& text) {
    // Read before Rename, because typing into an empty list makes the first macro, and the count
    // afterwards would hide that.
    const bool wasEmpty = editor_.Count() == 0;
    const int at = editor_.Rename(list_->currentIndex(), text.toStdString());
    if (at < 0) return;
    const QString name = QString::fromStdString(MacroName(*editor_.At(at)));
    // Changing the item's text rewrites the field; the cursor stays where the user types.
    const int cursor = list_->lineEdit()->cursorPosition();
    suppress_ = true;
    if (wasEmpty) {
        list_->addItem(name);
        list_->setCurrentIndex(at);
    } else {
        list_->setItemText(at, name);
    }
    suppress_ = false;
    // The stored name can differ from what was typed, and the field must show the stored one. The
    // cursor is then limited to its length: a cursor at 12 in a name of 10 characters moves to 10.
    if (list_->lineEdit()->text() != name) list_->lineEdit()->setText(name);
    list_->lineEdit()->setCursorPosition(std::min(cursor, static_cast<int>(name.size())));
    // Only a newly made macro needs its loop count and actions shown; a rename leaves them
    // unchanged.
    if (wasEmpty) showSelected();
    modified();
}

void CompositeMacroPage::onLoopsEdited(const QString& text) {
    const std::optional<int> count = LoopCountFromText(text.trimmed().toStdString());
    if (!count) {
        // Not a number: the count stays as it was.
        loops_->setText(QString::number(shownLoops_));
        return;
    }
    shownLoops_ = *count;
    // The field is rewritten only when it differs, so ordinary typing does not move the cursor. A
    // typed " 7" is trimmed and becomes "7".
    if (loops_->text() != QString::number(*count)) loops_->setText(QString::number(*count));
    // The record keeps the count in one byte, so this relies on LoopCountFromText giving no more
    // than 255.
    if (MacroRecord* m = selected()) m->cycles = static_cast<uint8_t>(*count);
    modified();
}

void CompositeMacroPage::startRecording() {
    if (recording() || !selected()) return;
    // The open edit is ended before the recorder starts, so that typed keys do not serve both.
    actions_->list()->EndEdit(true);
    firstRecordedEvent_ = true;
    recorder_->start();
    AutomationLog("macro recording on");
    updateRecordButton();
    if (onRecordingChanged) onRecordingChanged();
}

// Does nothing when no recording runs, so other methods call it freely before they touch the
// copies.
void CompositeMacroPage::stopRecording() {
    if (!recording()) return;
    recorder_->stop();
    AutomationLog("macro recording off");
    updateRecordButton();
    if (onRecordingChanged) onRecordingChanged();
}

bool CompositeMacroPage::recording() const { return recorder_->recording(); }

void CompositeMacroPage::onRecordedKey(KeyCode key, bool release, uint64_t timeMs) {
    MacroRecord* m = selected();
    if (!m) return;
    if (firstRecordedEvent_) {
        firstRecordedEvent_ = false;
        // The first event has no earlier one to measure from, so the start of the recording stands
        // in. Started at 1000 ms with a first key at 1250 ms, the gap is 250 ms.
        clock_.lastEventMs = recorder_->startTimeMs();
    }
    const int selectedRow = actions_->selectedRow();
    const int before = static_cast<int>(MacroActionCount(*m));
    const int last = RecordKeyEvent(*m, selectedRow, key, release, timeMs, clock_);
    // One key event may add more than one action, so the number added is taken from the counts
    // before and after. With last 5 and two added, the new rows are 4 and 5, and the first is 5 -
    // 2 + 1 = 4.
    const int added = static_cast<int>(MacroActionCount(*m)) - before;
    if (last < 0 || added == 0) return;  // the macro is full
    actions_->rowsInserted(last - added + 1, added, last);
    modified();
}

void CompositeMacroPage::setRecordDelays(bool on) {
    // The clock is changed at once, so the choice also applies to the next event of a running
    // recording.
    clock_.recordDelays = on;
    WriteRecordDelays(LangText("MACRO_ACTION_RECORD_DELAY", lang_), on ? 1 : 0);
}

void CompositeMacroPage::updateRecordButton() {
    const bool on = recording();
    record_->setText(QString::fromStdString(LangText(on ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD", lang_)));
    record_->SetChecked(on);
    // While recording, the user cannot switch, add or delete macros, so the keys keep going into
    // the macro that was selected at the start. The record button stays enabled, as it is also the
    // stop button.
    for (QWidget* w : std::initializer_list<QWidget*>{add_, delete_, list_}) w->setEnabled(!on);
}

void CompositeMacroPage::updateBudget() {
    // The budget covers all the copies, not just the selected macro, and includes edits that have
    // not been applied.
    const MacroBudgetView view = MacroBudgetAgainst(editor_.Copies(), Device().macroCapacity.load());
    std::string text;
    const QString* style = &kLabelStyle;
    // Without a known capacity only the used bytes are shown. Otherwise the text gets both
    // figures, such as "1200 / 4096", and the state picks its wording and colour.
    if (view.state == BudgetState::Unknown) {
        text = FormatTextWithNumber(LangText("MACRO_BUDGET_UNKNOWN", lang_), view.usedBytes);
    } else {
        const std::string figures = std::to_string(view.usedBytes) + " / " + std::to_string(view.capacityBytes);
        const char* key = "MACRO_BUDGET";
        if (view.state == BudgetState::NamesDropped) {
            key = "MACRO_BUDGET_NO_NAMES";
            style = &kWarningStyle;
        } else if (view.state == BudgetState::TooBig) {
            key = "MACRO_BUDGET_TOO_BIG";
            style = &kErrorStyle;
        }
        text = FormatTextWithString(LangText(key, lang_), figures);
    }
    budget_->setText(QString::fromStdString(text));
    budget_->setStyleSheet(*style);
    budget_->setProperty("budgetState", static_cast<int>(view.state));
}

// Handlers call this after the copy has changed, since the budget is worked out from the copies as
// they stand.
void CompositeMacroPage::modified() {
    updateBudget();
    if (onModified) onModified();
}

}  // namespace keyvane

#include "ui/key_panel.h"

#include <QAbstractButton>

#include "controls/base_dialog.h"
#include "controls/png_button.h"
#include "device/apply_config.h"
#include "device/device_state.h"
#include "device/key_button_looks.h"
#include "device/upload.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "model/lang_text.h"
#include "model/profile_blocks.h"
#include "model/upload_messages.h"
#include "platform/paths.h"
#include "ui/automation_log.h"
#include "ui/busy_indicator.h"
#include "ui/composite_dlg.h"
#include "ui/control_ids/main.h"
#include "ui/key_buttons.h"
#include "ui/message_box.h"

namespace keyvane {

using namespace main_ids;

KeyPanel::KeyPanel(CBaseDialog& window, const SkinImageSet& mainPictures, BusyIndicator& busy)
    : QObject(&window), window_(window), main_(mainPictures), busy_(busy) {
    // Key and G buttons show an assignment with the checked picture (a look of its own, unlike
    // hover and pressed); in colour selection they show the colour pair.
    colourPictures_.Prepare(DataFolder(), state_files::kColourPair, window.size());
    keys_ = std::make_unique<KeyButtonView>([this](int id) { return button(id); }, colourPictures_.slot(0),
                                            colourPictures_.slot(1));
    auto showAssignedPressed = [this](int id) {
        if (CPngButton* b = button(id))
            b->SetPicturesOnly(main_.slot(kSlotNormal), main_.slot(kSlotHover), main_.slot(kSlotPressed),
                               main_.slot(kSlotDisabled), main_.slot(kSlotChecked));
    };
    for (const KeyButton& key : KeyButtonMap) showAssignedPressed(key.controlId);
    for (int id : GButtonControlIds) showAssignedPressed(id);
    auto onClick = [this](int id, void (KeyPanel::*handler)(int)) {
        if (CPngButton* b = button(id))
            connect(b, &QAbstractButton::clicked, this, [this, id, handler] { (this->*handler)(id); });
    };
    for (const KeyButton& key : KeyButtonMap) onClick(key.controlId, &KeyPanel::KeyButtonClicked);
    for (int id = kFirstD; id <= kLastD; ++id) onClick(id, &KeyPanel::KeyButtonClicked);
    onClick(kFn, &KeyPanel::KeyButtonClicked);
    for (int id : GButtonControlIds) onClick(id, &KeyPanel::OpenKeyEditor);
    onClick(kMacro, &KeyPanel::OpenKeyEditor);

    connect(button(kApply), &QAbstractButton::clicked, this, [this] { ApplyNow(); });
    connect(button(kRestoreDefaults), &QAbstractButton::clicked, this, [this] { RestoreDefaults(); });
    connect(button(kSwitch), &QAbstractButton::clicked, this, [this] { ToggleColourMode(); });
    // The Switch caption names the mode in full, on a row of its own.
    button(kSwitch)->SetDialogCaptionStyle();
    Edits().colourMode = 0;
    updateSwitchCaption();
}

KeyPanel::~KeyPanel() = default;

CPngButton* KeyPanel::button(int id) const { return qobject_cast<CPngButton*>(window_.Control(id)); }

void KeyPanel::updateSwitchCaption() {
    CPngButton* b = button(kSwitch);
    if (!b) return;
    const int lang = CurrentLanguageIndex();
    b->setText(QString::fromStdString(
        LangText(Edits().colourMode == 1 ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT", lang)));
    // Colour selection only marks keys in the profile file: the tooltip says so.
    b->SetToolTipText(QString::fromStdString(LangText("MAIN_SWITCH_TIP", lang)));
}

void KeyPanel::ConfigurationChanged() { setApplyEnabled(true); }

void KeyPanel::setApplyEnabled(bool enabled) {
    Edits().unsavedChanges = enabled;
    CPngButton* b = button(kApply);
    if (!b) return;
    if (b->isEnabled() != enabled) AutomationLog(enabled ? "apply enabled" : "apply disabled");
    b->setEnabled(enabled);
}

void KeyPanel::KeyButtonClicked(int id) {
    if (takesKeyClick && takesKeyClick(id)) return;
    // D1-D6 have no job of their own: only their light can be set, and a click says how.
    if (id >= kFirstD && id <= kLastD) {
        ShowMessageBox(LangText("LIGHT_D_KEYS_ONLY", CurrentLanguageIndex()));
        return;
    }
    OpenKeyEditor(id);
}

void KeyPanel::OpenKeyEditor(int id) {
    const auto place = EntryOfButton(id, CurrentGBank());
    if (!place) return;  // D buttons, Fn
    if (Edits().colourMode == 1) {
        ToggleColourFlag(ShownProfile(), place->flagPosition);
        keys_->RedrawButton(id);
        ConfigurationChanged();
        return;
    }
    // The macro button opens the editor of G9 in macro-only mode.
    const int editorButton = id == kMacro ? GButtonControlIds.back() : id;
    AutomationLog("keyeditor slot " + std::to_string(place->slot) + " button " + std::to_string(editorButton));
    Keyvane_DlgComposite dialog(&window_);
    WatchKeyDialog(dialog);
    dialog.Open(place->slot, id);
}

void KeyPanel::WatchKeyDialog(Keyvane_DlgComposite& dialog) {
    // What the dialog applied shows on the keys at once, and waits for Apply.
    connect(&dialog, &Keyvane_DlgComposite::keyApplied, this, [this] {
        keys_->RefreshKeyCaptions();
        ConfigurationChanged();
    });
    connect(&dialog, &Keyvane_DlgComposite::helpRequested, this, &KeyPanel::helpRequested);
}

void KeyPanel::ToggleColourMode() {
    Edits().colourMode = 1 - Edits().colourMode;
    colourPictures_.Render();  // decoded when first needed
    updateSwitchCaption();
    keys_->RedrawKeyButtons();
}

void KeyPanel::ShowProfile() {
    Edits().colourMode = 0;
    updateSwitchCaption();
    keys_->RedrawKeyButtons();
}

void KeyPanel::ApplyLanguage(int index) {
    updateSwitchCaption();
    keys_->RefreshKeyCaptions(index);
}

void KeyPanel::ApplyNow() {
    busy_.begin();
    ApplyOutcome result;
    const bool pending = Edits().unsavedChanges;
    if (pending) {
        result = ApplyWorkingConfig(/*allProfiles=*/false);
        if (result.ok()) {
            setApplyEnabled(false);
            keys_->RefreshKeyCaptions();
        }
    }
    busy_.end();
    if (!pending) return;
    // The locks are free again: what the upload came to is told now.
    ShowTopmostMessages(UploadMessageKeys(result.upload));
    AutomationLog("apply " + std::to_string(result.save) + " " + std::to_string(UploadResult(result.upload)));
}

void KeyPanel::RestoreDefaults() {
    const int answer = ShowMessageBox(LangText("MAIN_PROMPT_DEFAULT", CurrentLanguageIndex()),
                                      {MessageBoxButtons::YesNo, true, false});
    if (answer != IDYES) return;
    ResetProfileKeys(ShownProfile(), CurrentGBank());
    keys_->CaptionAllDefault();
    ConfigurationChanged();
    Q_EMIT defaultsRestored();
    ApplyNow();
}

}  // namespace keyvane

// The main window's key buttons, Switch, Apply and Restore defaults.
#include <QAbstractButton>

#include "ui/automation_log.h"
#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "controls/png_button.h"
#include "controls/skin_image_set.h"
#include "controls/skin_placement.h"
#include "device/device_state.h"
#include "device/upload.h"
#include "model/apply_config.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "model/lang_text.h"
#include "model/profile_blocks.h"
#include "platform/paths.h"
#include "platform/window_messages.h"
#include "ui/busy_indicator.h"
#include "ui/composite_dlg.h"
#include "ui/control_ids/main.h"
#include "ui/key_buttons.h"
#include "ui/lighting_panel.h"

namespace keyvane {

using namespace main_ids;

void CKeyvaneDlg::buildKeyControls() {
    // Key and G buttons show an assignment with the checked picture (a look of its own, unlike
    // hover and pressed); in colour selection they show the colour pair.
    colourPictures_.Prepare(DataFolder(), state_files::kColourPair, size());
    keys_ = std::make_unique<KeyButtonView>([this](int id) { return button(id); }, colourPictures_.slot(0),
                                            colourPictures_.slot(1));
    auto showAssignedPressed = [this](int id) {
        if (CPngButton* b = button(id))
            b->SetPicturesOnly(mainPictures_.slot(kSlotNormal), mainPictures_.slot(kSlotHover),
                               mainPictures_.slot(kSlotPressed), mainPictures_.slot(kSlotDisabled),
                               mainPictures_.slot(kSlotChecked));
    };
    for (const KeyButton& key : KeyButtonMap) showAssignedPressed(key.controlId);
    for (int id : GButtonControlIds) showAssignedPressed(id);
    auto onClick = [this](int id, auto handler) {
        if (CPngButton* b = button(id)) connect(b, &QAbstractButton::clicked, this, [this, id, handler] { (this->*handler)(id); });
    };
    for (const KeyButton& key : KeyButtonMap) onClick(key.controlId, &CKeyvaneDlg::KeyButtonClicked);
    for (int id = kFirstD; id <= kLastD; ++id) onClick(id, &CKeyvaneDlg::KeyButtonClicked);
    onClick(FnButtonControlId, &CKeyvaneDlg::KeyButtonClicked);
    for (int id : GButtonControlIds) onClick(id, &CKeyvaneDlg::OpenKeyEditor);
    onClick(MacroButtonControlId, &CKeyvaneDlg::OpenKeyEditor);

    connect(button(kApply), &QAbstractButton::clicked, this, [this] { ApplyNow(); });
    connect(button(kRestoreDefaults), &QAbstractButton::clicked, this, [this] { RestoreDefaults(); });
    connect(button(kButtonMenu), &QAbstractButton::clicked, this, [this] { ShowButtonMenu(); });
    connect(button(kSwitch), &QAbstractButton::clicked, this, [this] { ToggleColourMode(); });
    for (int k = 0; k < 3; ++k)
        connect(button(kProfile1 + k), &QAbstractButton::clicked, this, [this, k] { OnProfileButton(k); });
    connect(button(kProfileName), &QAbstractButton::clicked, this, [this] { OpenProfileManager(); });

    busy_ = new BusyIndicator(this, (DataFolder() / kMainLayout).parent_path(),
                              [this] { startHubTimer(TIMER_BUSY_ANIMATION, 50); },
                              [this] { stopHubTimer(TIMER_BUSY_ANIMATION); });
    PlaceControl(busy_, layout(), "BUTTONINFO", "CONTROL_JDTStatic");
    RegisterControl(kBusyIndicator, busy_);

    // The Switch caption names the mode in full, on a row of its own.
    button(kSwitch)->SetDialogCaptionStyle();
    Edits().colourMode = 0;
    updateSwitchCaption();
    BuildProfileMenu(true);
}

void CKeyvaneDlg::updateSwitchCaption() {
    CPngButton* b = button(kSwitch);
    if (!b) return;
    const int lang = CurrentLanguageIndex();
    b->setText(QString::fromStdString(
        LangText(Edits().colourMode == 1 ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT", lang)));
    // Colour selection only marks keys in the profile file: the tooltip says so.
    b->SetToolTipText(QString::fromStdString(LangText("MAIN_SWITCH_TIP", lang)));
}

void CKeyvaneDlg::ConfigurationChanged() { setApplyEnabled(true); }

void CKeyvaneDlg::KeyButtonClicked(int id) {
    if (keyLightEditorClick(id)) return;
    // D1-D6 have no job of their own: only their light can be set, and a click says how.
    if (id >= kFirstD && id <= kLastD) {
        bridge_->messageBox(LangText("LIGHT_D_KEYS_ONLY", CurrentLanguageIndex()), "", {});
        return;
    }
    OpenKeyEditor(id);
}

// What a click does depends on the Switch mode. The button and the G bank in force are first
// translated into an entry; in colour mode the click only flips that entry's colour flag,
// otherwise the editor dialog opens on the entry's slot.
void CKeyvaneDlg::OpenKeyEditor(int id) {
    const auto place = EntryOfButton(id, CurrentGBank());
    if (!place) return;  // D buttons, Fn
    if (Edits().colourMode == 1) {
        // The flag belongs to the profile shown. Only this button is redrawn, and Apply is enabled
        // because the change still has to be applied.
        ToggleColourFlag(KeyButtonView::ShownProfile(), place->flagPosition);
        keys_->RedrawButton(id);
        ConfigurationChanged();
        return;
    }
    // The macro button opens the editor of G9 in macro-only mode.
    const int editorButton = id == MacroButtonControlId ? GButtonControlIds.back() : id;
    // The substituted G9 id goes into the log only; the dialog below receives the id that was
    // clicked, so the macro button can still be told from G9.
    AutomationLog("keyeditor slot " + std::to_string(place->slot) + " button " + std::to_string(editorButton));
    OpenCompositeDialog(this, place->slot, id);
}

// Subtracting from 1 swaps 0 and 1, so colourMode must hold no other value. The pictures are
// rendered before the key buttons are redrawn, since the redraw may need them in the new mode.
void CKeyvaneDlg::ToggleColourMode() {
    Edits().colourMode = 1 - Edits().colourMode;
    colourPictures_.Render();  // decoded when first needed
    updateSwitchCaption();
    keys_->RedrawKeyButtons();
}

// Uploads the working configuration when there are unsaved changes. On failure Apply stays
// enabled, so the user can try again, and the captions are not refreshed. With nothing pending the
// busy indicator just begins and ends, and nothing is logged.
void CKeyvaneDlg::ApplyNow() {
    busy_->begin();
    ApplyResult result;
    // Read once before the upload, so the test after it still tells whether there was something to
    // apply at the click.
    const bool pending = Edits().unsavedChanges;
    if (pending) {
        result = ApplyWorkingConfig(false);
        if (result.ok()) {
            setApplyEnabled(false);
            keys_->RefreshKeyCaptions();
        }
    }
    busy_->end();
    if (!pending) return;
    // A keyboard that did not keep the configuration has been told by the upload itself.
    AutomationLog("apply " + std::to_string(result.save) + " " + std::to_string(result.upload));
}

// Resets the keys of the shown profile for the G bank in force, after a Yes. The lighting is
// restored before ApplyNow so that both go out in the same upload; placed after it, the lighting
// would wait for the next Apply.
void CKeyvaneDlg::RestoreDefaults() {
    const int answer = bridge_->messageBox(LangText("MAIN_PROMPT_DEFAULT", CurrentLanguageIndex()), "",
                                           {MessageBoxButtons::YesNo, true, false});
    if (answer != IDYES) return;
    ResetProfileKeys(KeyButtonView::ShownProfile(), CurrentGBank());
    keys_->CaptionAllDefault();
    ConfigurationChanged();
    restoreDefaultLighting();
    ApplyNow();
}

bool CKeyvaneDlg::keyLightEditorClick(int id) {
    // While the key lighting editor is on, a key click paints or erases the key's light.
    if (!lighting_ || !lighting_->KeyLightEditorOn()) return false;
    // Other effects have no light of a key's own: the click says what to do instead of nothing.
    if (!lighting_->model().PerKeyEffectSelected()) {
        bridge_->messageBox(LangText("LIGHT_KEYS_NEED_PER_KEY", CurrentLanguageIndex()), "", {});
        return true;
    }
    lighting_->ToggleKeyLight(id);
    return true;
}

// Does nothing unless the key lighting editor is on, so Restore defaults otherwise leaves the
// lighting as it is.
void CKeyvaneDlg::restoreDefaultLighting() {
    if (lighting_ && lighting_->KeyLightEditorOn()) lighting_->RestoreDefaultLighting();
}

}  // namespace keyvane

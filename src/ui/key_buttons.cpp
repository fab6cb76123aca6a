#include "ui/key_buttons.h"

#include <mutex>

#include "controls/png_button.h"
#include "device/device_state.h"
#include "device/key_action_encoding.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "model/key_captions.h"
#include "model/lang_text.h"
#include "model/working_config.h"

namespace keyvane {

namespace {

constexpr KeyEntry kUnassigned{};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// The entry at position of the shown block; an unassigned entry when there is no image.
const KeyEntry& EntryAt(int profile, int position) {
    const ConfigImage* image = Working().image.get();
    return image ? image->entries[EntryIndex(profile, position)] : kUnassigned;
}

// An assignment the keyboard's default table has no position for stays in the profile file.
std::string FileOnlyPart(const KeyCaptions& captions, int slot, const KeyEntry& entry) {
    return IsAssigned(entry) && !SlotOnKeyboard(CurrentDefaultKeyActions(), slot) ? captions.FileOnly() : std::string();
}

}  // namespace

int KeyButtonView::ShownProfile() {
    const int active = Device().activeProfile.load();
    return active >= 0 && active < kProfileBlocks ? active : 0;
}

void KeyButtonView::ShowLook(CPngButton* button, const KeyEntry& entry, int flagPosition) const {
    const bool colourMode = Edits().colourMode == 1;
    const bool flag = EntryAt(ShownProfile(), flagPosition).colourFlag != 0;
    button->SetChecked(IsAssigned(entry));
    button->SetAlternate(colourOff_, colourOn_, colourMode, flag ? 1 : 0);
}

void KeyButtonView::captionKey(const KeyCaptions& captions, CPngButton* button, KeyCode keyCode,
                               const KeyEntry& entry) const {
    if (!button) return;
    std::lock_guard lock(workingLock);
    const int position = KeyButtonIndexFromControl(button->controlId());
    ShowLook(button, entry, position < 0 ? 0 : position);
    button->SetToolTipText(Qs(captions.Key(keyCode, entry, Working().macros.records) + FileOnlyPart(captions, SlotFromCode(keyCode), entry)));
}

void KeyButtonView::captionGKey(const KeyCaptions& captions, CPngButton* button, int n, const KeyEntry& entry) const {
    if (!button) return;
    std::lock_guard lock(workingLock);
    ShowLook(button, entry, CurrentGBank() * kGKeysPerBank + n);
    button->SetToolTipText(Qs(captions.GKey(n, entry, Working().macros.records) +
                              FileOnlyPart(captions, GKeySlot(CurrentGBank(), n + 1), entry)));
}

void KeyButtonView::CaptionKey(CPngButton* button, KeyCode keyCode, const KeyEntry& entry) const {
    captionKey(KeyCaptions(CurrentLanguageIndex()), button, keyCode, entry);
}

void KeyButtonView::CaptionGKey(CPngButton* button, int n, const KeyEntry& entry) const {
    captionGKey(KeyCaptions(CurrentLanguageIndex()), button, n, entry);
}

void KeyButtonView::refreshGButtons(const KeyCaptions& captions) const {
    std::lock_guard lock(workingLock);
    const int profile = ShownProfile();
    const int bank = CurrentGBank();
    for (int n = 0; n < kGKeysPerBank; ++n)
        captionGKey(captions, button_(GButtonControlIds[n]), n, EntryAt(profile, GKeySlot(bank, n + 1)));
}

void KeyButtonView::RefreshGButtons() const { refreshGButtons(KeyCaptions(CurrentLanguageIndex())); }

void KeyButtonView::RefreshKeyCaptions(int language) const {
    const KeyCaptions captions(language < 0 ? CurrentLanguageIndex() : language);
    std::lock_guard lock(workingLock);
    refreshGButtons(captions);
    const int profile = ShownProfile();
    for (const KeyButton& key : KeyButtonMap)
        captionKey(captions, button_(key.controlId), key.code, EntryAt(profile, SlotFromCode(key.code)));
}

void KeyButtonView::CaptionResetKey(int slot) const {
    const int bank = CurrentGBank();
    for (int n = 0; n < kGKeysPerBank; ++n)
        if (GKeySlot(bank, n + 1) == slot) return CaptionGKey(button_(GButtonControlIds[n]), n, kUnassigned);
    for (const KeyButton& key : KeyButtonMap)
        if (SlotFromCode(key.code) == slot) return CaptionKey(button_(key.controlId), key.code, kUnassigned);
}

void KeyButtonView::CaptionAllDefault() const {
    const KeyCaptions captions(CurrentLanguageIndex());
    for (int n = 0; n < kGKeysPerBank; ++n) captionGKey(captions, button_(GButtonControlIds[n]), n, kUnassigned);
    for (const KeyButton& key : KeyButtonMap) captionKey(captions, button_(key.controlId), key.code, kUnassigned);
}

void KeyButtonView::RedrawButton(int controlId) const {
    const auto place = EntryOfButton(controlId, CurrentGBank());
    if (!place) return;
    if (controlId == MacroButtonControlId) controlId = GButtonControlIds.back();
    CPngButton* button = button_(controlId);
    if (!button) return;
    std::lock_guard lock(workingLock);
    ShowLook(button, EntryAt(ShownProfile(), place->slot), place->flagPosition);
}

void KeyButtonView::RedrawKeyButtons() const {
    std::lock_guard lock(workingLock);
    for (int id : GButtonControlIds) RedrawButton(id);
    for (const KeyButton& key : KeyButtonMap) RedrawButton(key.controlId);
}

}  // namespace keyvane

/*
 * Turns working configuration entries into what the buttons display. Both public functions take
 * workingLock, settle the profile and bank, and leave each button to LookOf, which finds its
 * entry, reads the colour flag and builds the caption under that lock. The looks own their
 * strings, so they stay usable after the lock is released.
 */
#include "device/key_button_looks.h"

#include <mutex>

#include "device/device_state.h"
#include "device/key_action_encoding.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "model/working_config.h"

namespace keyvane {

namespace {

constexpr KeyEntry kUnassigned{};

// The entry at position of block profile; an unassigned entry when there is no image. Under
// workingLock.
const KeyEntry& EntryAt(int profile, int position) {
    // The reference points into the image, which a reload frees under workingLock, so it must not
    // outlive the lock.
    const ConfigImage* image = Working().image.get();
    return image ? image->entries[EntryIndex(profile, position)] : kUnassigned;
}

// Under workingLock.
std::optional<KeyButtonLook> LookOf(int controlId, const KeyCaptions* captions, bool unassigned, int profile,
                                    int bank) {
    const auto place = EntryOfButton(controlId, bank);
    if (!place) return std::nullopt;
    // The place was found under the macro button's own ID; from here on the last G button's ID
    // stands in, so two requested IDs can give looks with the same controlId.
    const int shownId = controlId == MacroButtonControlId ? GButtonControlIds.back() : controlId;
    const KeyEntry& entry = unassigned ? kUnassigned : EntryAt(profile, place->slot);
    KeyButtonLook look{shownId, IsAssigned(entry), EntryAt(profile, place->flagPosition).colourFlag != 0, {}};
    if (!captions) return look;
    const std::span<const MacroRecord> macros = Working().macros.records;
    const int keyIndex = KeyButtonIndexFromControl(shownId);
    look.caption = keyIndex >= 0 ? captions->Key(KeyButtonMap[keyIndex].code, entry, macros)
                                 : captions->GKey(place->flagPosition % kGKeysPerBank, entry, macros);
    // An assignment the keyboard's default table has no position for stays in the profile file.
    if (IsAssigned(entry) && !SlotOnKeyboard(CurrentDefaultKeyActions(), place->slot))
        look.caption += captions->FileOnly();
    return look;
}

}  // namespace

int ShownProfile() {
    const int active = Device().activeProfile.load();
    return active >= 0 && active < kProfileBlocks ? active : 0;
}

std::optional<KeyButtonLook> KeyButtonLookOf(int controlId, const KeyCaptions* captions, bool unassigned) {
    std::lock_guard lock(workingLock);
    return LookOf(controlId, captions, unassigned, ShownProfile(), CurrentGBank());
}

std::vector<KeyButtonLook> KeyButtonLooksOf(const std::vector<int>& controlIds, const KeyCaptions* captions,
                                            bool unassigned) {
    // Controls without an entry are skipped, so the result can be shorter than controlIds: match
    // looks by controlId, not by index.
    std::vector<KeyButtonLook> looks;
    looks.reserve(controlIds.size());
    std::lock_guard lock(workingLock);
    const int profile = ShownProfile();
    const int bank = CurrentGBank();
    for (int id : controlIds)
        if (auto look = LookOf(id, captions, unassigned, profile, bank)) looks.push_back(std::move(*look));
    return looks;
}

}  // namespace keyvane

/*
 * Maps buttons to entries of a profile block and changes those entries. A button's assignment and
 * its colour flag can sit in different entries, so EntryOfButton returns both positions.
 * ToggleColourFlag and DiscardEdits hold workingLock while they use the working configuration;
 * WriteEntryAction locks nothing and works on whatever entry it is handed.
 */
#include "model/entry_edits.h"

#include <mutex>

#include "model/key_button_map.h"
#include "model/profile_store.h"
#include "model/working_config.h"

namespace keyvane {

std::optional<ButtonEntry> EntryOfButton(int controlId, int gBank) {
    // Becomes G9, which the loop finds at j = 8: in bank B that is slot 256 + 9 + 8 = 273 with
    // flag position 17.
    if (controlId == MacroButtonControlId) controlId = GButtonControlIds.back();
    const int bankOffset = gBank == 0 ? 0 : kGKeysPerBank;
    for (size_t j = 0; j < GButtonControlIds.size(); ++j)
        if (GButtonControlIds[j] == controlId)
            return ButtonEntry{kGSlotBankA + bankOffset + static_cast<int>(j), bankOffset + static_cast<int>(j)};
    const int k = KeyButtonIndexFromControl(controlId);
    if (k < 0) return std::nullopt;
    return ButtonEntry{SlotFromCode(KeyButtonMap[k].code), k};
}

uint16_t GIdentifierOfSlot(int slot) {
    if (slot < kGSlotBankA || slot >= kGSlotBankA + kGSlotCount) return 0;
    return GIdentifier(slot - kGSlotBankA);
}

void WriteEntryAction(KeyEntry& entry, uint16_t kind, uint16_t aux, uint32_t value) {
    entry.kind = kind;
    entry.aux = aux;
    entry.value = value;
}

std::optional<uint32_t> ToggleColourFlag(int profile, int position) {
    if (profile < 0 || profile >= kProfileBlocks || position < 0 || position >= kSlotsPerBlock) return std::nullopt;
    std::lock_guard lock(workingLock);
    if (!Working().image) return std::nullopt;
    KeyEntry& entry = Working().image->entries[EntryIndex(profile, position)];
    // Any nonzero flag counts as set and becomes 0.
    entry.colourFlag = entry.colourFlag ? 0 : 1;
    return entry.colourFlag;
}

int DiscardEdits(int profile) {
    if (profile < 0) return 0;
    std::lock_guard lock(workingLock);
    // Entries refer to strings and macro ids, so all three parts are dropped together before the
    // reload.
    ClearStringPool();
    FreeMacroTable();
    FreeImage();
    const int loaded = LoadImageFile(ProfileFilePath(profile));
    // A file that is missing or too short leaves no image; the editors always need one.
    if (!Working().image) MakeDefaultImage();
    return loaded;
}

}  // namespace keyvane

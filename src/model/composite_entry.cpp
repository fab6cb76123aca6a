/*
 * Translates the composite key dialog's choice into an entry's kind, aux and value, and moves such
 * actions in and out of the working image. BuildCompositeEntry only computes and touches no shared
 * state; its result reaches the image through WriteSlotAction. The read and the write each take
 * workingLock for their own duration, so a read followed by a write is not one atomic step.
 */
#include "model/composite_entry.h"

#include <algorithm>
#include <mutex>

#include "model/decimal_text.h"
#include "model/entry_edits.h"
#include "model/media_keys.h"
#include "model/working_config.h"

namespace keyvane {

int MouseItemOfCode(KeyCode code) {
    for (int i = 0; i < MouseFunctionCount; ++i)
        if (MouseFunctionCodes[i] == code) return i;
    return -1;
}

EntryAction BuildCompositeEntry(int targetSlot, const CompositeChoice& choice) {
    EntryAction action;
    action.kind = choice.page;
    // Set for every page first; only a play-macro entry with a macro replaces it below, since its
    // aux holds the loop count.
    action.aux = GIdentifierOfSlot(targetSlot);
    switch (choice.page) {
        case KindKey:
            if (choice.mouseMode) {
                // An item outside the list falls back to the first one, here 0x171; the media and
                // function pages do the same with 0.
                const int item = choice.mouseItem >= 0 && choice.mouseItem < MouseFunctionCount ? choice.mouseItem : 0;
                action.value = MouseFunctionCodes[item];
            } else {
                action.value = choice.capturedCode;
                // Slots are compared, not codes, because the target is known only by its slot.
                if (choice.capturedCode == 0 || SlotFromCode(choice.capturedCode) == targetSlot) {
                    action.kind = KindDefault;
                    action.value = 0;
                }
            }
            break;
        case KindPlayMacro:
            if (choice.macroId == 0) {
                action.kind = KindDefault;
            } else {
                action.value = choice.macroId;
                action.aux = choice.loops;
            }
            break;
        case KindMultimedia:
            action.value = choice.mediaItem >= 0 && choice.mediaItem < MediaKeyCount ? choice.mediaItem : 0;
            break;
        case KindFunction:
            action.value =
                choice.functionItem >= 0 && choice.functionItem < KeyboardFunctionCount ? choice.functionItem : 0;
            break;
        default:
            // The factory action, and kinds the dialog does not edit: no value of their own.
            action.value = 0;
            break;
    }
    return action;
}

namespace {
// Checked before EntryIndex is formed, so that an index outside the block cannot land on another
// profile's entry.
bool InRange(int profile, int slot) {
    return profile >= 0 && profile < kProfileBlocks && slot >= 0 && slot < kSlotsPerBlock;
}
}  // namespace

EntryAction ReadSlotAction(int profile, int slot) {
    if (!InRange(profile, slot)) return {};
    std::lock_guard lock(workingLock);
    if (!Working().image) return {};
    const KeyEntry& entry = Working().image->entries[EntryIndex(profile, slot)];
    return {entry.kind, entry.aux, entry.value};
}

bool WriteSlotAction(int profile, int slot, const EntryAction& action) {
    if (!InRange(profile, slot)) return false;
    std::lock_guard lock(workingLock);
    if (!Working().image) return false;
    const uint16_t index = EntryIndex(profile, slot);
    // The release gets only the index, so it has to come while the entry still holds its old
    // action; after the write the old string could no longer be found through it.
    ReleaseEntryString(index);
    WriteEntryAction(Working().image->entries[index], action.kind, action.aux, action.value);
    return true;
}

std::optional<int> LoopCountFromText(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    // The sign is taken off here and only remembered: "-5" gives 1, "+7" gives 7 and "300" gives
    // 255.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::optional<uint64_t> value = DecimalUpTo(text.substr(i), 1000);
    if (!value) return std::nullopt;
    if (negative || *value < 1) return 1;
    return static_cast<int>(std::min<uint64_t>(*value, 255));
}

int EditedProfile(int activeProfile) {
    return activeProfile >= 0 && activeProfile < kProfileBlocks ? activeProfile : 0;
}

}  // namespace keyvane

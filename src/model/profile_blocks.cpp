/*
 * Fills one profile block of an image from the actions a keyboard reports, and zeroes the entries
 * behind the main window's keys in the working image. Filling starts from a freshly initialised
 * block and writes an entry just where the action differs from the default. The default action
 * also tells which key a position belongs to, while DecodeAction turns the new action into kind
 * and value.
 */
#include "model/profile_blocks.h"

#include <cstring>

#include "model/key_button_map.h"
#include "model/key_table.h"
#include "model/media_keys.h"
#include "model/working_config.h"

namespace keyvane {

namespace {

// The assignment a key action stands for, as kind and value; disabled when nothing fits.
void DecodeAction(const KeyAction& a, KeyEntry& e) {
    // Only kind is preset; an unmatched type or usage leaves value as the block's initialisation
    // set it.
    e.kind = KindDisabled;
    switch (a.type) {
        case ActionTypeProgram:
            if (a.b1 == 1) {
                e.kind = KindPlayMacro;
                e.value = a.b2 + 1u;
            } else if (a.b1 == 2) {
                e.kind = KindStopMacro;
            } else if (a.b1 == 5) {
                e.kind = KindFunction;
                e.value = a.b2;
            }
            break;
        case ActionTypeConsumer:
            // b1 is the low byte and b2 the high one: 0x83 and 0x01 make usage 0x183, which is
            // index 0 in MediaKeyList.
            if (const int j = MediaIndexFromUsage(static_cast<uint16_t>(a.b1 | a.b2 << 8)); j >= 0) {
                e.kind = KindMultimedia;
                e.value = static_cast<uint32_t>(j);
            }
            break;
        case ActionTypeMouse:
            e.kind = KindKey;
            e.value = 0;
            if (a.b1 == 1 && a.b2 == 1) e.value = 0x171;
            if (a.b1 == 1 && a.b2 == 2) e.value = 0x172;
            if (a.b1 == 1 && a.b2 == 4) e.value = 0x173;
            if (a.b1 == 5 && a.b2 == 1) e.value = 0x161;
            if (a.b1 == 5 && a.b2 == 0xFF) e.value = 0x162;
            break;
        case ActionTypeKeyboard:
            if (a.b1 == 2) {
                if (const KeyCode code = CodeFromUsage(UsagePageKeyboard, a.b2); code != 0) {
                    e.kind = KindKey;
                    e.value = code;
                }
            } else if (a.b1 == 1) {
                e.kind = KindKey;
                e.value = CodeFromModifierBits(a.b2);
            }
            break;
        default: break;
    }
}

}  // namespace

void BlockFromKeyboard(ConfigImage& image, int block, std::span<const KeyAction, kKeyActionCount> keyActions,
                       std::span<const KeyAction, kKeyActionCount> defaultActions) {
    InitProfileBlock(image, block);
    for (int i = 0; i < kKeyActionCount; ++i) {
        if (keyActions[i] == defaultActions[i]) continue;
        const KeySlot slot = SlotFromCode(CodeFromAction(defaultActions[i]));
        // A position whose default action leads to no usable slot is passed over, so EntryIndex
        // gets slots of this block alone.
        if (slot == 0 || slot >= kSlotsPerBlock) continue;
        DecodeAction(keyActions[i], image.entries[EntryIndex(block, slot)]);
    }
}

void ResetProfileKeys(int profile, int gBank) {
    if (profile < 0 || profile >= kProfileBlocks || gBank < 0 || gBank > 1) return;
    std::lock_guard lock(workingLock);
    if (!Working().image) return;
    KeyEntry* entries = Working().image->entries;
    for (const KeyButton& button : KeyButtonMap) {
        const KeySlot slot = SlotFromCode(button.code);
        if (slot < kSlotsPerBlock) std::memset(&entries[EntryIndex(profile, slot)], 0, sizeof(KeyEntry));
    }
    // The bank's entries lie next to each other, so one memset from its first slot clears them.
    const int first = gBank == 0 ? kGSlotBankA : kGSlotBankB;
    std::memset(&entries[EntryIndex(profile, first)], 0, sizeof(KeyEntry) * kGKeysPerBank);
}

}  // namespace keyvane

/*
 * Checks two operations on a profile's block of key entries: BlockFromKeyboard, which turns
 * actions in the keyboard's own form into entries, and ResetProfileKeys, which puts entries back
 * to their default. The BlockFromKeyboard tests build local images and pass the defaults along
 * with the actions, because the default at a position tells which key slot that position stands
 * for. The reset test edits the shared working configuration and so holds workingLock throughout.
 */
#include "model/profile_blocks.h"

#include <gtest/gtest.h>

#include <array>

#include "model/key_button_map.h"
#include "model/key_table.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

TEST(BlockFromKeyboard, DecodesEachKindOfAction) {
    // Position 0 defaults to the A key (keyboard page usage 4), position 1 to G1 of bank A.
    std::array<KeyAction, kKeyActionCount> defaults{};
    // Usage 4 is the A key, so position 0 writes slot 0x1E, the slot inspected in block 2 for each
    // case.
    defaults[0] = {ActionTypeKeyboard, 2, 0x04};
    struct Case {
        KeyAction action;
        uint16_t kind;
        uint32_t value;
    };
    // Macro numbers go up by one on the way in: program action (1, 4) gives value 5. Consumer
    // usages come low byte first, so 0xCD, 0x00 is usage 0x00CD. An unmatched consumer usage gives
    // KindDisabled, but the unmatched mouse action (7, 7) gives KindKey with value 0.
    const Case cases[] = {
        {{ActionTypeKeyboard, 2, 0x04}, KindDefault, 0},  // the default itself: nothing assigned
        {{ActionTypeProgram, 1, 0}, KindPlayMacro, 1},
        {{ActionTypeProgram, 1, 4}, KindPlayMacro, 5},
        {{ActionTypeProgram, 2, 0}, KindStopMacro, 0},
        {{ActionTypeProgram, 5, 3}, KindFunction, 3},
        {{ActionTypeProgram, 9, 0}, KindDisabled, 0},
        {{ActionTypeConsumer, 0xCD, 0x00}, KindMultimedia, 1},  // Play/Pause
        {{ActionTypeConsumer, 0x34, 0x12}, KindDisabled, 0},
        {{ActionTypeMouse, 1, 2}, KindKey, 0x172},
        {{ActionTypeMouse, 5, 0xFF}, KindKey, 0x162},
        {{ActionTypeMouse, 7, 7}, KindKey, 0},
        {{ActionTypeKeyboard, 2, 0x05}, KindKey, 0x30},  // B
        {{ActionTypeKeyboard, 2, 0x00}, KindDisabled, 0},
        {{ActionTypeKeyboard, 1, 0x02}, KindKey, 0x2A},  // left Shift
        {{0, 0, 0}, KindDisabled, 0},
    };
    for (const Case& c : cases) {
        std::array<KeyAction, kKeyActionCount> actions = defaults;
        actions[0] = c.action;
        ConfigImage image;
        BuildDefaultImage(image);
        image.entries[EntryIndex(2, 0x1E)].reserved = 77;  // the block is initialised first
        BlockFromKeyboard(image, 2, actions, defaults);
        const KeyEntry& e = image.entries[EntryIndex(2, 0x1E)];
        EXPECT_EQ(e.kind, c.kind) << int(c.action.type) << "," << int(c.action.b1) << "," << int(c.action.b2);
        EXPECT_EQ(e.value, c.value) << int(c.action.type) << "," << int(c.action.b1) << "," << int(c.action.b2);
        EXPECT_EQ(e.reserved, 0u);
        EXPECT_EQ(image.entries[EntryIndex(2, 256)].aux, 0x0301);
    }
}

TEST(BlockFromKeyboard, PositionsWithoutAKeyAreSkipped) {
    std::array<KeyAction, kKeyActionCount> defaults{};  // every default decodes to no key
    std::array<KeyAction, kKeyActionCount> actions{};
    // A stop-macro action differs from the default kind, so a write to a wrong slot would show.
    actions.fill({ActionTypeProgram, 2, 0});
    ConfigImage image;
    BuildDefaultImage(image);
    BlockFromKeyboard(image, 0, actions, defaults);
    for (int slot = 0; slot < kSlotsPerBlock; ++slot) EXPECT_EQ(image.entries[slot].kind, KindDefault) << slot;
}

class ResetProfileKeysTest : public test::WorkingConfigTest {};

TEST_F(ResetProfileKeysTest, ClearsKeyButtonsAndTheGKeysOfTheBankInForce) {
    std::lock_guard lock(workingLock);
    KeyEntry* entries = Working().image->entries;
    const KeySlot keySlot = SlotFromCode(KeyButtonMap[0].code);
    // Both blocks start out the same, so a difference afterwards comes from the reset alone.
    for (int block : {1, 2}) {
        entries[EntryIndex(block, keySlot)] = {KindDisabled, 0, 0, 1, 0};
        entries[EntryIndex(block, kGSlotBankA)] = {KindStopMacro, 0x0301, 0, 0, 0};
        entries[EntryIndex(block, kGSlotBankB)] = {KindStopMacro, 0x1301, 0, 0, 0};
    }
    // The second argument, 1, puts bank B in force: its aux drops from 0x1301 to 0 while bank A
    // keeps its assignment.
    ResetProfileKeys(1, 1);
    EXPECT_EQ(entries[EntryIndex(1, keySlot)].kind, KindDefault);
    EXPECT_EQ(entries[EntryIndex(1, keySlot)].colourFlag, 0u);
    EXPECT_EQ(entries[EntryIndex(1, kGSlotBankB)].aux, 0);
    EXPECT_EQ(entries[EntryIndex(1, kGSlotBankA)].kind, KindStopMacro);  // bank A not in force
    EXPECT_EQ(entries[EntryIndex(2, keySlot)].kind, KindDisabled);       // other profile untouched
}

}  // namespace
}  // namespace keyvane

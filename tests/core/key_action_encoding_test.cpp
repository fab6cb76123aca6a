#include "device/key_action_encoding.h"

#include <gtest/gtest.h>

#include "model/key_table.h"

namespace keyvane {
namespace {

uint16_t NoMacros(uint32_t) { return 0; }

KeyAction Encode(uint16_t kind, uint32_t value) {
    KeyEntry e{};
    e.kind = kind;
    e.value = value;
    // The default passed in reveals when an entry falls back to it. The lookup knows only macro 7,
    // at index 3, and gives 0 for other ids.
    return KeyActionOfEntry(e, KeyAction{2, 2, 0x04}, [](uint32_t id) { return uint16_t(id == 7 ? 3 : 0); });
}

TEST(KeyActionEncoding, EachKindOfEntry) {
    EXPECT_EQ(Encode(KindDefault, 0), (KeyAction{2, 2, 0x04}));
    EXPECT_EQ(Encode(KindDisabled, 0), (KeyAction{0, 0, 0}));
    // Modifiers are encoded as a bit: left Shift (0x2A) gives 0x02 and the right Windows key
    // (0x15C) gives 0x80.
    EXPECT_EQ(Encode(KindKey, 0x02A), (KeyAction{2, 0x01, 0x02}));
    EXPECT_EQ(Encode(KindKey, 0x15C), (KeyAction{2, 0x01, 0x80}));
    EXPECT_EQ(Encode(KindKey, 0x172), (KeyAction{1, 1, 2}));
    EXPECT_EQ(Encode(KindKey, 0x162), (KeyAction{1, 5, 0xFF}));
    EXPECT_EQ(Encode(KindKey, 0x01E), (KeyAction{2, 2, 0x04}));
    EXPECT_EQ(Encode(KindKey, 0x15E), (KeyAction{2, 2, 0}));  // not on the keyboard page
    EXPECT_EQ(Encode(KindLaunchProgram, 12), (KeyAction{2, 2, 0x04}));
    EXPECT_EQ(Encode(KindPlayMacro, 7), (KeyAction{5, 1, 3}));
    EXPECT_EQ(Encode(KindPlayMacro, 9), (KeyAction{5, 1, 0}));
    EXPECT_EQ(Encode(KindStopMacro, 0), (KeyAction{5, 2, 0}));
    EXPECT_EQ(Encode(KindTextBlock, 0), (KeyAction{0, 0, 0}));
    EXPECT_EQ(Encode(KindMultimedia, 0), (KeyAction{3, 0x83, 0x01}));
    EXPECT_EQ(Encode(KindMultimedia, 18), (KeyAction{2, 2, 0x04}));  // beyond the list
    EXPECT_EQ(Encode(KindFunction, 4), (KeyAction{5, 5, 4}));
}

TEST(KeyActionEncoding, TableFollowsTheDefaultActionsPositions) {
    const KeyActionTable& defaults = BuiltInDefaultKeyActions();
    ConfigImage image{};
    // Position 9 is the key with usage 0x35 (`); position 0 decodes to no key.
    const KeySlot slot = SlotFromCode(CodeFromAction(ActionAt(defaults, 9)));
    image.entries[EntryIndex(1, slot)] = {KindDisabled, 0, 0, 0, 0};
    // A decoy under the other first index: reading it by mistake would give {5, 2, 0} at position
    // 9.
    image.entries[EntryIndex(0, slot)] = {KindStopMacro, 0, 0, 0, 0};
    const KeyActionTable table = EncodeKeyActionTable(image, 1, defaults, NoMacros);
    EXPECT_EQ(ActionAt(table, 9), (KeyAction{0, 0, 0}));
    EXPECT_EQ(ActionAt(table, 0), ActionAt(defaults, 0));
    for (size_t k = 10; k < kKeyMatrixPositions; ++k) EXPECT_EQ(ActionAt(table, k), ActionAt(defaults, k));
}

}  // namespace
}  // namespace keyvane

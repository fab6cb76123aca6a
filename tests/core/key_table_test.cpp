// The key table: slots and codes, the rules of its rows (letters, digits, function and keypad
// keys, the tricky ones), the key-choice list, and the G keys of both banks.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/empty_key.h"
#include "model/key_conversions.h"
#include "model/key_table.h"

namespace keyvane {
namespace {

using test::IsEmpty;

// The extended bit 0x100 of a code becomes 0x80 in the slot, so 0x145 is 0x45 + 0x80 = 0xC5. G key
// codes start at 0x200 and go on from slot 0x100.
TEST(KeyCodes, SlotsAndCodesFollowTheScanCodeLayout) {
    struct Case {
        KeyCode code;
        KeySlot slot;
    };
    for (Case c : {Case{0x000, 0x00},
                   {0x045, 0x45},
                   {0x145, 0xC5},
                   {0x11C, 0x9C},
                   {0x07F, 0x7F},
                   {0x100, 0x80},
                   {0x17F, 0xFF},
                   {0x200, 0x100},
                   {0x201, 0x101},
                   {0x211, 0x111}}) {
        EXPECT_EQ(SlotFromCode(c.code), c.slot) << std::hex << c.code;
        // G key slots lie past the table, so for them only the direction from code to slot is
        // checked.
        if (c.slot < KeyTableSize) {
            EXPECT_EQ(CodeFromSlot(c.slot), c.code) << std::hex << c.slot;
        }
    }
    // Empty slots are included, so the numbering has no gaps even where the table has no key.
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        EXPECT_EQ(SlotFromCode(CodeFromSlot(slot)), slot);
    }
}

TEST(KeyTable, LettersDigitsAndFunctionKeysFollowTheirRules) {
    // Letters by keyboard row, each row on consecutive make codes.
    std::map<char, KeySlot> letterSlots;
    for (auto [row, first] :
         {std::pair<std::string_view, KeySlot>{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}}) {
        // Each slot is the row's first make code plus the position in the row: S is second after
        // 0x1E, so 0x1F.
        for (std::size_t i = 0; i < row.size(); ++i) letterSlots[row[i]] = static_cast<KeySlot>(first + i);
    }
    // The rows hold 10 + 9 + 7 letters. A letter typed twice would collapse in the map and leave
    // fewer than 26.
    ASSERT_EQ(letterSlots.size(), 26u);
    for (auto [letter, slot] : letterSlots) {
        const KeyInfo& key = KeyTable[slot];
        // Slots follow the keyboard rows, while list choice and HID usage follow the alphabet. C
        // sits in slot 0x2E but has index 2 and usage 0x06.
        const int i = letter - 'A';
        EXPECT_EQ(key.choiceIndex, i) << letter;
        EXPECT_EQ(key.vk, letter);
        EXPECT_EQ(key.altVk, letter);
        EXPECT_EQ(key.usage, 0x04 + i);
        EXPECT_EQ(key.englishName, std::string(1, letter));
        EXPECT_EQ(key.textKey, "IDS_KEYBOARD_" + std::string(1, letter));
    }
    // Zero comes last, as on the keyboard, so it has slot 0x0B, choice 35 and usage 0x27.
    const std::string digits = "1234567890";
    for (int i = 0; i < 10; ++i) {
        const KeyInfo& key = KeyTable[0x02 + i];
        EXPECT_EQ(key.choiceIndex, 26 + i);
        EXPECT_EQ(key.vk, digits[i]);
        EXPECT_EQ(key.usage, 0x1E + i);
        EXPECT_EQ(key.englishName, digits.substr(i, 1));
        EXPECT_EQ(key.textKey, "IDS_KEYBOARD_" + digits.substr(i, 1));
    }
    // F11 and F12 do not follow F10 at 0x44, so the slots are listed; choice, virtual key and
    // usage do run on without a gap.
    const KeySlot fSlots[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
    for (int i = 0; i < 12; ++i) {
        const KeyInfo& key = KeyTable[fSlots[i]];
        EXPECT_EQ(key.choiceIndex, 52 + i);
        EXPECT_EQ(key.vk, 0x70 + i);
        EXPECT_EQ(key.usage, 0x3A + i);
        EXPECT_EQ(key.englishName, "F" + std::to_string(i + 1));
        EXPECT_EQ(key.textKey, "IDS_KEYBOARD_F" + std::to_string(i + 1));
    }
}

TEST(KeyTable, KeypadKeysCarryTheirNumLockOffCodes) {
    struct Case {
        KeySlot slot;
        int digit;
        uint8_t altVk;
    };
    // VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR, VK_INSERT
    for (Case c : {Case{0x4F, 1, 0x23},
                   {0x50, 2, 0x28},
                   {0x51, 3, 0x22},
                   {0x4B, 4, 0x25},
                   {0x4C, 5, 0x0C},
                   {0x4D, 6, 0x27},
                   {0x47, 7, 0x24},
                   {0x48, 8, 0x26},
                   {0x49, 9, 0x21},
                   {0x52, 0, 0x2D}}) {
        const KeyInfo& key = KeyTable[c.slot];
        // The list and the usages put 0 after 9, giving choice 94 and usage 0x62, while virtual
        // keys count from 0x60 for the digit 0.
        EXPECT_EQ(key.choiceIndex, c.digit == 0 ? 94 : 84 + c.digit);
        EXPECT_EQ(key.vk, 0x60 + c.digit);
        EXPECT_EQ(key.altVk, c.altVk);
        EXPECT_EQ(key.usage, c.digit == 0 ? 0x62 : 0x58 + c.digit);
        EXPECT_EQ(key.englishName, "Num " + std::to_string(c.digit));
        EXPECT_EQ(key.textKey, "IDS_KEYBOARD_S_" + std::to_string(c.digit));
    }
    EXPECT_EQ(KeyTable[0x53].vk, 0x6E);
    EXPECT_EQ(KeyTable[0x53].altVk, 0x2E);  // Num point without Num Lock is Delete
    // Everywhere else the second meaning is the first.
    int differing = 0;
    // Each comparison adds 0 or 1. The ten digits and the point make the 11 expected below, so a
    // second meaning added to another row fails here.
    for (const KeyInfo& key : KeyTable) differing += key.vk != key.altVk;
    EXPECT_EQ(differing, 11);
}

TEST(KeyTable, TrickyRows) {
    struct Case {
        KeyCode code;
        KeyChoiceIndex choice;
        std::string_view textKey;
        std::string_view name;
        uint8_t vk;
        uint8_t usage;
    };
    // Pause and Break share usage 0x48, and right Shift fills two codes with identical rows. A
    // usage of 0x00 means the key has none, and F13 has an empty text key but still an English
    // name.
    for (const Case& c : {
             Case{0x045, 65, "IDS_KEYBOARD_PAUSE", "Pause", 0x13, 0x48},
             Case{0x146, 66, "IDS_KEYBOARD_BREAK", "Break", 0x03, 0x48},
             Case{0x145, 79, "IDS_KEYBOARD_NUM", "Num Lock", 0x90, 0x53},
             Case{0x137, 64, "IDS_KEYBOARD_PRINT", "Print Screen", 0x2C, 0x46},
             Case{0x054, 0x8012, "IDS_KEYBOARD_SYSREQ", "Sys Req", 0x2C, 0x00},
             Case{0x11C, 84, "IDS_KEYBOARD_S_ENTER", "Num Enter", 0x0D, 0x58},
             Case{0x036, 103, "IDS_KEYBOARD_RSHIFT", "Right Shift", 0xA1, 0xE5},
             Case{0x136, 103, "IDS_KEYBOARD_RSHIFT", "Right Shift", 0xA1, 0xE5},
             Case{0x02B, 45, "IDS_KEYBOARD_AV", "\\", 0xDC, 0x31},
             Case{0x029, 48, "IDS_KEYBOARD_AID1", "`", 0xC0, 0x35},
             Case{0x148, 73, "IDS_KEYBOARD_UP", "↑", 0x26, 0x52},
             Case{0x171, 106, "IDS_KEYBOARD_MOU_LEFT", "Left Button", 0x01, 0xF1},
             Case{0x162, 110, "IDS_KEYBOARD_ROLL_DOWN", "Roll Down", 0xD2, 0xF5},
             Case{0x15E, 0x8001, "IDS_KEYBOARD_POWER", "Power", 0xFF, 0x81},
             Case{0x170, 0x8004, "IDS_KEYBOARD_MOU_DBCLICK", "Double Click", 0x8A, 0x00},
             Case{0x17B, 0x800E, "IDS_KEYBOARD_FUNC_WORD", "Word", 0x9C, 0xD4},
             Case{0x072, 0x801A, "IDS_KEYBOARD_KR", "KR", 0xFF, 0x90},
             Case{0x119, 0x8022, "MEDIA_Next_TRACK_5", "Next Track", 0xB0, 0xD1},
             Case{0x064, 0x802D, "", "F13", 0x7C, 0x00},
         }) {
        const KeyInfo& key = KeyInfoFromCode(c.code);
        EXPECT_EQ(key.choiceIndex, c.choice) << std::hex << c.code;
        EXPECT_EQ(key.textKey, c.textKey) << std::hex << c.code;
        EXPECT_EQ(key.englishName, c.name) << std::hex << c.code;
        EXPECT_EQ(key.vk, c.vk) << std::hex << c.code;
        EXPECT_EQ(key.usage, c.usage) << std::hex << c.code;
    }
    // Slot 0x7F holds no key. EmptyChoice marks that, because choice 0 is a real key, the letter
    // A.
    const KeyInfo& empty = KeyTable[0x7F];
    EXPECT_TRUE(empty.vk == 0 && empty.altVk == 0 && empty.usage == 0 && empty.textKey.empty() &&
                empty.englishName.empty() && empty.choiceIndex == EmptyChoice);
    // Codes past the table (G keys and beyond) read as empty keys.
    EXPECT_TRUE(IsEmpty(KeyInfoFromCode(0x200)));
    // A code far beyond the table must give an empty key, not an access outside the array.
    EXPECT_TRUE(IsEmpty(KeyInfoFromCode(0xFFFF)));
}

TEST(KeyChoice, EveryChoiceLeadsBackToItsKeyAndTheLowerRightShiftWins) {
    std::set<KeyChoiceIndex> choices;
    int keys = 0;
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        const KeyInfo& key = KeyTable[slot];
        // Empty slots share EmptyChoice, which leads back to no key.
        if (IsEmpty(key)) continue;
        ++keys;
        choices.insert(key.choiceIndex);
        const KeyCode code = CodeFromSlot(slot);
        EXPECT_EQ(ChoiceFromCode(code), key.choiceIndex);
        // Slot 0xB6 is code 0x136, the second right Shift. It shares choice 103 with 0x036, and
        // the lower slot is the one returned.
        EXPECT_EQ(CodeFromChoice(key.choiceIndex), slot == 0xB6 ? 0x036 : code) << std::hex << slot;
    }
    EXPECT_EQ(keys, 157);
    // The list items 0..110, then 0x8001..0x802D.
    ASSERT_EQ(choices.size(), 111u + 45u);
    EXPECT_EQ(*choices.begin(), 0);
    EXPECT_EQ(*std::prev(choices.end()), 0x802D);
    // With the two ends fixed, this shows that nothing lies between the plain list items and
    // 0x8001.
    EXPECT_EQ(*choices.lower_bound(KeyChoiceCount), 0x8001);

    EXPECT_EQ(CodeFromChoice(103), 0x036);
    // 111 and 0x802E are the first values past each range; both name no key.
    EXPECT_EQ(CodeFromChoice(111), 0);
    EXPECT_EQ(CodeFromChoice(0x802E), 0);
    EXPECT_EQ(CodeFromChoice(EmptyChoice), 0);
    EXPECT_EQ(ChoiceFromCode(0x203), EmptyChoice);
}

TEST(GKeys, IdentifiersOfBothBanks) {
    for (int bank = 0; bank < GBankCount; ++bank) {
        for (int n = 1; n <= GKeyCount; ++n) {
            // A zero-based index over both banks, nine keys each: bank 1, key 9 gives 17, hence
            // slot 273 and code 0x211.
            const int j = bank * 9 + n - 1;
            EXPECT_EQ(GKeySlot(bank, n), 256 + j);
            EXPECT_EQ(GKeyCode(bank, n), 0x200 + j);
            EXPECT_EQ(SlotFromCode(GKeyCode(bank, n)), GKeySlot(bank, n));
            // The action byte counts from 1, so that same key travels as 18.
            EXPECT_EQ(CodeFromAction({6, 0xA2, static_cast<uint8_t>(j + 1)}), GKeyCode(bank, n));
            // Entry identifiers restart in each bank instead of running on.
            EXPECT_EQ(GKeyEntryId(bank, n), (bank == 0 ? 0x0300 : 0x1300) + n);
        }
    }
    EXPECT_EQ(GKeyEntryId(0, 1), 0x0301);
    EXPECT_EQ(GKeyEntryId(1, 9), 0x1309);
    EXPECT_EQ(GKeySlot(1, 9), 273);
    // Keys count from 1, so 0 is as invalid as 10; a bad bank or key gives 0 from all three
    // functions.
    for (auto [bank, n] : {std::pair{0, 0}, {0, 10}, {2, 1}, {-1, 1}}) {
        EXPECT_EQ(GKeySlot(bank, n), 0);
        EXPECT_EQ(GKeyCode(bank, n), 0);
        EXPECT_EQ(GKeyEntryId(bank, n), 0);
    }
}

}  // namespace
}  // namespace keyvane

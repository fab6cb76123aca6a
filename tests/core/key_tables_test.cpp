/*
 * Checks the key tables and the conversions between a key's code, slot, HID usage, key action,
 * list choice, virtual key and LED. Many tests walk KeyTable slot by slot, derive the code,
 * convert it and convert it back. Short case lists then pin down what a round trip would miss,
 * such as shared values and inputs that name no key. ActionForKey supplies the encoding direction
 * for key actions, so that CodeFromAction has something to invert. The tables are only read, so
 * the tests do not depend on each other's order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/key_button_map.h"
#include "model/key_conversions.h"
#include "model/key_table.h"
#include "model/media_keys.h"

namespace keyvane {
namespace {

// Key data as the platform layer builds it: scan code in bits 16-23, extended flag in bit 24.
uint32_t KeyData(KeyCode code) {
    // One shift places both parts, because 0x100 in a code lands on bit 24: 0x11C becomes
    // 0x011C0000. G key codes do not survive the mask, since 0x200 would become 0.
    return static_cast<uint32_t>(code & 0x1FF) << 16;
}

bool IsEmpty(const KeyInfo& key) {
    // The choice index is the dependable mark of an unused slot. Other fields can be zero or empty
    // in a real row, as F13 has neither usage nor text key, and index 0 itself belongs to the
    // letter A.
    return key.choiceIndex == EmptyChoice;
}

// The key action the keyboard uses for a key (the upload's encoding of a key assignment).
KeyAction ActionForKey(KeyCode code) {
    // Modifiers must be tried first. They have keyboard usages too, right Shift being 0xE5, and
    // would otherwise be encoded as plain keys. Code 0x136 has no modifier bit and does take the
    // keyboard path, as {2, 0x02, 0xE5}.
    if (uint8_t bit = ModifierBitFromCode(code)) return {2, 0x01, bit};
    const HidUsage u = UsageFromCode(code);
    switch (u.page) {
        case UsagePageKeyboard:
            // Media keys also come this way, with their pseudo usages on the keyboard page: 0x120
            // becomes {2, 0x02, 0xCD}.
            return {2, 0x02, static_cast<uint8_t>(u.usage)};
        case UsagePageGenericDesktop:
            // Here the usage goes into the second byte and the third stays 0; CodeFromAction
            // rejects this type when the third byte is set.
            return {4, static_cast<uint8_t>(u.usage), 0};
        case UsagePageMouse: {
            // Buttons are encoded as single-bit masks, and rolling as a signed step: 0xF5 is Roll
            // Down, and its 0xFF is -1 in a signed byte.
            static const std::map<uint16_t, KeyAction> mouse = {{0xF1, {1, 1, 1}},
                                                                {0xF2, {1, 1, 2}},
                                                                {0xF3, {1, 1, 4}},
                                                                {0xF4, {1, 5, 1}},
                                                                {0xF5, {1, 5, 0xFF}}};
            // at() throws for a mouse usage that is not listed, so a new mouse row in the key
            // table cannot slip through unencoded.
            return mouse.at(u.usage);
        }
        default:
            // Keys without a usage have no encoding. The round-trip test skips them before it
            // calls this function.
            return {};
    }
}

// A slot is the low seven bits of the scan code, plus 0x80 for extended keys: 0x11C gives 0x1C +
// 0x80 = 0x9C. The cases include both ends of each half, and the first and last G key.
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
        // Slots from 0x100 up belong to G keys and are outside the table, so CodeFromSlot is not
        // asked about them.
        if (c.slot < KeyTableSize) {
            EXPECT_EQ(CodeFromSlot(c.slot), c.code) << std::hex << c.slot;
        }
    }
    // No two slots may give the same code; if they did, one of them would not come back as itself.
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        EXPECT_EQ(SlotFromCode(CodeFromSlot(slot)), slot);
    }
}

TEST(KeyTable, LettersDigitsAndFunctionKeysFollowTheirRules) {
    // Letters by keyboard row, each row on consecutive make codes.
    std::map<char, KeySlot> letterSlots;
    // Only the first pair spells out its type; the others take it over from the initializer list.
    for (auto [row, first] :
         {std::pair<std::string_view, KeySlot>{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}}) {
        for (std::size_t i = 0; i < row.size(); ++i) letterSlots[row[i]] = static_cast<KeySlot>(first + i);
    }
    // Makes sure that the loop below really covers the whole alphabet, and stops the test if a row
    // was mistyped.
    ASSERT_EQ(letterSlots.size(), 26u);
    for (auto [letter, slot] : letterSlots) {
        const KeyInfo& key = KeyTable[slot];
        // The alphabetical position drives choice and usage, whereas the slot came from the
        // keyboard row. Q is slot 0x10 but has index 16 and usage 0x14.
        const int i = letter - 'A';
        EXPECT_EQ(key.choiceIndex, i) << letter;
        // The virtual key of a letter is its upper-case character code, so the two compare
        // directly.
        EXPECT_EQ(key.vk, letter);
        EXPECT_EQ(key.altVk, letter);
        EXPECT_EQ(key.usage, 0x04 + i);
        EXPECT_EQ(key.englishName, std::string(1, letter));
        EXPECT_EQ(key.textKey, "IDS_KEYBOARD_" + std::string(1, letter));
    }
    // The order of the digit row, not numeric order: i = 0 is the key 1 in slot 0x02, and i = 9 is
    // the key 0 in slot 0x0B.
    const std::string digits = "1234567890";
    for (int i = 0; i < 10; ++i) {
        const KeyInfo& key = KeyTable[0x02 + i];
        EXPECT_EQ(key.choiceIndex, 26 + i);
        EXPECT_EQ(key.vk, digits[i]);
        EXPECT_EQ(key.usage, 0x1E + i);
        EXPECT_EQ(key.englishName, digits.substr(i, 1));
        EXPECT_EQ(key.textKey, "IDS_KEYBOARD_" + digits.substr(i, 1));
    }
    // The make codes jump from 0x44 for F10 to 0x57 for F11, so they cannot be computed from i as
    // the other columns are. F12 has choice 63, virtual key 0x7B and usage 0x45.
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
        // Digits 1 to 9 take choices 85 to 93 and 0 follows as 94. Usages have the same order,
        // 0x59 to 0x61 and then 0x62, but virtual keys start with 0 at 0x60.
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
    // Counts the rows whose two virtual keys differ. The ten digits above and the point account
    // for all 11, which shows that no other row has a second meaning.
    for (const KeyInfo& key : KeyTable) differing += key.vk != key.altVk;
    EXPECT_EQ(differing, 11);
}

// Rows that follow no arithmetic rule and are easy to mix up, such as Pause at 0x045 against Num
// Lock at 0x145, or two codes for one right Shift.
TEST(KeyTable, TrickyRows) {
    struct Case {
        KeyCode code;
        KeyChoiceIndex choice;
        std::string_view textKey;
        std::string_view name;
        uint8_t vk;
        // 0x00 stands for no usage, as for Sys Req, Double Click and F13. The column alone does
        // not give the page: 0xF1 belongs to the mouse page and 0x81 to Generic Desktop, which
        // UsageFromCode sorts out.
        uint8_t usage;
    };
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
    // Every field of an unused slot is checked, not just the choice index that IsEmpty looks at.
    const KeyInfo& empty = KeyTable[0x7F];
    EXPECT_TRUE(empty.vk == 0 && empty.altVk == 0 && empty.usage == 0 && empty.textKey.empty() &&
                empty.englishName.empty() && empty.choiceIndex == EmptyChoice);
    // Codes past the table (G keys and beyond) read as empty keys.
    EXPECT_TRUE(IsEmpty(KeyInfoFromCode(0x200)));
    EXPECT_TRUE(IsEmpty(KeyInfoFromCode(0xFFFF)));
}

TEST(KeyChoice, EveryChoiceLeadsBackToItsKeyAndTheLowerRightShiftWins) {
    // A set, so that a choice shared by two keys counts once.
    std::set<KeyChoiceIndex> choices;
    int keys = 0;
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        const KeyInfo& key = KeyTable[slot];
        if (IsEmpty(key)) continue;
        ++keys;
        choices.insert(key.choiceIndex);
        const KeyCode code = CodeFromSlot(slot);
        EXPECT_EQ(ChoiceFromCode(code), key.choiceIndex);
        // Both right Shift slots have choice 103, and the search returns the lower one. Slot 0xB6
        // therefore leads to 0x036 and not to its own code 0x136.
        EXPECT_EQ(CodeFromChoice(key.choiceIndex), slot == 0xB6 ? 0x036 : code) << std::hex << slot;
    }
    EXPECT_EQ(keys, 157);
    // The list items 0..110, then 0x8001..0x802D.
    ASSERT_EQ(choices.size(), 111u + 45u);
    EXPECT_EQ(*choices.begin(), 0);
    EXPECT_EQ(*std::prev(choices.end()), 0x802D);
    // The first choice at or above KeyChoiceCount must already be 0x8001, so the two ranges have
    // nothing between them.
    EXPECT_EQ(*choices.lower_bound(KeyChoiceCount), 0x8001);

    EXPECT_EQ(CodeFromChoice(103), 0x036);
    // The checks just past each range and for EmptyChoice give 0, the code for no key. The other
    // way round, a G key has no list item and gives EmptyChoice.
    EXPECT_EQ(CodeFromChoice(111), 0);
    EXPECT_EQ(CodeFromChoice(0x802E), 0);
    EXPECT_EQ(CodeFromChoice(EmptyChoice), 0);
    EXPECT_EQ(ChoiceFromCode(0x203), EmptyChoice);
}

TEST(KeyUsages, PagesSharedSlotsAndUnusedEntries) {
    EXPECT_EQ(UsageFromCode(0x120), (HidUsage{7, 0xCD}));  // consumer pseudo usage on page 7
    EXPECT_EQ(UsageFromCode(0x171), (HidUsage{2, 0xF1}));
    EXPECT_EQ(UsageFromCode(0x15E), (HidUsage{1, 0x81}));
    // An empty slot, a key without a usage (Double Click) and a G key all give page 0, which
    // callers can test for.
    EXPECT_EQ(UsageFromCode(0x07F), (HidUsage{0, 0}));
    EXPECT_EQ(UsageFromCode(0x170), (HidUsage{0, 0}));
    EXPECT_EQ(UsageFromCode(0x205), (HidUsage{0, 0}));

    // Pause and Break both carry 0x48. The lower slot wins, 0x45 against 0xC6.
    EXPECT_EQ(CodeFromUsage(7, 0x48), 0x045);  // Pause, not Break
    EXPECT_EQ(CodeFromUsage(7, 0xE5), 0x036);  // the lower right Shift slot
    EXPECT_EQ(CodeFromUsage(7, 0x53), 0x145);
    // Keys without a usage hold 0 in the table, so a search for 0 must not find the first of them.
    EXPECT_EQ(CodeFromUsage(7, 0), 0);
    EXPECT_EQ(CodeFromUsage(7, 0x104), 0);  // a 16-bit usage is not cut to its low byte
    // Mute is reachable by its real consumer usage 0x0E2 here and by its pseudo usage 0xCD on the
    // keyboard page.
    EXPECT_EQ(CodeFromUsage(12, 0x0E2), 0x120);
    EXPECT_EQ(CodeFromUsage(12, 0x0B0), 0);
    EXPECT_EQ(CodeFromUsage(12, 0), 0);  // unused consumer entries are no usage
    EXPECT_EQ(CodeFromUsage(1, 0x82), 0x15F);
    EXPECT_EQ(CodeFromUsage(1, 0x84), 0);
    // Usage 0x04 is the letter A on the keyboard page. On another page the same number must find
    // nothing.
    EXPECT_EQ(CodeFromUsage(1, 0x04), 0);
    EXPECT_EQ(CodeFromUsage(2, 0xF1), 0);  // the mouse page is only ever encoded, not searched
    EXPECT_EQ(CodeFromUsage(9, 0x04), 0);
}

// Every key with a usage comes back from its usage and from its key action, except where
// two slots share one (the lower slot wins) and the mouse keys, which travel as mouse actions.
TEST(KeyUsages, RoundTripThroughUsageAndKeyActionAcrossTheTable) {
    // The losing code of each shared pair with the code that comes back in its place: right Shift
    // at 0x136 and Break at 0x146.
    const std::map<KeyCode, KeyCode> shared = {{0x136, 0x036}, {0x146, 0x045}};
    int checked = 0;
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        const KeyCode code = CodeFromSlot(slot);
        const HidUsage usage = UsageFromCode(code);
        if (usage.page == 0) continue;
        const KeyCode expected = shared.count(code) ? shared.at(code) : code;
        // CodeFromUsage finds nothing on the mouse page, so mouse keys are checked through their
        // action alone.
        if (usage.page != UsagePageMouse) {
            EXPECT_EQ(CodeFromUsage(usage.page, usage.usage), expected);
        }
        const KeyAction action = ActionForKey(code);
        // Right Shift takes both paths here: 0x036 travels as a modifier bit and returns as
        // itself, while 0x136 travels as usage 0xE5 and returns as 0x036. The casts to int make
        // the bytes print as numbers instead of characters.
        EXPECT_EQ(CodeFromAction(action), ModifierBitFromCode(code) ? code : expected)
            << std::hex << code << " as " << int(action.type) << "," << int(action.b1) << ","
            << int(action.b2);
        ++checked;
    }
    // Without the count, a table that had lost its usages would skip every slot and still pass.
    EXPECT_EQ(checked, 157 - 12);  // pan, double click, clipboard and window keys, Sys Req, F13 have none
}

TEST(KeyUsages, MediaKeysAgreeWithTheKeyTableAndTheConsumerTable) {
    std::set<KeyCode> codes;
    for (int i = 0; i < MediaKeyCount; ++i) {
        const MediaKey& media = MediaKeyList[i];
        codes.insert(media.code);
        const KeyInfo& key = KeyInfoFromCode(media.code);
        EXPECT_EQ(key.textKey, media.textKey);
        EXPECT_EQ(key.englishName, media.englishName);
        // Media keys keep a pseudo usage from 0xC0 up in the key table, and the part above 0xC0 is
        // the index into ConsumerTable. For Mute, 0xCD - 0xC0 = 13 leads to 0x0E2.
        const uint8_t pseudo = key.usage;
        // Must stop the test, because a smaller value would give a negative index in the next
        // line.
        ASSERT_GE(pseudo, 0xC0);
        EXPECT_EQ(ConsumerTable[pseudo - 0xC0], media.consumerUsage) << media.textKey;
        EXPECT_EQ(CodeFromUsage(12, media.consumerUsage), media.code);
        // The 16-bit consumer usage is split with its low byte first: 0x0183 becomes {3, 0x83,
        // 0x01}, which decodes to 0x16D.
        const KeyAction consumerAction{3, static_cast<uint8_t>(media.consumerUsage & 0xFF),
                                       static_cast<uint8_t>(media.consumerUsage >> 8)};
        EXPECT_EQ(CodeFromAction(consumerAction), media.code);
        // Both lookups return the position in MediaKeyList. 0 is a valid position, which is why a
        // miss is -1.
        EXPECT_EQ(MediaIndexFromUsage(media.consumerUsage), i);
        EXPECT_EQ(MediaIndexFromCode(media.code), i);
    }
    // 18 distinct codes also show that no media key is listed twice.
    EXPECT_EQ(codes.size(), 18u);
    EXPECT_EQ(MediaIndexFromUsage(0x0B0), -1);
    EXPECT_FALSE(IsMediaKey(0x174));  // Zoom- has a pseudo usage but is an office key
    // The unused rest, up to pseudo usage 0xDF, must be zero, the value that a consumer search
    // treats as no usage.
    for (int j = ConsumerKeyCount; j < 32; ++j) EXPECT_EQ(ConsumerTable[j], 0);
}

// Pairs raw action bytes with the key they name. Near misses stand beside valid rows, to show that
// each byte is checked.
TEST(KeyActions, DecodeToKeys) {
    struct Case {
        KeyAction action;
        KeyCode code;
    };
    // For type 6 the second byte must be 0xA2 and the third run from 1 to 18. Modifier bits may be
    // combined, and the lowest wins: 0x22 holds 0x02 and 0x20, so left Shift 0x02A comes out.
    // Mouse buttons may not be combined, so {1, 1, 3} is no key. A modifier is also accepted with
    // 0x00 as the second byte, as in {2, 0x00, 0x10}. {4, 0x81, 0x01} fails only through its third
    // byte, since with 0 there it would be Power.
    for (Case c : {
             Case{{6, 0xA2, 1}, 0x200},   // G1 of bank A
             Case{{6, 0xA2, 10}, 0x209},  // G1 of bank B
             Case{{6, 0xA2, 18}, 0x211},  // G9 of bank B
             Case{{6, 0xA2, 0}, 0},       // no G key 0
             Case{{6, 0xA2, 19}, 0},       Case{{6, 0xA1, 1}, 0},
             Case{{2, 0x01, 0x22}, 0x02A},  // lowest of two modifier bits
             Case{{2, 0x01, 0x80}, 0x15C}, Case{{2, 0x00, 0x10}, 0x11D},
             Case{{2, 0x01, 0x00}, 0},     Case{{2, 0x02, 0x04}, 0x01E},
             Case{{2, 0x02, 0x48}, 0x045}, Case{{2, 0x02, 0x00}, 0},
             Case{{1, 1, 4}, 0x173},       Case{{1, 1, 3}, 0},
             Case{{1, 5, 0xFF}, 0x162},    Case{{1, 5, 2}, 0},
             Case{{1, 2, 1}, 0},           Case{{3, 0x83, 0x01}, 0x16D},
             Case{{3, 0x00, 0x00}, 0},     Case{{3, 0xE2, 0x01}, 0},
             Case{{4, 0x83, 0x00}, 0x163}, Case{{4, 0x81, 0x01}, 0},
             Case{{5, 1, 0}, 0},  // macro
             Case{{0, 0, 0}, 0},           Case{{7, 2, 4}, 0},
         }) {
        EXPECT_EQ(CodeFromAction(c.action), c.code)
            << int(c.action.type) << "," << int(c.action.b1) << "," << int(c.action.b2);
    }
    for (int bit = 0; bit < 8; ++bit) {
        const auto bits = static_cast<uint8_t>(1u << bit);
        EXPECT_EQ(ModifierBitFromCode(CodeFromModifierBits(bits)), bits);
        // Shifting 0xFF up and cutting it to a byte leaves this bit and all higher ones set. For
        // bit 3 that is 0xF8, and the answer must be the key of bit 3, the lowest.
        EXPECT_EQ(CodeFromModifierBits(static_cast<uint8_t>(0xFF << bit)), ModifierCodes[bit]);
    }
    EXPECT_EQ(CodeFromModifierBits(0), 0);
}

// Key actions come from the keyboard; whatever the bytes, they decode to no key, a key of the
// table or a G key.
TEST(KeyActions, AnyBytesDecodeToAKnownKeyOrNone) {
    // Tries 8 x 256 x 256 = 524288 combinations.
    for (int type = 0; type < 8; ++type) {
        for (int b1 = 0; b1 < 256; ++b1) {
            for (int b2 = 0; b2 < 256; ++b2) {
                const KeyCode code =
                    CodeFromAction({uint8_t(type), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2)});
                // No key and the 18 G key codes are valid answers without a row in the key table,
                // so they must pass before the table checks.
                if (code == 0 || (code >= 0x200 && code <= 0x211)) continue;
                // 0x17F is the last code with a slot in the table. An assertion is used so that
                // one faulty rule does not print thousands of failures.
                ASSERT_LT(code, 0x180) << type << "," << b1 << "," << b2;
                ASSERT_FALSE(IsEmpty(KeyInfoFromCode(code))) << type << "," << b1 << "," << b2;
            }
        }
    }
    EXPECT_EQ(ModifierBitFromCode(0x136), 0);  // only slot 0x36 is the right Shift modifier
}

TEST(GKeys, IdentifiersOfBothBanks) {
    for (int bank = 0; bank < GBankCount; ++bank) {
        for (int n = 1; n <= GKeyCount; ++n) {
            // Numbers the keys of both banks in one run from 0 to 17, which slots and codes follow
            // directly: bank 1, key 1 is 9, so slot 265 and code 0x209.
            const int j = bank * 9 + n - 1;
            EXPECT_EQ(GKeySlot(bank, n), 256 + j);
            EXPECT_EQ(GKeyCode(bank, n), 0x200 + j);
            EXPECT_EQ(SlotFromCode(GKeyCode(bank, n)), GKeySlot(bank, n));
            // Actions count the same run from 1, because a third byte of 0 names no G key.
            EXPECT_EQ(CodeFromAction({6, 0xA2, static_cast<uint8_t>(j + 1)}), GKeyCode(bank, n));
            // Here the bank picks the base and the key number is added unchanged, so the second
            // bank starts at 0x1301.
            EXPECT_EQ(GKeyEntryId(bank, n), (bank == 0 ? 0x0300 : 0x1300) + n);
        }
    }
    EXPECT_EQ(GKeyEntryId(0, 1), 0x0301);
    EXPECT_EQ(GKeyEntryId(1, 9), 0x1309);
    EXPECT_EQ(GKeySlot(1, 9), 273);
    // One step outside each limit: key 0, key 10, bank 2 and bank -1. 0 serves as the failure
    // value, as no valid G key has it as slot, code or entry identifier.
    for (auto [bank, n] : {std::pair{0, 0}, {0, 10}, {2, 1}, {-1, 1}}) {
        EXPECT_EQ(GKeySlot(bank, n), 0);
        EXPECT_EQ(GKeyCode(bank, n), 0);
        EXPECT_EQ(GKeyEntryId(bank, n), 0);
    }
}

// Every key a hook can see comes back as itself from its virtual key and scan code; keypad
// keys do so with Num Lock off too.
TEST(KeyMessages, EveryKeyRoundTripsThroughItsVirtualKeyAndScanCode) {
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        const KeyInfo& key = KeyTable[slot];
        // Empty slots have no virtual key to start from.
        if (IsEmpty(key)) continue;
        const KeyCode code = CodeFromSlot(slot);
        EXPECT_EQ(CodeFromKeyMessage(key.vk, KeyData(code)), code) << std::hex << code;
        // Differs from the line above just for the keypad digits and the point. Num 1 without Num
        // Lock sends 0x23 with scan code 0x04F and must stay Num 1, not become End at 0x14F.
        EXPECT_EQ(CodeFromKeyMessage(key.altVk, KeyData(code)), code) << std::hex << code;
    }
}

// Several keys can send one virtual key, and the scan code then decides. A scan of 0 means that
// none came, and the lookup falls back to a default key.
TEST(KeyMessages, AmbiguousVirtualKeysAreResolved) {
    struct Case {
        uint32_t vk;
        KeyCode scan;
        KeyCode code;
    };
    // With no scan code, 0x2D becomes Insert at 0x152, but 0x0C has no default and names no key.
    // In the row 0x41 with 0x030, the scan code belongs to B, whose virtual key is different, so
    // it is ignored and A comes out. 0xFF names no key by itself and leaves the decision to the
    // scan code, whereas 0x1234 is rejected even with a valid one.
    for (Case c : {
             Case{0x0D, 0x11C, 0x11C},  // keypad Enter
             Case{0x0D, 0x000, 0x01C},  // main Enter when no scan code comes
             Case{0x10, 0x036, 0x036},  // VK_SHIFT: right Shift by its scan code
             Case{0xA0, 0x036, 0x036},
             Case{0x10, 0x02A, 0x02A},
             Case{0x10, 0x000, 0x02A},
             Case{0x11, 0x11D, 0x11D},  // VK_CONTROL: right Ctrl
             Case{0x11, 0x01D, 0x01D},
             Case{0x12, 0x138, 0x138},  // VK_MENU: right Alt
             Case{0x2C, 0x000, 0x137},  // VK_SNAPSHOT: Print Screen
             Case{0x2C, 0x054, 0x054},  // Alt+Print Screen is Sys Req
             Case{0x13, 0x045, 0x045},  // Pause
             Case{0x90, 0x145, 0x145},  // Num Lock
             Case{0x90, 0x000, 0x145},
             Case{0x91, 0x000, 0x046},
             Case{0x2D, 0x052, 0x052},  // Insert without Num Lock is Num 0
             Case{0x2D, 0x152, 0x152},
             Case{0x2D, 0x000, 0x152},
             Case{0x23, 0x000, 0x14F},
             Case{0x0C, 0x04C, 0x04C},  // VK_CLEAR is Num 5
             Case{0x0C, 0x000, 0},
             Case{0x41, 0x030, 0x01E},  // a scan code that disagrees: the virtual key wins
             Case{0xFF, 0x173, 0x173},  // no virtual key: the scan code stands
             Case{0x01, 0x000, 0},
             Case{0x88, 0x000, 0},
             Case{0x1234, 0x01E, 0},  // out-of-range virtual keys name no key
             Case{0x1234, 0x000, 0},
         }) {
        EXPECT_EQ(CodeFromKeyMessage(c.vk, KeyData(c.scan)), c.code)
            << std::hex << "vk " << c.vk << " scan " << c.scan;
    }
    // Repeat count and flags in the rest of the key data do not matter.
    EXPECT_EQ(CodeFromKeyMessage(0x0D, KeyData(0x11C) | 0xC0000001u), 0x11C);
}

TEST(KeyMessages, VirtualKeyTableInvertsTheVkColumn) {
    // Entries that the general rule below does not give. The generic Shift, Ctrl and Alt keys go
    // to the slots 0x2A, 0x1D and 0x38. 0x2C is held by both Sys Req and Print Screen; the lowest
    // slot would be Sys Req at 0x54, but Print Screen at 0xB7 is wanted.
    const std::map<uint8_t, KeySlot> choices = {{0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x2C, 0xB7}};
    for (int vk = 0; vk < 256; ++vk) {
        const KeySlot slot = VkTable[vk];
        if (choices.count(vk)) {
            EXPECT_EQ(slot, choices.at(vk));
        } else if (slot != 0) {
            EXPECT_EQ(KeyTable[slot].vk, vk);
            // Where several keys have the same virtual key, the lowest slot must be chosen: 0x0D
            // is in slots 0x1C and 0x9C, and the main Enter wins.
            for (KeySlot lower = 0; lower < slot; ++lower) EXPECT_NE(KeyTable[lower].vk, vk);
        }
    }
    // The loop above passes over entries of 0, so these are named one by one. Having a table row
    // is not enough: Left Button has virtual key 0x01 and Double Click 0x8A, yet neither is found
    // here.
    for (uint8_t vk : {0x00, 0x01, 0x02, 0x04, 0x0C, 0x88, 0x8A, 0x97, 0x9F, 0xFF}) EXPECT_EQ(VkTable[vk], 0);
    EXPECT_EQ(VkTable[0x0D], 0x1C);
    EXPECT_EQ(VkTable[0xA1], 0x36);
    // Num Lock is the extended slot 0xC5; slot 0x45 is Pause.
    EXPECT_EQ(VkTable[0x90], 0xC5);
    EXPECT_EQ(VkTable[0x91], 0x46);
    EXPECT_EQ(VkTable[0x60], 0x52);
}

TEST(KeyMessages, ReleaseOnlyKeys) {
    std::vector<KeyCode> releaseOnly;
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        if (IsReleaseOnlyKey(CodeFromSlot(slot))) releaseOnly.push_back(CodeFromSlot(slot));
    }
    // Comparing whole vectors rules out extra keys as well as missing ones. The order is that of
    // the slots, so 0x137 in slot 0xB7 comes last.
    EXPECT_EQ(releaseOnly, (std::vector<KeyCode>{0x054, 0x071, 0x072, 0x137}));
}

TEST(KeyButtonMap, EveryButtonIsAKeyWithAnLed) {
    std::set<int> ids;
    std::set<KeyCode> codes;
    // Button ids are gathered per LED in map order, which the expected lists further down have to
    // match.
    std::map<LedIndex, std::vector<int>> leds;
    for (const KeyButton& button : KeyButtonMap) {
        ids.insert(button.controlId);
        codes.insert(button.code);
        leds[button.led].push_back(button.controlId);
        // The two ranges hold 6 + 99 = 105 ids. With 1057 unused and 104 distinct ids found, each
        // remaining id belongs to exactly one button.
        EXPECT_TRUE((button.controlId >= 1010 && button.controlId <= 1015) ||
                    (button.controlId >= 1022 && button.controlId <= 1120))
            << button.controlId;
        // A button must stand for a real key, or it would have no name or choice to show.
        EXPECT_FALSE(IsEmpty(KeyInfoFromCode(button.code))) << button.controlId;
        EXPECT_LT(button.led, LedCount);
        EXPECT_EQ(LedIndexFromControl(button.controlId), button.led);
    }
    EXPECT_EQ(ids.size(), 104u);
    EXPECT_EQ(codes.size(), 104u);
    EXPECT_EQ(ids.count(1057), 0u);

    // Only the keypad shares LEDs, with the listed keys (and Num 0 with the Fn button).
    std::map<LedIndex, std::vector<int>> shared;
    // Keeps just the LEDs with more than one button, so an accidental overlap elsewhere would
    // appear as an extra entry.
    for (const auto& [led, buttons] : leds) {
        if (buttons.size() > 1) shared[led] = buttons;
    }
    const std::map<LedIndex, std::vector<int>> expected = {{101, {1088, 1119}}, {109, {1089, 1115}},
                                                           {117, {1100, 1116}}, {124, {1103, 1113}},
                                                           {125, {1101, 1117}}, {133, {1102, 1118}}};
    EXPECT_EQ(shared, expected);
    // Button 1120 is the keypad 0. The Fn button has the same LED but is not in KeyButtonMap, so
    // the sharing does not show up in the map above.
    EXPECT_EQ(LedIndexFromControl(1120), 93);
    EXPECT_EQ(LedIndexFromControl(FnButtonControlId), 93);
}

TEST(KeyButtonMap, LookupsAndSkinKeys) {
    struct Case {
        int controlId;
        int index;
        KeyCode code;
        LedIndex led;
        std::string_view caption;
    };
    // Indexes follow the control ids without their gaps. Ids 1010 to 1015 take 0 to 5, 1022 to
    // 1056 are the id minus 1016, and after the unused 1057 it is the id minus 1017: 1042 gives 26
    // and 1090 gives 73.
    for (Case c : {Case{1010, 0, 0x03B, 16, "F1"}, Case{1022, 6, 0x001, 0, "Esc"},
                   Case{1029, 13, 0x029, 1, "`~"}, Case{1042, 26, 0x02B, 106, "\\|"},
                   Case{1090, 73, 0x039, 53, ""}, Case{1093, 76, 0x045, 128, "Pause"},
                   Case{1104, 87, 0x145, 138, "Num"}, Case{1120, 103, 0x052, 93, "0"}}) {
        // Stops on a mismatch, so that the table is read only at an index the lookup has
        // confirmed.
        ASSERT_EQ(KeyButtonIndexFromControl(c.controlId), c.index) << c.controlId;
        const KeyButton& button = KeyButtonMap[c.index];
        EXPECT_EQ(button.code, c.code);
        EXPECT_EQ(button.led, c.led);
        EXPECT_EQ(button.caption, c.caption);
    }
    // The unused id, one past the end and the Fn button are no key buttons. The miss is -1 because
    // index 0 is F1.
    for (int notKey : {0, 1000, 1057, 1121, FnButtonControlId})
        EXPECT_EQ(KeyButtonIndexFromControl(notKey), -1);
    // The G buttons share one LED, whichever bank or number they have.
    for (int id : GButtonControlIds) EXPECT_EQ(LedIndexFromControl(id), GButtonLed);
    // An unknown control gives LED 0, which is also the LED of Esc, so this result alone does not
    // show that a control is unknown.
    EXPECT_EQ(LedIndexFromControl(1057), 0);

    // Skin names are built from the slot, not the code, as three hex digits: code 0x11C is slot
    // 0x9C and becomes KEY_09C.
    EXPECT_EQ(KeySkinKey(SlotFromCode(0x11C)), "KEY_09C");
    EXPECT_EQ(KeySkinKey(SlotFromCode(0x001)), "KEY_001");
    EXPECT_EQ(GButtonSkinKey(7), "FUNC_G7");
    // The G button ids are not consecutive. They jump from 1004 to 1140 between the fifth and
    // sixth button, so an id must be looked up and not calculated.
    EXPECT_EQ(GButtonControlIds[4], 1004);
    EXPECT_EQ(GButtonControlIds[5], 1140);
}

}  // namespace
}  // namespace keyvane

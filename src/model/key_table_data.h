/*
 * Builds the 256-record key table at compile time from two kinds of source: loops over parallel
 * arrays for letters, digits, function keys and keypad digits, and a list of explicit rows for the
 * rest. BuildKeyTable writes both into an array indexed by slot, and KeyTableData holds the
 * result. Static assertions then check that row codes agree with their slots, that no slot is
 * written twice and that the key-choice list has no gap, so an edit that breaks one of these rules
 * stops the build.
 */
#pragma once
// The rows and rules KeyTable is built from, as compile-time data, so that the tables derived
// from it (VkTable) are built at compile time too. Only the key table's own sources include
// this; everyone else reads KeyTable.
#include <array>
#include <iterator>
#include <string_view>

#include "model/key_table.h"

namespace keyvane::key_table_data {

// One explicitly listed key. It has no altVk, which BuildKeyTable derives, and it names its own
// slot, so the order of the rows does not affect the finished table.
struct KeyRow {
    // Need not be unique: both right Shift rows carry 103, and CodeFromChoice settles on the lower
    // slot.
    KeyChoiceIndex choice;
    // Index of the record in the table; below 256 and used by no other row or rule.
    KeySlot slot;
    // Must equal CodeFromSlot(slot). Slot 0xB7 is not below 0x80, so its code is 0xB7 + 0x80 =
    // 0x137.
    KeyCode code;
    // May be empty, as in the F13 row: KeyName then shows the "UNKNOWN_KEY" text with the code,
    // and KeyTextKeys leaves the key out.
    std::string_view textKey;
    std::string_view englishName;
    // Not unique: Enter and Num Enter share 0x0D, so a virtual key alone does not identify a slot.
    uint8_t vk;
    // Not unique either: Pause and Break both carry 0x48, and several rows hold 0 for none.
    uint8_t usage;
};

// Every key outside the letter, digit, F-key and keypad-digit rules, in choice-index order.
// The code column is redundant with the slot; it is kept so that the table reads like the key
// list it was taken from, and checked against the slot below.
constexpr KeyRow OtherKeys[] = {
    {36, 0x1C, 0x01C, "IDS_KEYBOARD_ENTER", "Enter", 0x0D, 0x28},
    {37, 0x01, 0x001, "IDS_KEYBOARD_ESC", "Esc", 0x1B, 0x29},
    {38, 0x0E, 0x00E, "IDS_KEYBOARD_BS", "Backspace", 0x08, 0x2A},
    {39, 0x0F, 0x00F, "IDS_KEYBOARD_TAB", "Tab", 0x09, 0x2B},
    {40, 0x39, 0x039, "IDS_KEYBOARD_SPACE", "Space", 0x20, 0x2C},
    {41, 0x0C, 0x00C, "IDS_KEYBOARD_MINUS", "-", 0xBD, 0x2D},
    {42, 0x0D, 0x00D, "IDS_KEYBOARD_EQU", "=", 0xBB, 0x2E},
    {43, 0x1A, 0x01A, "IDS_KEYBOARD_SB1", "[", 0xDB, 0x2F},
    {44, 0x1B, 0x01B, "IDS_KEYBOARD_SB2", "]", 0xDD, 0x30},
    {45, 0x2B, 0x02B, "IDS_KEYBOARD_AV", "\\", 0xDC, 0x31},
    {46, 0x27, 0x027, "IDS_KEYBOARD_SEM", ";", 0xBA, 0x33},
    {47, 0x28, 0x028, "IDS_KEYBOARD_QUOT", "'", 0xDE, 0x34},
    {48, 0x29, 0x029, "IDS_KEYBOARD_AID1", "`", 0xC0, 0x35},
    {49, 0x33, 0x033, "IDS_KEYBOARD_COMMA", ",", 0xBC, 0x36},
    {50, 0x34, 0x034, "IDS_KEYBOARD_PER", ".", 0xBE, 0x37},
    {51, 0x35, 0x035, "IDS_KEYBOARD_VIR", "/", 0xBF, 0x38},
    {64, 0xB7, 0x137, "IDS_KEYBOARD_PRINT", "Print Screen", 0x2C, 0x46},
    {65, 0x45, 0x045, "IDS_KEYBOARD_PAUSE", "Pause", 0x13, 0x48},
    {66, 0xC6, 0x146, "IDS_KEYBOARD_BREAK", "Break", 0x03, 0x48},
    {67, 0xD2, 0x152, "IDS_KEYBOARD_INSERT", "Insert", 0x2D, 0x49},
    {68, 0xD3, 0x153, "IDS_KEYBOARD_DELETE", "Delete", 0x2E, 0x4C},
    {69, 0xC7, 0x147, "IDS_KEYBOARD_HOME", "Home", 0x24, 0x4A},
    {70, 0xCF, 0x14F, "IDS_KEYBOARD_END", "End", 0x23, 0x4D},
    {71, 0xC9, 0x149, "IDS_KEYBOARD_PAGE_UP", "Page Up", 0x21, 0x4B},
    {72, 0xD1, 0x151, "IDS_KEYBOARD_PAGE_DOWN", "Page Down", 0x22, 0x4E},
    {73, 0xC8, 0x148, "IDS_KEYBOARD_UP", "↑", 0x26, 0x52},
    {74, 0xD0, 0x150, "IDS_KEYBOARD_DOWN", "↓", 0x28, 0x51},
    {75, 0xCB, 0x14B, "IDS_KEYBOARD_LEFT", "←", 0x25, 0x50},
    {76, 0xCD, 0x14D, "IDS_KEYBOARD_RIGHT", "→", 0x27, 0x4F},
    {77, 0x46, 0x046, "IDS_KEYBOARD_SCROLL", "Scroll Lock", 0x91, 0x47},
    {78, 0x3A, 0x03A, "IDS_KEYBOARD_CAPS", "Caps Lock", 0x14, 0x39},
    {79, 0xC5, 0x145, "IDS_KEYBOARD_NUM", "Num Lock", 0x90, 0x53},
    {80, 0xB5, 0x135, "IDS_KEYBOARD_S_VIR", "Num /", 0x6F, 0x54},
    {81, 0x37, 0x037, "IDS_KEYBOARD_S_AST", "Num *", 0x6A, 0x55},
    {82, 0x4A, 0x04A, "IDS_KEYBOARD_S_MINUS", "Num -", 0x6D, 0x56},
    {83, 0x4E, 0x04E, "IDS_KEYBOARD_S_PLUS", "Num +", 0x6B, 0x57},
    {84, 0x9C, 0x11C, "IDS_KEYBOARD_S_ENTER", "Num Enter", 0x0D, 0x58},
    {95, 0x53, 0x053, "IDS_KEYBOARD_S_DEL", "Num .", 0x6E, 0x63},
    {96, 0x56, 0x056, "IDS_KEYBOARD_K45", "K45", 0xE2, 0x64},
    {97, 0xDD, 0x15D, "IDS_KEYBOARD_APP", "App", 0x5D, 0x65},
    {98, 0x1D, 0x01D, "IDS_KEYBOARD_LCTRL", "Ctrl", 0xA2, 0xE0},
    {99, 0x2A, 0x02A, "IDS_KEYBOARD_LSHIFT", "Shift", 0xA0, 0xE1},
    {100, 0x38, 0x038, "IDS_KEYBOARD_LALT", "Alt", 0xA4, 0xE2},
    {101, 0xDB, 0x15B, "IDS_KEYBOARD_LWIN", "Win", 0x5B, 0xE3},
    {102, 0x9D, 0x11D, "IDS_KEYBOARD_RCTRL", "Right Ctrl", 0xA3, 0xE4},
    {103, 0x36, 0x036, "IDS_KEYBOARD_RSHIFT", "Right Shift", 0xA1, 0xE5},
    {103, 0xB6, 0x136, "IDS_KEYBOARD_RSHIFT", "Right Shift", 0xA1, 0xE5},
    {104, 0xB8, 0x138, "IDS_KEYBOARD_RALT", "Right Alt", 0xA5, 0xE6},
    {105, 0xDC, 0x15C, "IDS_KEYBOARD_RWIN", "Right Win", 0x5C, 0xE7},
    {106, 0xF1, 0x171, "IDS_KEYBOARD_MOU_LEFT", "Left Button", 0x01, 0xF1},
    {107, 0xF2, 0x172, "IDS_KEYBOARD_MOU_RIGHT", "Right Button", 0x02, 0xF2},
    {108, 0xF3, 0x173, "IDS_KEYBOARD_MOU_MIDDLE", "Middle Button", 0x04, 0xF3},
    {109, 0xE1, 0x161, "IDS_KEYBOARD_ROLL_UP", "Roll Up", 0xD1, 0xF4},
    {110, 0xE2, 0x162, "IDS_KEYBOARD_ROLL_DOWN", "Roll Down", 0xD2, 0xF5},
    {0x8001, 0xDE, 0x15E, "IDS_KEYBOARD_POWER", "Power", 0xFF, 0x81},
    {0x8002, 0xDF, 0x15F, "IDS_KEYBOARD_SLEEP", "Sleep", 0x5F, 0x82},
    {0x8003, 0xE3, 0x163, "IDS_KEYBOARD_WAKE", "Wake", 0xFF, 0x83},
    {0x8004, 0xF0, 0x170, "IDS_KEYBOARD_MOU_DBCLICK", "Double Click", 0x8A, 0x00},
    {0x8005, 0xEE, 0x16E, "IDS_KEYBOARD_MOU_PANLEFT", "Pan Left", 0x88, 0x00},
    {0x8006, 0xEF, 0x16F, "IDS_KEYBOARD_MOU_PANRIGHT", "Pan Right", 0x89, 0x00},
    {0x8007, 0xF4, 0x174, "IDS_KEYBOARD_FUNC_ZOOMOUT", "Zoom-", 0x8B, 0xD2},
    {0x8008, 0xF5, 0x175, "IDS_KEYBOARD_FUNC_ZOOMIN", "Zoom+", 0x8C, 0xD3},
    {0x8009, 0xF6, 0x176, "IDS_KEYBOARD_FUNC_COPY", "Copy", 0x97, 0x00},
    {0x800A, 0xF7, 0x177, "IDS_KEYBOARD_FUNC_CUT", "Cut", 0x98, 0x00},
    {0x800B, 0xF8, 0x178, "IDS_KEYBOARD_FUNC_PASTE", "Paste", 0x99, 0x00},
    {0x800C, 0xF9, 0x179, "IDS_KEYBOARD_FUNC_MINI", "Minimize", 0x9A, 0x00},
    {0x800D, 0xFA, 0x17A, "IDS_KEYBOARD_FUNC_MAXI", "Maximize", 0x9B, 0x00},
    {0x800E, 0xFB, 0x17B, "IDS_KEYBOARD_FUNC_WORD", "Word", 0x9C, 0xD4},
    {0x800F, 0xFC, 0x17C, "IDS_KEYBOARD_FUNC_EXCEL", "Excel", 0x9D, 0xD5},
    {0x8010, 0xFD, 0x17D, "IDS_KEYBOARD_FUNC_POWERPOINT", "PowerPoint", 0x9E, 0x00},
    {0x8011, 0xFE, 0x17E, "IDS_KEYBOARD_FUNC_CALENDAR", "Calendar", 0x9F, 0x00},
    {0x8012, 0x54, 0x054, "IDS_KEYBOARD_SYSREQ", "Sys Req", 0x2C, 0x00},
    {0x8013, 0x7D, 0x07D, "IDS_KEYBOARD_K14", "K14", 0xFF, 0x89},
    {0x8014, 0x73, 0x073, "IDS_KEYBOARD_K56", "K56", 0xC1, 0x87},
    {0x8015, 0x7E, 0x07E, "IDS_KEYBOARD_K107", "K107", 0xC2, 0x85},
    {0x8016, 0x7B, 0x07B, "IDS_KEYBOARD_N_CHG", "N-CHG (131)", 0xEB, 0x8B},
    {0x8017, 0x79, 0x079, "IDS_KEYBOARD_CHG", "CHG (132)", 0xFF, 0x8A},
    {0x8018, 0x70, 0x070, "IDS_KEYBOARD_ROMA", "ROMA (133)", 0xFF, 0x88},
    {0x8019, 0x71, 0x071, "IDS_KEYBOARD_KL", "KL", 0xE9, 0x91},
    {0x801A, 0x72, 0x072, "IDS_KEYBOARD_KR", "KR", 0xFF, 0x90},
    {0x801B, 0xEB, 0x16B, "MEDIA_MY_PC_16", "My PC", 0xB6, 0xC5},
    {0x801C, 0xA1, 0x121, "MEDIA_CALC_17", "Calc", 0xB7, 0xC4},
    {0x801D, 0xEC, 0x16C, "MEDIA_MAIL_18", "Mail", 0xB4, 0xC3},
    {0x801E, 0xED, 0x16D, "MEDIA_PALYER_1", "Media Player", 0xB5, 0xC2},
    {0x801F, 0xA2, 0x122, "MEDIA_PALY_PAUSE_2", "Play/Pause", 0xB3, 0xCE},
    {0x8020, 0xA4, 0x124, "MEDIA_STOP_PALY_3", "Stop Play", 0xB2, 0xCF},
    {0x8021, 0x90, 0x110, "MEDIA_PREV_TRACK_4", "Prev Track", 0xB1, 0xD0},
    {0x8022, 0x99, 0x119, "MEDIA_Next_TRACK_5", "Next Track", 0xB0, 0xD1},
    {0x8023, 0xB0, 0x130, "MEDIA_V_ADD_7", "V+", 0xAF, 0xC0},
    {0x8024, 0xAE, 0x12E, "MEDIA_V_LOW_6", "V-", 0xAE, 0xC1},
    {0x8025, 0xA0, 0x120, "MEDIA_MUTE_8", "Mute", 0xAD, 0xCD},
    {0x8026, 0xB2, 0x132, "MEDIA_WWW_HOME_9", "WWW Home", 0xAC, 0xC7},
    {0x8027, 0xE7, 0x167, "MEDIA_WWW_REFRESH_10", "WWW Refresh", 0xA8, 0xCB},
    {0x8028, 0xE8, 0x168, "MEDIA_WWW_STOP_11", "WWW Stop", 0xA9, 0xCA},
    {0x8029, 0xEA, 0x16A, "MEDIA_WWW_BACK_12", "WWW Back", 0xA6, 0xC8},
    {0x802A, 0xE9, 0x169, "MEDIA_WWW_FORWARD_13", "WWW Forward", 0xA7, 0xC9},
    {0x802B, 0xE6, 0x166, "MEDIA_WWW_FAVORITE_14", "WWW Favorite", 0xAB, 0xCC},
    {0x802C, 0xE5, 0x165, "MEDIA_WWW_SEARCH_15", "WWW Search", 0xAA, 0xC6},
    {0x802D, 0x64, 0x064, "", "F13", 0x7C, 0x00},
};

// Set-1 make codes of the letters A..Z; choice indices 0..25 and usages 0x04..0x1D follow the
// alphabet, not the make codes.
constexpr KeySlot LetterSlots[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Parallel to LetterSlots and LetterNames: element i of all three describes the same letter, so an
// entry must keep its position in each.
constexpr std::string_view LetterTextKeys[26] = {
    "IDS_KEYBOARD_A", "IDS_KEYBOARD_B", "IDS_KEYBOARD_C", "IDS_KEYBOARD_D", "IDS_KEYBOARD_E",
    "IDS_KEYBOARD_F", "IDS_KEYBOARD_G", "IDS_KEYBOARD_H", "IDS_KEYBOARD_I", "IDS_KEYBOARD_J",
    "IDS_KEYBOARD_K", "IDS_KEYBOARD_L", "IDS_KEYBOARD_M", "IDS_KEYBOARD_N", "IDS_KEYBOARD_O",
    "IDS_KEYBOARD_P", "IDS_KEYBOARD_Q", "IDS_KEYBOARD_R", "IDS_KEYBOARD_S", "IDS_KEYBOARD_T",
    "IDS_KEYBOARD_U", "IDS_KEYBOARD_V", "IDS_KEYBOARD_W", "IDS_KEYBOARD_X", "IDS_KEYBOARD_Y",
    "IDS_KEYBOARD_Z"};
constexpr std::string_view LetterNames[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                              "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                              "S", "T", "U", "V", "W", "X", "Y", "Z"};

// Digits 1..9, 0 sit on make codes 0x02..0x0B in that order.
constexpr std::string_view DigitTextKeys[10] = {
    "IDS_KEYBOARD_1", "IDS_KEYBOARD_2", "IDS_KEYBOARD_3", "IDS_KEYBOARD_4", "IDS_KEYBOARD_5",
    "IDS_KEYBOARD_6", "IDS_KEYBOARD_7", "IDS_KEYBOARD_8", "IDS_KEYBOARD_9", "IDS_KEYBOARD_0"};
// The 0 comes last, in step with the make codes and with the i == 9 case in BuildKeyTable.
constexpr std::string_view DigitNames[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};

// F1 to F10 are contiguous at 0x3B to 0x44, but F11 and F12 sit at 0x57 and 0x58, so the slots
// need a list where the digits manage with a base and an offset.
constexpr KeySlot FunctionKeySlots[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                          0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
// Element i belongs to F(i + 1), as in FunctionKeySlots and FunctionKeyNames.
constexpr std::string_view FunctionKeyTextKeys[12] = {
    "IDS_KEYBOARD_F1", "IDS_KEYBOARD_F2",  "IDS_KEYBOARD_F3",  "IDS_KEYBOARD_F4",
    "IDS_KEYBOARD_F5", "IDS_KEYBOARD_F6",  "IDS_KEYBOARD_F7",  "IDS_KEYBOARD_F8",
    "IDS_KEYBOARD_F9", "IDS_KEYBOARD_F10", "IDS_KEYBOARD_F11", "IDS_KEYBOARD_F12"};
constexpr std::string_view FunctionKeyNames[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                   "F7", "F8", "F9", "F10", "F11", "F12"};

// Keypad digits Num 1..9, Num 0. Without Num Lock they act as the navigation keys in altVk.
constexpr KeySlot KeypadSlots[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52};
// Listed because Num 0 breaks the run: 0x61 + i would give it 0x6A, which is the code of Num *.
constexpr uint8_t KeypadVks[10] = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x60};
// Same order as KeypadVks. Num 7 is element 6, whose 0x24 is also the vk of the Home row; Num 5
// has no navigation key of its own and gets 0x0C (VK_CLEAR).
constexpr uint8_t KeypadAltVks[10] = {0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21, 0x2D};
// Order 1..9, 0 again, so element 9 is Num 0 in each of the five keypad arrays.
constexpr std::string_view KeypadTextKeys[10] = {
    "IDS_KEYBOARD_S_1", "IDS_KEYBOARD_S_2", "IDS_KEYBOARD_S_3", "IDS_KEYBOARD_S_4", "IDS_KEYBOARD_S_5",
    "IDS_KEYBOARD_S_6", "IDS_KEYBOARD_S_7", "IDS_KEYBOARD_S_8", "IDS_KEYBOARD_S_9", "IDS_KEYBOARD_S_0"};
constexpr std::string_view KeypadNames[10] = {"Num 1", "Num 2", "Num 3", "Num 4", "Num 5",
                                              "Num 6", "Num 7", "Num 8", "Num 9", "Num 0"};

// Num point is the one keypad key outside the digit rule whose altVk differs (VK_DELETE).
constexpr KeySlot KeypadPointSlot = 0x53;
constexpr uint8_t KeypadPointAltVk = 0x2E;

// Takes the fields in the order the rules and rows have them, with the derived altVk last.
constexpr KeyInfo Key(KeyChoiceIndex choice, std::string_view textKey, std::string_view name, uint8_t vk,
                      uint8_t usage, uint8_t altVk) {
    // Aggregate initialisation follows the member order of KeyInfo. vk, altVk and usage are all
    // uint8_t, so swapping two of them here would still compile.
    return KeyInfo{vk, choice, name, altVk, usage, textKey};
}

// Fills the table in five passes, each writing whole records at their slot index. The slots of the
// passes are disjoint, which EverySlotFilledOnce checks, so the passes could run in any order with
// the same result.
constexpr std::array<KeyInfo, KeyTableSize> BuildKeyTable() {
    // Records that no pass touches keep the member defaults of KeyInfo. Their choice index has to
    // be EmptyChoice, because 0 is a real index, that of the letter A.
    std::array<KeyInfo, KeyTableSize> table{};
    for (int i = 0; i < 26; ++i) {
        // Virtual-key codes of letters are their ASCII capitals. For i = 2 this is 'C' (0x43),
        // written to slot 0x2E with choice index 2 and usage 0x06.
        const auto vk = static_cast<uint8_t>('A' + i);
        table[LetterSlots[i]] = Key(static_cast<KeyChoiceIndex>(i), LetterTextKeys[i], LetterNames[i], vk,
                                    static_cast<uint8_t>(0x04 + i), vk);
    }
    for (int i = 0; i < 10; ++i) {
        // Digits use their ASCII codes too, but 0 follows 9 here: '1' + 9 would be ':', so the
        // last step is set to '0' explicitly.
        const auto vk = static_cast<uint8_t>(i == 9 ? '0' : '1' + i);
        // The slot is computed from the make code, without a slot array. The key 0, i = 9, gets
        // slot 0x0B, choice index 35 and usage 0x27.
        table[0x02 + i] = Key(static_cast<KeyChoiceIndex>(26 + i), DigitTextKeys[i], DigitNames[i], vk,
                              static_cast<uint8_t>(0x1E + i), vk);
    }
    for (int i = 0; i < 12; ++i) {
        // 0x70 to 0x7B run without a gap, although the slots do not.
        const auto vk = static_cast<uint8_t>(0x70 + i);
        // F11, i = 10, gets slot 0x57, choice index 62, vk 0x7A and usage 0x44.
        table[FunctionKeySlots[i]] = Key(static_cast<KeyChoiceIndex>(52 + i), FunctionKeyTextKeys[i],
                                         FunctionKeyNames[i], vk, static_cast<uint8_t>(0x3A + i), vk);
    }
    for (int i = 0; i < 10; ++i) {
        // Here altVk differs from vk. Num 0, i = 9, gets slot 0x52, choice index 94, vk 0x60,
        // usage 0x62 and altVk 0x2D, the code of Insert; the row of Num . continues with 95 and
        // 0x63.
        table[KeypadSlots[i]] = Key(static_cast<KeyChoiceIndex>(85 + i), KeypadTextKeys[i], KeypadNames[i],
                                    KeypadVks[i], static_cast<uint8_t>(0x59 + i), KeypadAltVks[i]);
    }
    for (const KeyRow& row : OtherKeys) {
        // Decided by slot because rows have no altVk column. Num . gets 0x2E, the vk of the Delete
        // row, and every other row repeats its own vk.
        const uint8_t altVk = row.slot == KeypadPointSlot ? KeypadPointAltVk : row.vk;
        table[row.slot] = Key(row.choice, row.textKey, row.englishName, row.vk, row.usage, altVk);
    }
    return table;
}

// Checks the redundant code column in both directions, since each catches a different slip.
// SlotFromCode maps both 0x0B7 and 0x137 to slot 0xB7, so only the CodeFromSlot half rejects a row
// with 0x0B7. A slot past the table, such as 0x100, gives code 0x180, which maps back to slot 0
// and fails the other half.
constexpr bool RowCodesMatchSlots() {
    for (const KeyRow& row : OtherKeys) {
        if (CodeFromSlot(row.slot) != row.code || SlotFromCode(row.code) != row.slot) return false;
    }
    return true;
}
// Stops the build when a row's slot is changed without its code, or its code without its slot.
static_assert(RowCodesMatchSlots());

// Each rule and row fills its own slot; only the choice index of right Shift is shared.
constexpr bool EverySlotFilledOnce() {
    // Counts the writes per slot. A slot of 256 or more would index past this array, which a
    // constant expression does not allow, so that also ends in a compile error.
    std::array<int, KeyTableSize> uses{};
    for (KeySlot s : LetterSlots) ++uses[s];
    // These loops repeat the slot choice of BuildKeyTable, because the finished table cannot show
    // that a record was overwritten. A slot rule changed there has to be changed here as well.
    for (int i = 0; i < 10; ++i) ++uses[0x02 + i];
    for (KeySlot s : FunctionKeySlots) ++uses[s];
    for (KeySlot s : KeypadSlots) ++uses[s];
    for (const KeyRow& row : OtherKeys) ++uses[row.slot];
    int filled = 0;
    for (int n : uses) {
        // With two writers for one slot, the later pass of BuildKeyTable would silently replace
        // the earlier key.
        if (n > 1) return false;
        filled += n;
    }
    // The terms are the sizes of the four rules and of the row list; a rule that gains or loses
    // keys needs its number changed here.
    return filled == 26 + 10 + 12 + 10 + static_cast<int>(std::size(OtherKeys));
}
static_assert(EverySlotFilledOnce());

// The key-choice list is complete: every index 0..110 names a key.
constexpr bool ChoiceListComplete(const std::array<KeyInfo, KeyTableSize>& table) {
    // The indices come from alternating sources: letters 0-25, digits 26-35, rows 36-51, function
    // keys 52-63, rows 64-84, keypad digits 85-94, rows 95-110. Finding an index twice is
    // accepted, which right Shift needs.
    for (KeyChoiceIndex c = 0; c < KeyChoiceCount; ++c) {
        bool found = false;
        for (const KeyInfo& key : table) found = found || key.choiceIndex == c;
        if (!found) return false;
    }
    return true;
}

// Tables built from this copy rather than from a fresh call: GCC 12 drops the default member
// initialisers of untouched records when a namespace-scope object is initialised from the call
// itself, which would leave empty slots with choice index 0.
inline constexpr std::array<KeyInfo, KeyTableSize> KeyTableData = BuildKeyTable();
// With a gap, CodeFromChoice would return 0 for that list item and KeyChoiceName an empty name.
static_assert(ChoiceListComplete(KeyTableData));
// No rule or row fills slot 0x7F, so it shows whether the member defaults survived in the stored
// table.
static_assert(KeyTableData[0x7F].choiceIndex == EmptyChoice);

}  // namespace keyvane::key_table_data

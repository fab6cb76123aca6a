#pragma once
// The master table of keys and the key identities built on it.
//
// A KeyCode names a key everywhere (key entries, macros, dialogs). It is built on set-1 scan
// codes: 0x001-0x07F a make code without prefix, 0x100 + make code for E0-prefixed keys,
// 0x200 + j for G key j. Two codes break the pattern: Pause (E1 1D 45) is 0x045 and Num Lock
// (bare 0x45) is 0x145. Pseudo keys without a scan code (mouse buttons, wheel, pan, zoom,
// clipboard and office functions) sit in the unused E0 codes 0x161-0x17E.
//
// A KeySlot indexes KeyTable (0..255) and, unchanged, the key entries of one profile block;
// slots 256..273 are the G keys, which have no KeyTable record.
#include <array>
#include <cstdint>
#include <string_view>

namespace keyvane {

using KeyCode = uint16_t;
using KeySlot = uint16_t;
// Position in the key-choice list (0..110), 0x8001..0x802D for keys offered elsewhere or not
// at all, EmptyChoice for empty slots.
using KeyChoiceIndex = uint16_t;

inline constexpr std::size_t KeyTableSize = 256;
inline constexpr KeyChoiceIndex EmptyChoice = 0xFFFF;
// Choice indices 0..KeyChoiceCount-1 are the items of the key-choice list.
inline constexpr KeyChoiceIndex KeyChoiceCount = 111;

// Slot of a code. Codes from 0x300 on give slots past a profile block (512 slots); callers
// that index with the result check it.
constexpr KeySlot SlotFromCode(KeyCode code) {
    if (code < 0x100) return code;
    if (code < 0x200) return static_cast<KeySlot>((code - 0x80) & 0xFF);
    return static_cast<KeySlot>(code - 0x100);
}

// Code of a KeyTable slot (0..255).
constexpr KeyCode CodeFromSlot(KeySlot slot) {
    return slot < 0x80 ? slot : static_cast<KeyCode>(slot + 0x80);
}

// Usage byte of a key: 0x00/0xFF none; 0x04-0xE7 HID keyboard page; 0x81-0x83 system control
// (Power Down, Sleep, Wake Up); 0xC0 + j consumer key j of ConsumerTable; 0xF1-0xF5 mouse
// buttons and wheel (program page 2).
struct KeyInfo {
    uint8_t vk = 0;  // virtual-key code; 0xFF none; 0x88-0x9F program-internal (pseudo keys)
    KeyChoiceIndex choiceIndex = EmptyChoice;
    std::string_view englishName;  // UTF-8 reference text; shown texts come from the language file
    uint8_t altVk = 0;             // Num-Lock-off code on keypad digits and point, else vk
    uint8_t usage = 0;
    std::string_view textKey;  // key of the name in the language file's TEXT section
};

// 256 records indexed by KeySlot; an empty slot has vk, altVk and usage 0, empty strings and
// choice index EmptyChoice.
extern const std::array<KeyInfo, KeyTableSize> KeyTable;

// The record of slot SlotFromCode(code); the empty record for codes whose slot is not in
// KeyTable (G keys and beyond).
const KeyInfo& KeyInfoFromCode(KeyCode code);

// Choice index of the key's record (EmptyChoice for empty slots and codes outside KeyTable).
KeyChoiceIndex ChoiceFromCode(KeyCode code);
// Code of the lowest slot with that choice index; 0 if none.
KeyCode CodeFromChoice(KeyChoiceIndex choice);

// Print Screen, Sys Req and the keys 0x071, 0x072 report only their release to key hooks, so
// key recorders add the press themselves.
constexpr bool IsReleaseOnlyKey(KeyCode code) {
    return code == 0x054 || code == 0x071 || code == 0x072 || code == 0x137;
}

// G keys: nine keys G1-G9 in two banks (0 = A, 1 = B).
inline constexpr int GKeyCount = 9;
inline constexpr int GBankCount = 2;
inline constexpr KeySlot GKeyFirstSlot = 256;
inline constexpr KeyCode GKeyFirstCode = 0x200;

// Slot, code and key-entry identifier of G key n (1..9) of a bank; 0 for a key that does not
// exist. A fresh profile block stores the identifier in each G-key entry: bank A 0x0301-0x0309,
// bank B 0x1301-0x1309.
constexpr bool IsGKey(int bank, int n) {
    return bank >= 0 && bank < GBankCount && n >= 1 && n <= GKeyCount;
}
constexpr KeySlot GKeySlot(int bank, int n) {
    return IsGKey(bank, n) ? static_cast<KeySlot>(GKeyFirstSlot + bank * GKeyCount + n - 1) : 0;
}
constexpr KeyCode GKeyCode(int bank, int n) {
    return IsGKey(bank, n) ? static_cast<KeyCode>(GKeyFirstCode + bank * GKeyCount + n - 1) : 0;
}
constexpr uint16_t GKeyEntryId(int bank, int n) {
    return IsGKey(bank, n) ? static_cast<uint16_t>((bank == 0 ? 0x0300 : 0x1300) + n) : 0;
}

}  // namespace keyvane

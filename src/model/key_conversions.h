#pragma once
// Translations between KeyCodes and the other ways a key is named: Windows virtual-key codes
// with scan codes (what the platform layer reports for a key event), HID usages and the
// keyboard's three-byte key action records.
#include <array>
#include <cstdint>

#include "model/key_table.h"

namespace keyvane {

// HID usage pages as KeyTable's usage bytes map onto them. Page 2 is the program's own page
// for the mouse buttons and the wheel.
inline constexpr uint16_t UsagePageNone = 0;
inline constexpr uint16_t UsagePageGenericDesktop = 1;
inline constexpr uint16_t UsagePageMouse = 2;
inline constexpr uint16_t UsagePageKeyboard = 7;
inline constexpr uint16_t UsagePageConsumer = 12;

struct HidUsage {
    uint16_t page = 0;
    uint16_t usage = 0;
    friend constexpr bool operator==(const HidUsage&, const HidUsage&) = default;
};

// Consumer-page usages of the consumer pseudo usage bytes 0xC0 + j. Only the first 18 are set;
// a 0 entry stands for no usage.
inline constexpr int ConsumerKeyCount = 18;
inline constexpr std::array<uint16_t, 32> ConsumerTable = {0x0E9, 0x0EA, 0x183, 0x18A, 0x192, 0x194,
                                                           0x221, 0x223, 0x224, 0x225, 0x226, 0x227,
                                                           0x22A, 0x0E2, 0x0CD, 0x0B7, 0x0B6, 0x0B5};

// Slot of the key a virtual-key code stands for (0: none), indexed by virtual-key code. The
// generic VK_SHIFT, VK_CONTROL and VK_MENU give the left keys, VK_RETURN the main Enter,
// VK_SNAPSHOT Print Screen; mouse buttons, VK_CLEAR, 0xFF and the program-internal codes of
// the pseudo keys give none.
extern const std::array<KeySlot, 256> VkTable;

// (page, usage) of a key; (0, 0) when it has none. Consumer keys come out on page 7 with
// their pseudo usage byte 0xC0 + j.
HidUsage UsageFromCode(KeyCode code);

// Code of the lowest slot whose usage byte matches; 0 if none. Page 7 takes the usage byte as
// it is (pseudo usages included), page 1 only 0x81-0x83, page 12 any usage of ConsumerTable.
KeyCode CodeFromUsage(uint16_t page, uint16_t usage);

// Modifier keys in the bit order of the HID modifier byte: left Ctrl, Shift, Alt, Win, then
// the right ones.
inline constexpr std::array<KeyCode, 8> ModifierCodes = {0x01D, 0x02A, 0x038, 0x15B,
                                                         0x11D, 0x036, 0x138, 0x15C};
// Code of the lowest set bit of a modifier byte; 0 for none.
KeyCode CodeFromModifierBits(uint8_t bits);
// The modifier byte bit of a modifier key; 0 for any other key.
uint8_t ModifierBitFromCode(KeyCode code);

// The keyboard's key action record: the action type, then two operand bytes.
struct KeyAction {
    uint8_t type = 0;
    uint8_t b1 = 0;
    uint8_t b2 = 0;
    friend constexpr bool operator==(const KeyAction&, const KeyAction&) = default;
};
static_assert(sizeof(KeyAction) == 3);

inline constexpr uint8_t ActionTypeMouse = 1;
inline constexpr uint8_t ActionTypeKeyboard = 2;
inline constexpr uint8_t ActionTypeConsumer = 3;
inline constexpr uint8_t ActionTypeGenericDesktop = 4;
inline constexpr uint8_t ActionTypeProgram = 5;
inline constexpr uint8_t ActionTypeGKey = 6;

// The key an action stands for; 0 for actions that are no key (macros, functions, disabled).
KeyCode CodeFromAction(const KeyAction& action);

// Code of a key event given as a Windows virtual-key code and key data (scan code in bits
// 16-23, extended-key flag in bit 24). The scan code decides where the virtual key is ambiguous
// (keypad Enter, keypad keys without Num Lock, right Shift).
KeyCode CodeFromKeyMessage(uint32_t vk, uint32_t lParam);

}  // namespace keyvane

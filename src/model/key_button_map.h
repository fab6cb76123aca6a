#pragma once
// The main window's 104 key buttons: the key each stands for and its LED in the keyboard's
// lighting matrix, plus the other buttons the lighting editor addresses (Fn, G1-G9).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/key_table.h"

namespace keyvane {

// Position of a key in the lighting matrix: column * 8 + row, 0..141.
using LedIndex = uint8_t;
inline constexpr int LedCount = 142;

struct KeyButton {
    int controlId;
    std::string_view caption;  // the legend of the dialog template, UTF-8
    KeyCode code;
    LedIndex led;
};

inline constexpr int KeyButtonCount = 104;
// In control-id order; a button's position in this table is also its colour-flag position.
// LED indices are not unique: the keypad digits 1, 2, 3, 5, Enter and point share the LEDs of
// right Ctrl, Left, Down, Up, Right and App, and Num 0 that of the Fn button.
extern const std::array<KeyButton, KeyButtonCount> KeyButtonMap;

inline constexpr int FnButtonControlId = 1174;
inline constexpr LedIndex FnButtonLed = 93;
inline constexpr LedIndex GButtonLed = 0;
// Control ids of the G buttons G1..G9.
inline constexpr std::array<int, GKeyCount> GButtonControlIds = {1000, 1001, 1002, 1003, 1004,
                                                                 1140, 1141, 1142, 1143};

// Position of a control in KeyButtonMap; -1 when it is no key button.
int KeyButtonIndexFromControl(int controlId);
// Control id of the key button of keyCode; 0 when no key button has it.
int KeyButtonControlId(KeyCode keyCode);
// LED index of a key button or of the Fn button; 0 for any other control (G buttons included).
LedIndex LedIndexFromControl(int controlId);

// Skin key of a key button ("KEY_%03X" with its slot) and of G button n ("FUNC_G%d").
std::string KeySkinKey(KeySlot slot);
std::string GButtonSkinKey(int n);

}  // namespace keyvane

#pragma once
// The keyboard's own events, reported on the consumer interface: the code is a report's first two
// bytes, low byte first.
#include <cstdint>

namespace keyvane {

inline constexpr uint16_t kEventGBankToggle = 0x02FF;      // the G-bank key was pressed
inline constexpr uint16_t kEventLightingChanged = 0x0401;  // the lighting was changed on the keyboard
inline constexpr uint16_t kEventStateCleared = 0x1810;     // the keyboard's signalled state ended
inline constexpr uint16_t kEventStateSignalled = 0x1811;   // the keyboard signals its state

}  // namespace keyvane

#pragma once
// The main dialog's custom messages. Every request from another thread or another instance
// carries a fixed four-letter code in wParam; a handler ignores the message unless the code
// matches, so these numbers are part of what the program and its other instance agree on.
#include <cstdint>

namespace keyvane {

enum : uint32_t {
    MSG_OPEN = 0x5350,
    MSG_KILL = 0x4D4B,
    MSG_INIT = 0x4D4E,
    MSG_PROFILE = 0x5452,
    MSG_BANK = 0x5045,
    MSG_LANGUAGE = 0x5041,
    MSG_DEVICE_REMOVED = 0x4753,
    MSG_SLIDER = 0x28D1,
    // A window command; wParam is the command's id (32780 opens the firmware update dialog).
    // Another instance started with "/Update" sends it.
    MSG_COMMAND = 0x0111,
};

// The four-letter codes, read as big-endian 32-bit values.
enum : uint32_t {
    CODE_OPEN = 0x4F50454E,     // "OPEN"
    CODE_KILL = 0x4C4C494B,     // "LLIK"
    CODE_INIT = 0x494E4954,     // "INIT"
    CODE_PROFILE = 0x50524F46,  // "PROF"
    CODE_BANK = 0x004C4544,     // "\0LED"
    CODE_LANGUAGE = 0x4C414E47, // "LANG"
};

// Main dialog timers.
enum : uint32_t {
    TIMER_BUSY_ANIMATION = 1050,  // period 50 ms
    TIMER_LIGHTING_REFRESH = 1051, // one-shot, period 0
};

// Tray icon pictures: no keyboard, keyboard attached, the keyboard's signalled state.
enum : int {
    ICON_NO_KEYBOARD = 128,
    ICON_CONNECTED = 141,
    ICON_SIGNALLED = 142,
};

}  // namespace keyvane

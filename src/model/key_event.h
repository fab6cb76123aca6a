#pragma once
// The key-event layer: a native key event of the desktop (X11 keycode or evdev code, keysym,
// press or release, auto-repeat) becomes what the key capture and the macro recorder work on:
// a Windows virtual-key code and key data carrying the set-1 scan code, so that
// CodeFromKeyMessage names the key. Events are reported as a Windows keyboard reports them:
// the keys that only report their release (Print Screen, Sys Req, 0x071, 0x072) give nothing
// on their press, and an auto-repeated press is marked as a press of a key already down.
#include <array>
#include <cstdint>

#include "model/key_table.h"

namespace keyvane {

struct NativeKeyEvent {
    // Keycode as X11 and xkb give it: the evdev code + 8. 0 when unknown.
    uint32_t x11Keycode = 0;
    // The evdev code itself, where the platform gives it; takes precedence over x11Keycode.
    // 0 when unknown.
    uint32_t evdevCode = 0;
    // The keysym the layout produced (it tells the Num Lock state of the keypad, Sys Req, Break
    // and the layout's letters). 0 when unknown.
    uint32_t keysym = 0;
    bool release = false;
    bool autoRepeat = false;
    uint64_t timeMs = 0;  // the event's own time stamp, passed through
};

// Bits of the key data, as in a Windows key message.
inline constexpr uint32_t KeyDataRepeatOne = 0x00000001;   // repeat count 1
inline constexpr uint32_t KeyDataExtended = 0x01000000;    // E0-prefixed scan code
inline constexpr uint32_t KeyDataPreviousDown = 0x40000000;  // the key was down before
inline constexpr uint32_t KeyDataRelease = 0x80000000;     // transition: released

struct KeyMessage {
    // false when a Windows keyboard reports nothing for this event; the other fields then still
    // describe the key.
    bool reported = false;
    uint32_t vk = 0;       // virtual-key code; 0 when the key has none
    uint32_t keyData = 0;  // scan code in bits 16-23, extended flag in bit 24, flags above
    bool release = false;
    bool autoRepeat = false;  // a press of a key already down
    uint64_t timeMs = 0;
    KeyCode code = 0;  // CodeFromKeyMessage(vk, keyData); 0 for keys the program does not know
};

// The evdev code of an event: its own, or the X11 keycode's; 0 when it has neither.
uint32_t EvdevCodeOf(const NativeKeyEvent& event);

// Set-1 code (scan code with 0x100 for E0 keys, KeyCode numbering) of the physical key with
// that evdev code; 0 for a key without one.
KeyCode ScanCodeFromEvdev(uint32_t evdevCode);

KeyMessage TranslateKeyEvent(const NativeKeyEvent& event);

// Translation that follows which keys are down, for a capture or a recording:
// - a press of a key already down is an auto-repeat, also where the platform does not mark it
//   (an X server with detectable auto-repeat sends repeated presses without releases);
// - a release carries the key its press was reported as, so Alt+Print Screen released after Alt
//   is still Sys Req, and Ctrl+Pause released after Ctrl still Break.
// A key released while another window had the keyboard stays down here until its next release;
// Reset forgets all keys (call it when a capture or a recording starts).
class KeyEventTracker {
  public:
    KeyMessage Translate(NativeKeyEvent event);
    void Reset();
    bool IsDown(uint32_t evdevCode) const;

  private:
    static constexpr uint32_t KeyCount = 768;  // evdev's key range
    struct Held {
        bool down = false;
        uint32_t keysym = 0;
    };
    std::array<Held, KeyCount> keys_{};
};

}  // namespace keyvane

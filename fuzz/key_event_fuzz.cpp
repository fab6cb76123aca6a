// Native key events come from the desktop: any keycode, evdev code and keysym can arrive (remapped
// keyboards, synthetic events). This target reads the bytes as a sequence of such events and
// checks that the translation stays within what the key capture and the recorder rely on: the key
// data carries exactly the physical key's scan code, the code names a key of the key table or
// nothing, only the described events go unreported, known keys come back as themselves, and a
// held key's repeats and release name the key its press named.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "fuzz_check.h"
#include "model/key_table.h"
#include "model/key_event.h"

namespace {

using namespace keyvane;

uint32_t Read32(const uint8_t* data) {
    uint32_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool IsLatinLetterOrDigit(uint32_t keysym) {
    return (keysym >= 'a' && keysym <= 'z') || (keysym >= 'A' && keysym <= 'Z') ||
           (keysym >= '0' && keysym <= '9');
}

// One event through the stateless translation, with the invariants of a single event.
void CheckOneEvent(const NativeKeyEvent& event) {
    const KeyMessage message = TranslateKeyEvent(event);
    const KeyCode physical = ScanCodeFromEvdev(EvdevCodeOf(event));
    const KeyCode scan = static_cast<KeyCode>((message.keyData >> 16 & 0xFF) |
                                              ((message.keyData & KeyDataExtended) ? 0x100 : 0));

    // The key data names the physical key (Print Screen and Pause also as Sys Req and Break).
    FUZZ_CHECK(scan == physical || (physical == 0x137 && scan == 0x054) ||
               (physical == 0x045 && scan == 0x146));
    FUZZ_CHECK((message.keyData & 0xFFFF) == 1);
    FUZZ_CHECK(((message.keyData & KeyDataRelease) != 0) == event.release);
    FUZZ_CHECK(message.release == event.release);
    FUZZ_CHECK(message.autoRepeat == (event.autoRepeat && !event.release));
    FUZZ_CHECK(((message.keyData & KeyDataPreviousDown) != 0) == (event.release || event.autoRepeat));
    FUZZ_CHECK(message.timeMs == event.timeMs);

    // A code is a key of the table, never an empty slot; known keys name themselves unless the
    // layout typed a letter on them.
    FUZZ_CHECK(message.code == 0 || KeyInfoFromCode(message.code).choiceIndex != EmptyChoice);
    if (scan != 0 && !IsLatinLetterOrDigit(event.keysym)) FUZZ_CHECK(message.code == scan);
    if (scan == 0 && !IsLatinLetterOrDigit(event.keysym)) FUZZ_CHECK(message.code == 0);

    const bool unreported = (event.release && event.autoRepeat) ||
                            (!event.release && IsReleaseOnlyKey(message.code));
    FUZZ_CHECK(message.reported == !unreported);
}

}  // namespace

// The bytes are a sequence of events, 13 bytes each: X11 keycode, evdev code, keysym (32 bits
// each) and a flag byte (bit 0 release, bit 1 auto-repeat). Each is checked alone, and the whole
// sequence runs through a tracker: presses of held keys are repeats, releases name their press.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRecord = 13;
    KeyEventTracker tracker;
    std::map<uint32_t, KeyCode> pressed;  // held keys by evdev code, as their press named them
    for (size_t offset = 0; offset + kRecord <= size; offset += kRecord) {
        const uint8_t* record = data + offset;
        NativeKeyEvent event;
        event.x11Keycode = Read32(record);
        event.evdevCode = Read32(record + 4);
        event.keysym = Read32(record + 8);
        event.release = (record[12] & 1) != 0;
        event.autoRepeat = (record[12] & 2) != 0;
        event.timeMs = offset;
        CheckOneEvent(event);

        const uint32_t evdev = EvdevCodeOf(event);
        const bool wasDown = tracker.IsDown(evdev);
        const KeyMessage message = tracker.Translate(event);
        FUZZ_CHECK(message.release == event.release);
        if (evdev == 0 || evdev >= 768) continue;
        if (!event.release) {
            FUZZ_CHECK(message.autoRepeat == (wasDown || event.autoRepeat));
            if (wasDown) FUZZ_CHECK(message.code == pressed[evdev]);
            if (!wasDown) pressed[evdev] = message.code;
            FUZZ_CHECK(tracker.IsDown(evdev));
        } else if (!event.autoRepeat && wasDown) {
            FUZZ_CHECK(message.code == pressed[evdev]);
            FUZZ_CHECK(!tracker.IsDown(evdev));
        } else {
            FUZZ_CHECK(tracker.IsDown(evdev) == wasDown);
        }
    }
    tracker.Reset();
    for (uint32_t evdev = 0; evdev < 768; ++evdev) FUZZ_CHECK(!tracker.IsDown(evdev));
    return 0;
}

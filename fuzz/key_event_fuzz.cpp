// Native key events come from the desktop: any keycode, evdev code and keysym can arrive (remapped
// keyboards, synthetic events). This target reads the bytes as one such event and checks that the
// translation stays within what the key capture and the recorder rely on: the key data carries
// exactly the physical key's scan code, the code names a key of the key table or nothing, only
// the described events go unreported, and known keys come back as themselves.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "model/key_table.h"
#include "platform/key_event.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13) return 0;
    NativeKeyEvent event;
    event.x11Keycode = Read32(data);
    event.evdevCode = Read32(data + 4);
    event.keysym = Read32(data + 8);
    event.release = (data[12] & 1) != 0;
    event.autoRepeat = (data[12] & 2) != 0;
    event.timeMs = size;

    const KeyMessage message = TranslateKeyEvent(event);
    uint32_t evdev = event.evdevCode;
    if (evdev == 0 && event.x11Keycode >= 8) evdev = event.x11Keycode - 8;
    const KeyCode physical = ScanCodeFromEvdev(evdev);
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
    return 0;
}

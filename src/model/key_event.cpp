#include "model/key_event.h"

#include <array>
#include <utility>

#include "model/key_conversions.h"

namespace keyvane {
namespace {

// Evdev codes 1..83 and 86..88 (Esc to keypad point, K45, F11, F12) equal their set-1 make
// codes, except Num Lock, whose bare make code 0x45 the program numbers 0x145 (0x045 is
// Pause); every other key the program knows is listed here. Keys with two evdev codes (My PC,
// Media Player) come from keyboards that report them on either.
constexpr std::array<std::pair<uint16_t, KeyCode>, 50> EvdevKeys = {{
    {89, 0x073},   // KEY_RO: K56
    {92, 0x079},   // KEY_HENKAN: CHG
    {93, 0x070},   // KEY_KATAKANAHIRAGANA: ROMA
    {94, 0x07B},   // KEY_MUHENKAN: N-CHG
    {96, 0x11C},   // KEY_KPENTER
    {97, 0x11D},   // KEY_RIGHTCTRL
    {98, 0x135},   // KEY_KPSLASH
    {99, 0x137},   // KEY_SYSRQ: Print Screen (Sys Req by its keysym)
    {100, 0x138},  // KEY_RIGHTALT
    {102, 0x147},  // KEY_HOME
    {103, 0x148},  // KEY_UP
    {104, 0x149},  // KEY_PAGEUP
    {105, 0x14B},  // KEY_LEFT
    {106, 0x14D},  // KEY_RIGHT
    {107, 0x14F},  // KEY_END
    {108, 0x150},  // KEY_DOWN
    {109, 0x151},  // KEY_PAGEDOWN
    {110, 0x152},  // KEY_INSERT
    {111, 0x153},  // KEY_DELETE
    {113, 0x120},  // KEY_MUTE
    {114, 0x12E},  // KEY_VOLUMEDOWN
    {115, 0x130},  // KEY_VOLUMEUP
    {116, 0x15E},  // KEY_POWER
    {119, 0x045},  // KEY_PAUSE (Break by its keysym)
    {121, 0x07E},  // KEY_KPCOMMA: K107
    {122, 0x072},  // KEY_HANGEUL: KR
    {123, 0x071},  // KEY_HANJA: KL
    {124, 0x07D},  // KEY_YEN: K14
    {125, 0x15B},  // KEY_LEFTMETA
    {126, 0x15C},  // KEY_RIGHTMETA
    {127, 0x15D},  // KEY_COMPOSE: App
    {128, 0x168},  // KEY_STOP: WWW Stop
    {140, 0x121},  // KEY_CALC
    {142, 0x15F},  // KEY_SLEEP
    {143, 0x163},  // KEY_WAKEUP
    {144, 0x16B},  // KEY_FILE: My PC
    {155, 0x16C},  // KEY_MAIL
    {156, 0x166},  // KEY_BOOKMARKS: WWW Favorite
    {157, 0x16B},  // KEY_COMPUTER: My PC
    {158, 0x16A},  // KEY_BACK
    {159, 0x169},  // KEY_FORWARD
    {163, 0x119},  // KEY_NEXTSONG
    {164, 0x122},  // KEY_PLAYPAUSE
    {165, 0x110},  // KEY_PREVIOUSSONG
    {166, 0x124},  // KEY_STOPCD
    {171, 0x16D},  // KEY_CONFIG: Media Player
    {172, 0x132},  // KEY_HOMEPAGE
    {173, 0x167},  // KEY_REFRESH
    {183, 0x064},  // KEY_F13
    {217, 0x165},  // KEY_SEARCH
}};
// KEY_MEDIA also names the Media Player key on some keyboards.
constexpr uint16_t EvdevMedia = 226;
constexpr uint16_t EvdevNumLock = 69;

constexpr uint32_t KeysymSysReq = 0xFF15;
constexpr uint32_t KeysymBreak = 0xFF6B;
// The keypad's keysyms with Num Lock off (KP_Home .. KP_Delete).
constexpr uint32_t KeysymKeypadNavFirst = 0xFF95;
constexpr uint32_t KeysymKeypadNavLast = 0xFF9F;

constexpr uint32_t VkShift = 0x10;
constexpr uint32_t VkControl = 0x11;
constexpr uint32_t VkMenu = 0x12;

bool IsLatinLetter(uint32_t keysym) {
    return (keysym >= 'a' && keysym <= 'z') || (keysym >= 'A' && keysym <= 'Z');
}

uint32_t UpperLetter(uint32_t keysym) {
    return keysym >= 'a' ? keysym - 'a' + 'A' : keysym;
}

// Keys of the character block, whose virtual key follows the layout.
bool IsCharacterVk(uint32_t vk) {
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || (vk >= 0xBA && vk <= 0xC0) ||
           (vk >= 0xDB && vk <= 0xDE) || vk == 0xE2;
}

// The virtual key a key message carries for a key: the one of its table record, the generic
// code for Shift, Ctrl and Alt (as key messages carry them), the Num-Lock-off code for keypad
// keys that produced a navigation keysym, and the layout's letter for character keys.
uint32_t VirtualKey(KeyCode code, uint32_t keysym) {
    switch (code) {
        case 0x02A:
        case 0x036:
            return VkShift;
        case 0x01D:
        case 0x11D:
            return VkControl;
        case 0x038:
        case 0x138:
            return VkMenu;
        default:
            break;
    }
    const KeyInfo& key = KeyInfoFromCode(code);
    if (keysym >= KeysymKeypadNavFirst && keysym <= KeysymKeypadNavLast && key.altVk != key.vk) {
        return key.altVk;
    }
    if (IsLatinLetter(keysym) && IsCharacterVk(key.vk)) return UpperLetter(keysym);
    return key.vk;
}

}  // namespace

KeyCode ScanCodeFromEvdev(uint32_t evdevCode) {
    if (evdevCode == EvdevNumLock) return 0x145;
    if ((evdevCode >= 1 && evdevCode <= 83) || (evdevCode >= 86 && evdevCode <= 88)) {
        return static_cast<KeyCode>(evdevCode);
    }
    if (evdevCode == EvdevMedia) return 0x16D;
    for (const auto& [evdev, code] : EvdevKeys) {
        if (evdev == evdevCode) return code;
    }
    return 0;
}

uint32_t EvdevCodeOf(const NativeKeyEvent& event) {
    if (event.evdevCode != 0) return event.evdevCode;
    return event.x11Keycode >= 8 ? event.x11Keycode - 8 : 0;
}

KeyMessage TranslateKeyEvent(const NativeKeyEvent& event) {
    const uint32_t evdev = EvdevCodeOf(event);
    KeyCode scan = ScanCodeFromEvdev(evdev);
    // Alt+Print Screen is Sys Req and Ctrl+Pause is Break: same key, another scan code.
    if (scan == 0x137 && event.keysym == KeysymSysReq) scan = 0x054;
    if (scan == 0x045 && event.keysym == KeysymBreak) scan = 0x146;

    KeyMessage message;
    if (scan != 0) {
        message.vk = VirtualKey(scan, event.keysym);
    } else if (IsLatinLetter(event.keysym) || (event.keysym >= '0' && event.keysym <= '9')) {
        // A keycode the program does not know (a remapped spare keycode, for one) that typed
        // a letter or digit: the virtual key alone names it.
        message.vk = UpperLetter(event.keysym);
    }
    message.keyData = KeyDataRepeatOne | static_cast<uint32_t>(scan & 0xFF) << 16 |
                      ((scan & 0x100) ? KeyDataExtended : 0);
    if (event.release) message.keyData |= KeyDataRelease | KeyDataPreviousDown;
    if (event.autoRepeat && !event.release) message.keyData |= KeyDataPreviousDown;
    message.release = event.release;
    message.autoRepeat = event.autoRepeat && !event.release;
    message.timeMs = event.timeMs;
    message.code = CodeFromKeyMessage(message.vk, message.keyData);

    // A Windows keyboard reports no release between auto-repeated presses, and nothing but the
    // release of the release-only keys.
    const bool repeatRelease = event.release && event.autoRepeat;
    const bool releaseOnlyPress = !event.release && IsReleaseOnlyKey(message.code);
    message.reported = !repeatRelease && !releaseOnlyPress;
    return message;
}

KeyMessage KeyEventTracker::Translate(NativeKeyEvent event) {
    const uint32_t evdev = EvdevCodeOf(event);
    if (evdev == 0 || evdev >= KeyCount) return TranslateKeyEvent(event);
    Held& key = keys_[evdev];
    if (!event.release) {
        if (key.down) {
            event.autoRepeat = true;
            event.keysym = key.keysym;
        } else {
            key = Held{true, event.keysym};
        }
    } else if (!event.autoRepeat && key.down) {
        // The release between two auto-repeated presses leaves the key down.
        event.keysym = key.keysym;
        key = Held{};
    }
    return TranslateKeyEvent(event);
}

void KeyEventTracker::Reset() {
    keys_.fill(Held{});
}

bool KeyEventTracker::IsDown(uint32_t evdevCode) const {
    return evdevCode < KeyCount && keys_[evdevCode].down;
}

}  // namespace keyvane

/*
 * Feeds hand-built native key events to the translation and checks the key message that comes
 * back: code, virtual key, key data, and whether it is reported at all. A table of evdev codes and
 * keysyms supplies the plain keys, and a small builder turns each pair into an X11 event. The
 * first tests call the free function TranslateKeyEvent, one event at a time. The last one keeps a
 * single KeyEventTracker across a fixed list of steps, so there the order of events is part of
 * what is checked.
 */
#include "model/key_event.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>

#include "model/key_button_map.h"
#include "model/key_table.h"
#include "model/media_keys.h"

namespace keyvane {
namespace {

// A physical key as X11 reports it with the US layout and Num Lock on: evdev code and keysym.
struct X11Key {
    // The kernel's own number, without the offset of 8 that X11 keycodes carry; X11Event adds
    // that. The Wayland check uses it unchanged.
    uint32_t evdev;
    // For Latin characters the keysym equals the character, so the table can write 'q' or '['.
    uint32_t keysym;
};

// Every key of the main window's key buttons and every media key, by the code it must come out as.
const std::map<KeyCode, X11Key>& UsKeys() {
    // Built on the first call and shared by later ones. The map key is the set-1 scan code with
    // 0x100 added for extended keys. It often equals the evdev code but must not be derived from
    // it: evdev KEY_NUMLOCK is 0x45, yet Num Lock comes out as 0x145, while 0x045 is Pause.
    static const std::map<KeyCode, X11Key> keys = {
        {0x001, {KEY_ESC, 0xFF1B}},        {0x002, {KEY_1, '1'}},
        {0x003, {KEY_2, '2'}},             {0x004, {KEY_3, '3'}},
        {0x005, {KEY_4, '4'}},             {0x006, {KEY_5, '5'}},
        {0x007, {KEY_6, '6'}},             {0x008, {KEY_7, '7'}},
        {0x009, {KEY_8, '8'}},             {0x00A, {KEY_9, '9'}},
        {0x00B, {KEY_0, '0'}},             {0x00C, {KEY_MINUS, '-'}},
        {0x00D, {KEY_EQUAL, '='}},         {0x00E, {KEY_BACKSPACE, 0xFF08}},
        {0x00F, {KEY_TAB, 0xFF09}},        {0x010, {KEY_Q, 'q'}},
        {0x011, {KEY_W, 'w'}},             {0x012, {KEY_E, 'e'}},
        {0x013, {KEY_R, 'r'}},             {0x014, {KEY_T, 't'}},
        {0x015, {KEY_Y, 'y'}},             {0x016, {KEY_U, 'u'}},
        {0x017, {KEY_I, 'i'}},             {0x018, {KEY_O, 'o'}},
        {0x019, {KEY_P, 'p'}},             {0x01A, {KEY_LEFTBRACE, '['}},
        {0x01B, {KEY_RIGHTBRACE, ']'}},    {0x01C, {KEY_ENTER, 0xFF0D}},
        {0x01D, {KEY_LEFTCTRL, 0xFFE3}},   {0x01E, {KEY_A, 'a'}},
        {0x01F, {KEY_S, 's'}},             {0x020, {KEY_D, 'd'}},
        {0x021, {KEY_F, 'f'}},             {0x022, {KEY_G, 'g'}},
        {0x023, {KEY_H, 'h'}},             {0x024, {KEY_J, 'j'}},
        {0x025, {KEY_K, 'k'}},             {0x026, {KEY_L, 'l'}},
        {0x027, {KEY_SEMICOLON, ';'}},     {0x028, {KEY_APOSTROPHE, '\''}},
        {0x029, {KEY_GRAVE, '`'}},         {0x02A, {KEY_LEFTSHIFT, 0xFFE1}},
        {0x02B, {KEY_BACKSLASH, '\\'}},    {0x02C, {KEY_Z, 'z'}},
        {0x02D, {KEY_X, 'x'}},             {0x02E, {KEY_C, 'c'}},
        {0x02F, {KEY_V, 'v'}},             {0x030, {KEY_B, 'b'}},
        {0x031, {KEY_N, 'n'}},             {0x032, {KEY_M, 'm'}},
        {0x033, {KEY_COMMA, ','}},         {0x034, {KEY_DOT, '.'}},
        {0x035, {KEY_SLASH, '/'}},         {0x036, {KEY_RIGHTSHIFT, 0xFFE2}},
        {0x037, {KEY_KPASTERISK, 0xFFAA}}, {0x038, {KEY_LEFTALT, 0xFFE9}},
        {0x039, {KEY_SPACE, ' '}},         {0x03A, {KEY_CAPSLOCK, 0xFFE5}},
        {0x03B, {KEY_F1, 0xFFBE}},         {0x03C, {KEY_F2, 0xFFBF}},
        {0x03D, {KEY_F3, 0xFFC0}},         {0x03E, {KEY_F4, 0xFFC1}},
        {0x03F, {KEY_F5, 0xFFC2}},         {0x040, {KEY_F6, 0xFFC3}},
        {0x041, {KEY_F7, 0xFFC4}},         {0x042, {KEY_F8, 0xFFC5}},
        {0x043, {KEY_F9, 0xFFC6}},         {0x044, {KEY_F10, 0xFFC7}},
        {0x045, {KEY_PAUSE, 0xFF13}},      {0x046, {KEY_SCROLLLOCK, 0xFF14}},
        {0x047, {KEY_KP7, 0xFFB7}},        {0x048, {KEY_KP8, 0xFFB8}},
        {0x049, {KEY_KP9, 0xFFB9}},        {0x04A, {KEY_KPMINUS, 0xFFAD}},
        {0x04B, {KEY_KP4, 0xFFB4}},        {0x04C, {KEY_KP5, 0xFFB5}},
        {0x04D, {KEY_KP6, 0xFFB6}},        {0x04E, {KEY_KPPLUS, 0xFFAB}},
        {0x04F, {KEY_KP1, 0xFFB1}},        {0x050, {KEY_KP2, 0xFFB2}},
        {0x051, {KEY_KP3, 0xFFB3}},        {0x052, {KEY_KP0, 0xFFB0}},
        {0x053, {KEY_KPDOT, 0xFFAE}},      {0x057, {KEY_F11, 0xFFC8}},
        {0x058, {KEY_F12, 0xFFC9}},        {0x11C, {KEY_KPENTER, 0xFF8D}},
        {0x11D, {KEY_RIGHTCTRL, 0xFFE4}},  {0x135, {KEY_KPSLASH, 0xFFAF}},
        {0x137, {KEY_SYSRQ, 0xFF61}},      {0x138, {KEY_RIGHTALT, 0xFFEA}},
        {0x145, {KEY_NUMLOCK, 0xFF7F}},    {0x147, {KEY_HOME, 0xFF50}},
        {0x148, {KEY_UP, 0xFF52}},         {0x149, {KEY_PAGEUP, 0xFF55}},
        {0x14B, {KEY_LEFT, 0xFF51}},       {0x14D, {KEY_RIGHT, 0xFF53}},
        {0x14F, {KEY_END, 0xFF57}},        {0x150, {KEY_DOWN, 0xFF54}},
        {0x151, {KEY_PAGEDOWN, 0xFF56}},   {0x152, {KEY_INSERT, 0xFF63}},
        {0x153, {KEY_DELETE, 0xFFFF}},     {0x15B, {KEY_LEFTMETA, 0xFFEB}},
        {0x15C, {KEY_RIGHTMETA, 0xFFEC}},  {0x15D, {KEY_COMPOSE, 0xFF67}},
        // Media keys with the XF86 keysyms of the evdev keymap.
        {0x16D, {KEY_CONFIG, 0x1008FF81}},       {0x122, {KEY_PLAYPAUSE, 0x1008FF14}},
        {0x124, {KEY_STOPCD, 0x1008FF15}},       {0x110, {KEY_PREVIOUSSONG, 0x1008FF16}},
        {0x119, {KEY_NEXTSONG, 0x1008FF17}},     {0x12E, {KEY_VOLUMEDOWN, 0x1008FF11}},
        {0x130, {KEY_VOLUMEUP, 0x1008FF13}},     {0x120, {KEY_MUTE, 0x1008FF12}},
        {0x132, {KEY_HOMEPAGE, 0x1008FF18}},     {0x167, {KEY_REFRESH, 0x1008FF73}},
        {0x168, {KEY_STOP, 0xFF69}},             {0x16A, {KEY_BACK, 0x1008FF26}},
        {0x169, {KEY_FORWARD, 0x1008FF27}},      {0x166, {KEY_BOOKMARKS, 0x1008FF30}},
        {0x165, {KEY_SEARCH, 0x1008FF1B}},       {0x16B, {KEY_COMPUTER, 0x1008FF33}},
        {0x121, {KEY_CALC, 0x1008FF1D}},         {0x16C, {KEY_MAIL, 0x1008FF19}},
    };
    return keys;
}

// Fills in only what X11 delivers, so evdevCode stays at its default and the translation has to
// work from the keycode. A release with repeat set stands for the one the platform sends between
// two repeats of a held key.
NativeKeyEvent X11Event(uint32_t evdev, uint32_t keysym, bool release = false, bool repeat = false) {
    NativeKeyEvent event;
    // X11 keycodes are evdev codes plus 8: KEY_A is 30, so its keycode is 38.
    event.x11Keycode = evdev + 8;
    event.keysym = keysym;
    event.release = release;
    event.autoRepeat = repeat;
    return event;
}

KeyCode ScanBits(uint32_t keyData) {
    // Nine bits are kept, so the extended flag in bit 24 lands on 0x100 and the result compares
    // directly with a KeyCode. Key data 0x011C0001 gives 0x11C, keypad Enter.
    return static_cast<KeyCode>((keyData >> 16) & 0x1FF);
}

// Each key of the window and each media key, pressed and released on a real X11 keycode, comes
// out as its own code with its set-1 scan code and extended flag in the key data; the release of
// a release-only key is reported, its press is not.
TEST(KeyEvents, EveryKeyButtonAndMediaKeyFromItsX11Keycode) {
    std::map<KeyCode, X11Key> expected;
    // at() throws for a code that UsKeys lacks, so a button or media key added without a row there
    // fails this test instead of being skipped.
    for (const KeyButton& button : KeyButtonMap) expected[button.code] = UsKeys().at(button.code);
    for (const MediaKey& media : MediaKeyList) expected[media.code] = UsKeys().at(media.code);
    // A code present twice, within one list or across both, would overwrite its map entry and make
    // the map smaller than the sum.
    ASSERT_EQ(expected.size(), KeyButtonMap.size() + MediaKeyList.size());

    for (const auto& [code, key] : expected) {
        SCOPED_TRACE(testing::Message() << std::hex << "code " << code);
        const KeyMessage press = TranslateKeyEvent(X11Event(key.evdev, key.keysym));
        const KeyMessage release = TranslateKeyEvent(X11Event(key.evdev, key.keysym, true));
        EXPECT_EQ(press.code, code);
        EXPECT_EQ(release.code, code);
        EXPECT_EQ(ScanBits(press.keyData), code);
        // ScanBits has already compared bit 24 with the code, so this ties the KeyDataExtended
        // constant to that same bit: set for 0x11C, clear for 0x01C.
        EXPECT_EQ((press.keyData & KeyDataExtended) != 0, (code & 0x100) != 0);
        // Among the keys in this table, Print Screen (0x137) is the one whose press goes
        // unreported.
        EXPECT_EQ(press.reported, !IsReleaseOnlyKey(code));
        EXPECT_TRUE(release.reported);
        EXPECT_FALSE(press.release);
        EXPECT_TRUE(release.release);
        // A release sets both bits, since the key was down before it. A first press, checked next,
        // must have neither.
        EXPECT_EQ(release.keyData & (KeyDataRelease | KeyDataPreviousDown), KeyDataRelease | KeyDataPreviousDown);
        EXPECT_EQ(press.keyData & (KeyDataRelease | KeyDataPreviousDown), 0u);

        // Where the platform gives the evdev code itself (Wayland), the same key comes out.
        NativeKeyEvent wayland;
        // No 8 is added here and the X11 keycode stays unset, so the code can only come from
        // evdevCode and the keysym.
        wayland.evdevCode = key.evdev;
        wayland.keysym = key.keysym;
        EXPECT_EQ(TranslateKeyEvent(wayland).code, code);
    }
}

// Covers the events where position alone does not settle the result. The keysym can choose between
// two keys at one position, replace the position, or stand in for a keycode nobody knows.
TEST(KeyEvents, ReportedAsAWindowsKeyboardReportsThem) {
    struct Case {
        const char* what;
        NativeKeyEvent event;
        // An unreported message is still filled in: the Print Screen press expects code 0x137 and
        // virtual key 0x2C along with false.
        bool reported;
        KeyCode code;
        // Left and right modifiers give the generic virtual key, so right Shift expects 0x10
        // although its key table row holds 0xA1. The code is what tells the sides apart.
        uint32_t vk;
    };
    // KEY_SYSRQ gives 0x137 or 0x054 depending on its keysym, and KEY_PAUSE gives 0x146 for
    // 0xFF6B. A Latin letter overrides the position, so KEY_Q typing 'a' is 0x01E, but the
    // Cyrillic keysym 0x6CA names no such letter and the position gives 0x010. Keycode 250 + 8 is
    // unknown, so 'b' alone yields 0x030, and a keysym that names no key either yields code 0,
    // still reported. Keycode 3 has no evdev code, because taking 8 away would go below zero.
    const Case cases[] = {
        {"Print Screen press", X11Event(KEY_SYSRQ, 0xFF61), false, 0x137, 0x2C},
        {"Alt+Print Screen is Sys Req, release only", X11Event(KEY_SYSRQ, 0xFF15), false, 0x054, 0x2C},
        {"Sys Req release", X11Event(KEY_SYSRQ, 0xFF15, true), true, 0x054, 0x2C},
        {"Hanja press", X11Event(KEY_HANJA, 0xFF34), false, 0x071, 0xE9},
        {"Hangul release", X11Event(KEY_HANGEUL, 0xFF31, true), true, 0x072, 0xFF},
        {"Ctrl+Pause is Break", X11Event(KEY_PAUSE, 0xFF6B), true, 0x146, 0x03},
        {"auto-repeat press", X11Event(KEY_A, 'a', false, true), true, 0x01E, 'A'},
        {"release between auto-repeats", X11Event(KEY_A, 'a', true, true), false, 0x01E, 'A'},
        {"right Ctrl carries the generic Ctrl key", X11Event(KEY_RIGHTCTRL, 0xFFE4), true, 0x11D, 0x11},
        {"right Shift carries the generic Shift key", X11Event(KEY_RIGHTSHIFT, 0xFFE2), true, 0x036, 0x10},
        {"left Alt", X11Event(KEY_LEFTALT, 0xFFE9), true, 0x038, 0x12},
        {"keypad 1 with Num Lock off", X11Event(KEY_KP1, 0xFF9C), true, 0x04F, 0x23},
        {"keypad 5 with Num Lock off", X11Event(KEY_KP5, 0xFF9D), true, 0x04C, 0x0C},
        {"keypad point with Num Lock off", X11Event(KEY_KPDOT, 0xFF9F), true, 0x053, 0x2E},
        {"AZERTY: the Q position typing a is A", X11Event(KEY_Q, 'a'), true, 0x01E, 'A'},
        {"shifted letter", X11Event(KEY_Z, 'Z'), true, 0x02C, 'Z'},
        {"Cyrillic layout keeps the position", X11Event(KEY_Q, 0x6CA), true, 0x010, 'Q'},
        {"unknown keycode typing b", X11Event(250, 'b'), true, 0x030, 'B'},
        {"unknown keycode", X11Event(250, 0x1008FF99), true, 0, 0},
        {"Power", X11Event(KEY_POWER, 0x1008FF2A), true, 0x15E, 0xFF},
        {"F13", X11Event(KEY_F13, 0xFFCA), true, 0x064, 0x7C},
        {"keycode below 8", NativeKeyEvent{3, 0, 0, false, false, 0}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyMessage message = TranslateKeyEvent(c.event);
        EXPECT_EQ(message.reported, c.reported);
        EXPECT_EQ(message.code, c.code);
        EXPECT_EQ(message.vk, c.vk);
    }
}

TEST(KeyEvents, AutoRepeatAndTimeAreCarried) {
    NativeKeyEvent event = X11Event(KEY_ENTER, 0xFF0D, false, true);
    // Larger than 32 bits can hold, so a timestamp narrowed anywhere on the way would fail the
    // comparison.
    event.timeMs = 123456789012ull;
    const KeyMessage repeat = TranslateKeyEvent(event);
    EXPECT_TRUE(repeat.autoRepeat);
    // Exact equality also proves that no other bit is set. The shift binds tighter than |, so just
    // the scan code moves up to bit 16.
    EXPECT_EQ(repeat.keyData, KeyDataRepeatOne | 0x1Cu << 16 | KeyDataPreviousDown);
    EXPECT_EQ(repeat.timeMs, 123456789012ull);

    // Keypad Enter has the same scan byte 0x1C as the main Enter above; only the extended flag
    // separates the two.
    const KeyMessage release = TranslateKeyEvent(X11Event(KEY_KPENTER, 0xFF8D, true));
    EXPECT_FALSE(release.autoRepeat);
    EXPECT_EQ(release.keyData,
              KeyDataRepeatOne | 0x1Cu << 16 | KeyDataExtended | KeyDataPreviousDown | KeyDataRelease);
}

// A held key seen through the tracker: its repeats are marked even when the platform sends
// unmarked presses, and its release names the key its press named.
TEST(KeyEvents, TrackerFollowsHeldKeys) {
    // Each step depends on the keys that earlier steps left down, so rows cannot be reordered or
    // removed on their own.
    struct Step {
        const char* what;
        NativeKeyEvent event;
        bool reported;
        bool autoRepeat;
        KeyCode code;
    };
    // The second press of A has no repeat flag but counts as a repeat because A is still held;
    // after the real release, the next press is a first press again. Print Screen pressed as Sys
    // Req is released with keysym 0xFF61, which alone would give 0x137, yet keeps 0x054. Break
    // keeps 0x146 in the same way. The following Pause press gives 0x045, so the remembered code
    // ends with the release. A release with no press before it is translated from its own event.
    const Step steps[] = {
        {"A down", X11Event(KEY_A, 'a'), true, false, 0x01E},
        {"A again, unmarked", X11Event(KEY_A, 'a'), true, true, 0x01E},
        {"platform's release between repeats", X11Event(KEY_A, 'a', true, true), false, false, 0x01E},
        {"platform's repeat", X11Event(KEY_A, 'a', false, true), true, true, 0x01E},
        {"A up", X11Event(KEY_A, 'a', true), true, false, 0x01E},
        {"A down anew", X11Event(KEY_A, 'a'), true, false, 0x01E},
        {"Alt+Print Screen", X11Event(KEY_SYSRQ, 0xFF15), false, false, 0x054},
        {"released after Alt: still Sys Req", X11Event(KEY_SYSRQ, 0xFF61, true), true, false, 0x054},
        {"Ctrl+Pause", X11Event(KEY_PAUSE, 0xFF6B), true, false, 0x146},
        {"released after Ctrl: still Break", X11Event(KEY_PAUSE, 0xFF13, true), true, false, 0x146},
        {"Pause alone", X11Event(KEY_PAUSE, 0xFF13), true, false, 0x045},
        {"a release never pressed here", X11Event(KEY_B, 'b', true), true, false, 0x030},
    };
    KeyEventTracker tracker;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const KeyMessage message = tracker.Translate(step.event);
        EXPECT_EQ(message.reported, step.reported);
        EXPECT_EQ(message.autoRepeat, step.autoRepeat);
        EXPECT_EQ(message.code, step.code);
    }
    // "A down anew" and "Pause alone" have no release after them, so both keys are still held.
    // IsDown takes evdev codes, although the events carried X11 keycodes.
    EXPECT_TRUE(tracker.IsDown(KEY_A));
    EXPECT_TRUE(tracker.IsDown(KEY_PAUSE));
    tracker.Reset();
    EXPECT_FALSE(tracker.IsDown(KEY_A));
    // After Reset the same press is a first press again; without it, A would still be held and
    // this would be a repeat.
    EXPECT_FALSE(tracker.Translate(X11Event(KEY_A, 'a')).autoRepeat);
}

}  // namespace
}  // namespace keyvane

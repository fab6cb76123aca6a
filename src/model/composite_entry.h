#pragma once
// What the composite key dialog writes into a key entry: the dialog's choice (page, captured
// key or mouse function, list items) turned into kind, aux and value, and the write itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/config_image.h"
#include "model/key_table.h"

namespace keyvane {

// The mouse functions a key can be given, in list order, with their language texts.
inline constexpr int MouseFunctionCount = 5;
inline constexpr std::array<KeyCode, MouseFunctionCount> MouseFunctionCodes = {0x171, 0x172, 0x173, 0x161, 0x162};
inline constexpr std::array<std::string_view, MouseFunctionCount> MouseFunctionTextKeys = {
    "IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE", "IDS_KEYBOARD_ROLL_UP",
    "IDS_KEYBOARD_ROLL_DOWN"};
// The keys the desktop may keep for itself (Left Win, Right Win, Menu), in list order: the
// single-key page lists them so that they can be chosen without being pressed, each standing for
// the code its capture takes.
inline constexpr int DesktopKeptKeyCount = 3;
inline constexpr std::array<KeyCode, DesktopKeptKeyCount> DesktopKeptKeyCodes = {0x15B, 0x15C, 0x15D};
constexpr bool IsDesktopKeptKey(KeyCode code) {
    for (KeyCode kept : DesktopKeptKeyCodes)
        if (kept == code) return true;
    return false;
}
// The keyboard functions a key can be given (value 0..10), texts FUNC_KEY_DESC1..11.
inline constexpr int KeyboardFunctionCount = 11;

// The list item of a mouse-function code; -1 for any other code.
int MouseItemOfCode(KeyCode code);

// The dialog's state when it applies.
struct CompositeChoice {
    uint16_t page = KindDefault;  // KindKey, KindPlayMacro, KindMultimedia, KindFunction, or the kind read
    bool mouseMode = false;       // single-key page: a mouse function instead of a key
    KeyCode capturedCode = 0;
    int mouseItem = 0;
    int mediaItem = 0;
    int functionItem = 0;
    // Macro page: the chosen macro's id (0: the list is empty) and its loop count.
    uint16_t macroId = 0;
    uint16_t loops = 1;
};

struct EntryAction {
    uint16_t kind = KindDefault;
    uint16_t aux = 0;
    uint32_t value = 0;
    bool operator==(const EntryAction&) const = default;
};

// Kinds the dialog writes itself; an entry of another kind (disabled, launch, stop macro, text)
// keeps its action unless the user picks a page.
constexpr bool IsCompositeKind(uint16_t kind) {
    return kind == KindDefault || kind == KindKey || kind == KindPlayMacro || kind == KindMultimedia ||
           kind == KindFunction;
}

// The action for targetSlot. G slots carry their G identifier in aux, other slots 0 (play-macro
// entries the loop count). A key captured onto itself, no key, or a macro page without a macro
// is the factory action (kind 0, value 0).
EntryAction BuildCompositeEntry(int targetSlot, const CompositeChoice& choice);

// Under workingLock: reads the action of the entry of slot in profile; nothing read (kind 0)
// without a working image or for a slot out of range.
EntryAction ReadSlotAction(int profile, int slot);

// Under workingLock: writes action into the entry of slot in profile, keeping the colour flag and
// reserved word, releasing the string a launch or text entry had. False without a working image
// or for a slot or profile out of range.
bool WriteSlotAction(int profile, int slot, const EntryAction& action);

// The loop count typed on the macro page: a decimal number, 0 and below read as 1, 256 and above
// as 255; nothing for text that is not a decimal number (the count stays as it was).
std::optional<int> LoopCountFromText(std::string_view text);

// The profile whose block the editors change: the keyboard's active one, block 0 before one is known.
int EditedProfile(int activeProfile);

}  // namespace keyvane

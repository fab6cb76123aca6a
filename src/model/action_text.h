#pragma once
// Key assignments as readable text, for the command line and configuration documents:
//   key     "A", "CapsLock", "Left Button", "G3" (bank A), "G3B" (bank B), "0x03A" (a key code)
//   action  a key name ("B"), "off" (disabled), "default" (factory action), "stop" (stop macro),
//           "media:PlayPause" (name or list number 0..17), "macro:NAME" (or "macro:#ID"),
//           "function:3" (function number 0..10), "mouse:left|right|middle|wheelup|wheeldown",
//           "program:PATH" (starts a program), "text:TEXT" (types a text)
// Names are those the screens show in the current language, or the English ones, compared
// without case, blanks, "_", "/" and "-" (so "CapsLock" finds "Caps Lock"; a name that is only
// such characters, as "-" or "/", is compared as it stands).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/config_image.h"
#include "model/macro_records.h"

namespace keyvane {

// Which names texts are written with: those the screens show in the current language, or the
// English ones, which read back in every language (for documents).
enum class KeyNames { Shown, English };

// The entry slot (0..273) a key name stands for; nothing when no key has that name.
std::optional<int> SlotFromKeyText(std::string_view text);

// The name of an entry slot ("G3", "G3B" for bank B).
std::string KeyTextOfSlot(int slot, KeyNames names = KeyNames::Shown);

struct ParsedAction {
    uint16_t kind = KindDefault;
    uint32_t value = 0;
    std::string text;   // the string of "program:" and "text:" (kinds 3 and 6)
    std::string error;  // empty when the text was understood
};

// The kind and value of an action text; macros are looked up by name (or "#id") in macros.
ParsedAction ParseActionText(std::string_view text, std::span<const MacroRecord> macros);

// The readable text of an entry's kind and value ("" for kinds without one: launch program and
// text block, whose string is shown apart, and values no text stands for).
std::string ActionTextOf(const KeyEntry& entry, std::span<const MacroRecord> macros, KeyNames names = KeyNames::Shown);

}  // namespace keyvane

#pragma once
// The caption of a key button or G button: the key's name, and for a reassigned key what it now
// does ("<key><set text><kind part><target>)"), built from language texts. The screens show it
// as the button's tooltip; keyvane-ctl prints it for each assignment.
#include <cstddef>
#include <span>
#include <string>

#include "model/config_image.h"
#include "model/key_table.h"
#include "model/macro_records.h"

namespace keyvane {

// Captions are shown in a 260-unit buffer: at most 259 UTF-16 units.
inline constexpr std::size_t KeyCaptionCapacity = 260;

// A key looks assigned when its entry's kind is not 0.
constexpr bool IsAssigned(const KeyEntry& entry) { return entry.kind != KindDefault; }

// The caption of entry shown under keyPart (a key name or "G<n>"), in language index lang.
// Play-macro entries name the macro of macros with the entry's id (empty when none has it).
std::string EntryCaption(std::string keyPart, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang);

// The caption of the key button of keyCode and of G button n (0-based, shown as n + 1).
std::string KeyCaption(KeyCode keyCode, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang);
std::string GKeyCaption(int n, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang);

}  // namespace keyvane

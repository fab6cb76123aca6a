#pragma once
// The caption of a key button or G button: the key's name, and for a reassigned key what it now
// does ("<key><set text><kind part><target>)"), built from language texts. The screens show it
// as the button's tooltip; keyvane-ctl prints it for each assignment.
#include <cstddef>
#include <span>
#include <string>

#include "model/config_image.h"
#include "model/key_table.h"
#include "model/lang_text.h"
#include "model/macro_records.h"

namespace keyvane {

// Captions are shown in a 260-unit buffer: at most 259 UTF-16 units.
inline constexpr std::size_t KeyCaptionCapacity = 260;

// A key looks assigned when its entry's kind is not 0.
constexpr bool IsAssigned(const KeyEntry& entry) { return entry.kind != KindDefault; }

// Builds captions in one language; it looks the shared texts up once, for screens that caption
// every key at a time. Play-macro entries name the macro of macros with the entry's id (empty
// when none has it).
class KeyCaptions {
public:
    explicit KeyCaptions(int lang);

    // The caption of entry shown under keyPart (a key name or "G<n>").
    std::string Entry(std::string keyPart, const KeyEntry& entry, std::span<const MacroRecord> macros) const;
    // The key button of keyCode, and G button n (0-based, shown as n + 1).
    std::string Key(KeyCode keyCode, const KeyEntry& entry, std::span<const MacroRecord> macros) const;
    std::string GKey(int n, const KeyEntry& entry, std::span<const MacroRecord> macros) const;
    // What a caption adds for an assignment the keyboard cannot store.
    const std::string& FileOnly() const { return fileOnly_; }

private:
    std::string KindPart(const KeyEntry& entry, std::span<const MacroRecord> macros) const;

    LangTexts texts_;
    std::string set_, single_, macro_, media_, function_, fileOnly_;
};

// One caption in language index lang.
std::string EntryCaption(std::string keyPart, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang);
std::string KeyCaption(KeyCode keyCode, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang);
std::string GKeyCaption(int n, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang);

// The name of the key of slot: "G<n>" (with its bank's letter for bank B) for a G key, the
// key's name otherwise.
std::string SlotKeyName(int slot, const LangTexts& texts);

}  // namespace keyvane

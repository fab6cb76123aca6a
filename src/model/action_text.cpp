/*
 * Turns typed key and action texts into slots, kinds and values, and stored entries back into such
 * texts. Both parsers rest on Folded, which makes spelling variants equal, and on CodeOfName,
 * which searches the key table. ParseActionText splits at the first colon, picks the kind from the
 * part before it and checks the rest by that kind's own rule. Nothing is kept between calls:
 * macros come from the caller, while shown names follow the current language.
 */
#include "model/action_text.h"

#include <array>
#include <cctype>
#include <charconv>

#include "model/key_names.h"
#include "model/key_table.h"
#include "model/lang_text.h"
#include "model/media_keys.h"

namespace keyvane {

namespace {

constexpr uint32_t kFunctionCount = 11;

struct MouseAction {
    std::string_view name;
    KeyCode code;
};
// The names stand here already folded, because ParseActionText folds only the typed side: a name
// added with a capital or a blank would never match.
constexpr std::array<MouseAction, 5> kMouse{{
    {"left", 0x171}, {"right", 0x172}, {"middle", 0x173}, {"wheelup", 0x161}, {"wheeldown", 0x162}}};

// Lower case without the separators; a text of separators only stays as it is.
std::string Folded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '_' && c != '/' && c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Without this, "-" and "/" would both fold to an empty text and match each other.
    if (out.empty()) out = text;
    return out;
}

// Reads the whole text as an unsigned number, hexadecimal after 0x: "0x1F" gives 31. A sign, a
// blank, a trailing character, a bare "0x" or a value past 32 bits gives nothing, so a caller can
// still try the text as a name.
std::optional<uint32_t> Number(std::string_view text) {
    uint32_t value = 0;
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The key code of a key name (not G keys); 0 when none.
KeyCode CodeOfName(std::string_view text) {
    const std::string want = Folded(text);
    // Each pass runs over the whole table, so a shown name on a late slot beats an English name on
    // an early one.
    for (int pass = 0; pass < 2; ++pass)
        for (KeySlot slot = 1; slot < KeyTableSize; ++slot) {
            const KeyInfo& info = KeyTable[slot];
            if (info.textKey.empty()) continue;
            const KeyCode code = CodeFromSlot(slot);
            // The shown name first, so that it wins over an English name of another key.
            const std::string name = pass == 0 ? KeyName(code) : std::string(info.englishName);
            if (Folded(name) == want) return code;
        }
    return 0;
}

std::string NameOf(KeyCode code, KeyNames names) {
    return names == KeyNames::Shown ? KeyName(code) : std::string(KeyInfoFromCode(code).englishName);
}

}  // namespace

// Tries the G form, then a code, then the names. "G" and "G10" do not fit the G form and go on to
// the name search, while a text starting with 0x is settled as a code and never tried as a name.
std::optional<int> SlotFromKeyText(std::string_view text) {
    if (text.size() >= 2 && (text[0] == 'G' || text[0] == 'g')) {
        std::string_view rest = text.substr(1);
        int bank = 0;
        // The bank letter is optional: "G3" and "G3A" give bank 0, "G3B" bank 1. One digit from 1
        // to 9 must be left once it is cut off.
        if (rest.ends_with('B') || rest.ends_with('b')) bank = 1;
        if (rest.ends_with('A') || rest.ends_with('a') || bank) rest.remove_suffix(1);
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9') return GKeySlot(bank, rest[0] - '0');
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        const std::optional<uint32_t> code = Number(text);
        if (!code || *code >= 0x200 || KeyInfoFromCode(static_cast<KeyCode>(*code)).textKey.empty()) return std::nullopt;
        return SlotFromCode(static_cast<KeyCode>(*code));
    }
    if (const KeyCode code = CodeOfName(text)) return SlotFromCode(code);
    return std::nullopt;
}

std::string KeyTextOfSlot(int slot, KeyNames names) {
    if (slot >= kGSlotBankA && slot < kGSlotBankA + kGSlotCount) {
        // The two banks lie one after the other, so g 2 gives "G3" and g kGKeysPerBank + 2 gives
        // "G3B".
        const int g = slot - kGSlotBankA;
        return "G" + std::to_string(g % kGKeysPerBank + 1) + (g < kGKeysPerBank ? "" : "B");
    }
    if (slot < 0 || slot >= static_cast<int>(KeyTableSize)) return "slot " + std::to_string(slot);
    return NameOf(CodeFromSlot(static_cast<KeySlot>(slot)), names);
}

// Callers must look at error before they use the result: after a known word and a colon the kind
// is set before the argument is checked, so an unknown macro name comes back with KindPlayMacro
// and value 0.
ParsedAction ParseActionText(std::string_view text, std::span<const MacroRecord> macros) {
    ParsedAction a;
    const size_t colon = text.find(':');
    const std::string head = Folded(text.substr(0, colon));
    // Only the first colon splits, and the argument is not folded here: "text:a: B" keeps "a: B".
    const std::string_view arg = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    if (colon == std::string_view::npos) {
        // The fixed words are tested before the key names, so they win over a key of the same
        // name.
        if (head == "off" || head == "disabled") {
            a.kind = KindDisabled;
        } else if (head == "default") {
            a.kind = KindDefault;
        } else if (head == "stop" || head == "stopmacro") {
            a.kind = KindStopMacro;
        } else if (const KeyCode code = CodeOfName(text)) {
            a.kind = KindKey;
            a.value = code;
        } else {
            a.error = "no key is named \"" + std::string(text) + "\"";
        }
        return a;
    }
    if (head == "media") {
        a.kind = KindMultimedia;
        const std::optional<uint32_t> n = Number(arg);
        // The value is an index into MediaKeyList, not a key code. A numeric argument skips this
        // search through !n, so a number past the end of the list is an error and is not retried
        // as a name.
        for (int i = 0; i < MediaKeyCount && !n; ++i)
            if (Folded(arg) == Folded(KeyName(MediaKeyList[i].code)) || Folded(arg) == Folded(MediaKeyList[i].englishName) ||
                Folded(arg) == Folded(LangText(MediaKeyList[i].textKey, 0)))
                return a.value = static_cast<uint32_t>(i), a;
        if (n && *n < MediaKeyCount) return a.value = *n, a;
        a.error = "no media key \"" + std::string(arg) + "\"";
    } else if (head == "macro") {
        a.kind = KindPlayMacro;
        // "#7" looks for id 7 only. Without a readable number after "#", the whole argument is
        // compared as a name, exactly and with case; among macros of the same name the first one
        // wins.
        const std::optional<uint32_t> id = arg.starts_with('#') ? Number(arg.substr(1)) : std::nullopt;
        for (const MacroRecord& m : macros)
            if ((id && m.id == *id) || (!id && MacroName(m) == arg)) return a.value = m.id, a;
        a.error = "no macro \"" + std::string(arg) + "\" in the file";
    } else if (head == "function") {
        a.kind = KindFunction;
        const std::optional<uint32_t> n = Number(arg);
        if (n && *n < kFunctionCount) return a.value = *n, a;
        a.error = "no function \"" + std::string(arg) + "\" (0.." + std::to_string(kFunctionCount - 1) + ")";
    } else if (head == "mouse") {
        // A mouse action has no kind of its own: "mouse:Wheel Up" becomes a key entry with code
        // 0x161, which ActionTextOf later writes as a key name.
        a.kind = KindKey;
        for (const MouseAction& m : kMouse)
            if (Folded(arg) == m.name) return a.value = m.code, a;
        a.error = "no mouse action \"" + std::string(arg) + "\" (left, right, middle, wheelup, wheeldown)";
    } else if (head == "program" || head == "text") {
        a.kind = head == "program" ? KindLaunchProgram : KindTextBlock;
        a.text = arg;
        if (a.text.empty()) a.error = "\"" + head + ":\" needs a " + (head == "program" ? "program" : "text");
    } else {
        a.error = "unknown action \"" + std::string(text) + "\"";
    }
    return a;
}

std::string ActionTextOf(const KeyEntry& entry, std::span<const MacroRecord> macros, KeyNames names) {
    switch (entry.kind) {
        case KindDefault: return "default";
        case KindDisabled: return "off";
        case KindStopMacro: return "stop";
        case KindKey: return entry.value < 0x10000 ? NameOf(static_cast<KeyCode>(entry.value), names) : "";
        case KindMultimedia:
            if (entry.value >= MediaKeyCount) return "";
            return "media:" + (names == KeyNames::Shown ? KeyName(MediaKeyList[entry.value].code)
                                                        : std::string(MediaKeyList[entry.value].englishName));
        case KindFunction: return "function:" + std::to_string(entry.value);
        case KindPlayMacro:
            for (const MacroRecord& m : macros)
                if (m.id == entry.value) return "macro:" + MacroName(m);
            // An id that is not in macros is still written, so the reference stays visible in the
            // text.
            return "macro:#" + std::to_string(entry.value);
        default: return "";
    }
}

}  // namespace keyvane

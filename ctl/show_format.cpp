/*
 * Turns a loaded profile configuration into a text listing, a JSON document or a list of warnings,
 * and only reads it. Describe resolves one entry of a block into a Shown record holding names,
 * caption and string. Both listings get these records through Assigned, which walks a block in
 * slot order, while the warnings call Describe directly for the entries they are about. Records
 * with a string are set aside while the blocks are written, because the strings section comes
 * last. Captions and function names follow the current language, in the JSON too.
 */
#include "show_format.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "device/command_set.h"
#include "device/key_action_encoding.h"
#include "model/key_captions.h"
#include "model/key_names.h"
#include "model/lang_text.h"
#include "model/media_keys.h"
#include "model/text_format.h"
#include "platform/text_encoding.h"

namespace keyvane::ctl {
namespace {

std::string Hex(uint32_t value, int digits) {
    // Room for "0x", the eight digits a 32-bit value can need and the terminator. The digit count
    // is a minimum: with 2, the value 5 gives "0x05" and 0x123 still gives "0x123".
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The display name of a key code, as the screens show it.
std::string KeyLabel(uint16_t code) { return KeyName(code); }

const char* KindName(uint16_t kind) {
    // The position in the list is the kind's number, so the order must match the kinds stored in
    // the entries. A number past the end becomes "unknown", since the kind is read from the
    // profile's data.
    static const char* const names[] = {"default",    "disabled",   "key",        "launch program", "play macro",
                                        "stop macro", "text block", "media key", "function"};
    return kind < std::size(names) ? names[kind] : "unknown";
}

struct Shown {
    int block;
    int slot;
    // Points into the configuration's image, so a record must not outlive that image. Copying a
    // record keeps the pointer valid.
    const KeyEntry* entry;
    std::string key;      // the key's name, or "G<n>"
    std::string bank;     // "A" or "B" for G keys
    std::string target;   // what it does: key, macro, media key or function name
    std::string caption;  // as the key's tooltip shows it
    bool hasText = false;
    std::string text;  // string of kinds 3 and 6
};

// Searches by id, not by position, and the first match wins. An id that no macro has gives an
// empty string, which the JSON form takes as no target.
std::string MacroNameIn(const WorkingConfig& config, uint32_t id) {
    for (const MacroRecord& m : config.macros.records)
        if (m.id == id) return MacroName(m);
    return {};
}

// The configuration must have an image. The same index selects the entry in the image and its
// string in the pool.
Shown Describe(const WorkingConfig& config, int block, int slot) {
    const int lang = CurrentLanguageIndex();
    const int index = EntryIndex(block, slot);
    const KeyEntry& e = config.image->entries[index];
    // The values are given by position, so they must follow the order of the fields in Shown.
    Shown s{block, slot, &e, {}, {}, {}, {}, false, {}};
    if (slot >= kGSlotBankA) {
        // G slots run through bank A and then bank B, and the numbering restarts in each. Offset 0
        // is G1 in bank A, and offset kGKeysPerBank is G1 in bank B.
        const int g = slot - kGSlotBankA;
        s.key = "G" + std::to_string(g % kGKeysPerBank + 1);
        s.bank = g < kGKeysPerBank ? "A" : "B";
    } else {
        s.key = KeyLabel(CodeFromSlot(static_cast<KeySlot>(slot)));
    }
    switch (e.kind) {
        case KindKey: s.target = KeyLabel(static_cast<uint16_t>(e.value)); break;
        case KindPlayMacro: s.target = MacroNameIn(config, e.value); break;
        case KindMultimedia:
            // The value indexes the media key list, so one beyond its end leaves the target empty
            // instead of reading outside the list.
            s.target = e.value < MediaKeyList.size() ? KeyLabel(MediaKeyList[e.value].code) : "";
            break;
        // The language keys count from 1, so value 0 looks up FUNC_KEY_DESC1. Widening before the
        // addition keeps the largest 32-bit value from wrapping round to 0.
        case KindFunction: s.target = LangText("FUNC_KEY_DESC" + std::to_string(uint64_t{e.value} + 1), lang); break;
        default: break;
    }
    s.caption = EntryCaption(s.key, e, config.macros.records, lang);
    const StringSlot& str = config.pool.slots[index];
    // Both tests are needed: bytes in the slot count only if the entry's kind uses a string, and
    // an empty string is treated as having none.
    if (KindHasString(e.kind) && str.byteLength != 0) {
        s.hasText = true;
        s.text = Utf16ToUtf8(str.text);
    }
    return s;
}

// A profile block as people read it: the keyboard's profiles numbered 1-3, as the screens number
// them, and the file's fourth block, which no keyboard profile uses.
std::string BlockName(int block) {
    const std::string number = std::to_string(block + 1);
    return block < kOnBoardProfiles ? "profile " + number : "block " + number + " (no keyboard profile)";
}

// Leaves out only entries of kind default, so a kind that KindName calls "unknown" is still
// listed.
std::vector<Shown> Assigned(const WorkingConfig& config, int block) {
    std::vector<Shown> shown;
    for (int slot = 0; slot < kGSlotBankA + kGSlotCount; ++slot)
        if (config.image->entries[EntryIndex(block, slot)].kind != KindDefault)
            shown.push_back(Describe(config, block, slot));
    return shown;
}

std::string ActionLine(const MacroAction& a) {
    // Only a release value of 1 counts as a release; any other value is shown as a press. A press
    // of a key labelled A with delay 50 reads "A↓ 50".
    return KeyLabel(a.key) + (a.release == 1 ? "  ↑" : "↓") + " " + std::to_string(a.delay);
}

// A JSON string (also used for quoting in the text form). Bytes that are not UTF-8, as a file
// name may hold, become U+FFFD so that the output is always valid JSON.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (size_t pos = 0; pos < text.size();) {
        // NextUtf8 moves pos past the character it reads, which is why the loop has no step of its
        // own.
        const char32_t c = NextUtf8(text, pos);
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

}  // namespace

// Reads the header through config.image without a test, so the image must be set. The same holds
// for ShowProfileJson.
std::string ShowProfileText(const WorkingConfig& config, const std::string& path) {
    const ImageHeader& h = config.image->header;
    std::string out = "Profile file " + path + "\n";
    out += "  version " + std::to_string(h.version) + "." + std::to_string(h.subVersion) + ", " +
           std::to_string(h.fileSize) + " bytes, " + std::to_string(h.entryCount) + " entries, " +
           std::to_string(h.macroCount) + " macros, " + std::to_string(h.stringBytes) + " string bytes, flag " +
           std::to_string(h.flag) + ", checksum " + Hex(h.checksum, 2) + "\n  device block";
    for (uint32_t word : h.deviceBlock) out += " " + Hex(word, 8);
    out += "\n";

    // Holds copies, as the list of each block is gone once its pass through the loop ends.
    std::vector<Shown> withText;
    for (int block = 0; block < kProfileBlocks; ++block) {
        const std::vector<Shown> shown = Assigned(config, block);
        std::string name = BlockName(block);
        // Works because BlockName begins with a lower-case ASCII letter: "profile 1" becomes
        // "Profile 1".
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        out += "\n" + name + ": ";
        out += shown.empty() ? "no assignments\n" : std::to_string(shown.size()) + " assigned\n";
        for (const Shown& s : shown) {
            out += "  " + (s.bank.empty() ? "" : "bank " + s.bank + " ") + s.caption + " [" + KindName(s.entry->kind);
            // The value is the macro's id, matching the ids in the macro list below, as in "[play
            // macro 5]".
            if (s.entry->kind == KindPlayMacro) out += " " + std::to_string(s.entry->value);
            out += "]\n";
            if (s.hasText) withText.push_back(s);
        }
    }

    out += "\nMacros: " + std::to_string(config.macros.records.size()) + "\n";
    for (const MacroRecord& m : config.macros.records) {
        out += "  macro " + std::to_string(m.id) + " " + Quoted(MacroName(m)) + ", cycles " +
               std::to_string(m.cycles) + ", " + std::to_string(MacroActionCount(m)) + " actions\n";
        for (size_t i = 0; i < MacroActionCount(m); ++i) out += "    " + ActionLine(m.actions[i]) + "\n";
    }

    out += "\nStrings: " + std::to_string(withText.size()) + "\n";
    for (const Shown& s : withText)
        out += "  " + BlockName(s.block) + " " + (s.bank.empty() ? "" : "bank " + s.bank + " ") + s.key +
               " (" + KindName(s.entry->kind) + "): " + Quoted(s.text) + "\n";
    return out;
}

std::string ShowProfileJson(const WorkingConfig& config, const std::string& path) {
    const ImageHeader& h = config.image->header;
    // Takes an unsigned value, so a negative argument would print as a huge number; the block and
    // slot numbers passed here start at 0.
    auto num = [](uint64_t v) { return std::to_string(v); };
    std::string out = "{\n  \"file\": " + Quoted(path) + ",\n  \"header\": {";
    out += "\"magic\": " + num(h.magic) + ", \"headerLength\": " + num(h.headerLength) + ", \"version\": " +
           num(h.version) + ", \"subVersion\": " + num(h.subVersion) + ", \"fileSize\": " + num(h.fileSize) +
           ", \"entryCount\": " + num(h.entryCount) + ", \"macroCount\": " + num(h.macroCount) +
           ", \"stringBytes\": " + num(h.stringBytes) + ", \"flag\": " + num(h.flag) + ", \"checksum\": " +
           num(h.checksum) + ", \"deviceBlock\": [";
    // The bound must match the size of deviceBlock.
    for (int i = 0; i < 8; ++i) out += (i ? ", " : "") + num(h.deviceBlock[i]);
    out += "]},\n  \"profiles\": [";

    std::vector<Shown> withText;
    for (int block = 0; block < kProfileBlocks; ++block) {
        // The separator goes before each element except the first, so no trailing comma is left,
        // which JSON forbids. The std::string is needed because two character literals cannot be
        // joined with +.
        out += std::string(block ? "," : "") + "\n    {\"block\": " + num(block) + ", \"keys\": [";
        bool first = true;
        for (const Shown& s : Assigned(config, block)) {
            out += std::string(first ? "" : ",") + "\n      {\"slot\": " + num(s.slot) + ", \"key\": " + Quoted(s.key);
            if (!s.bank.empty()) out += ", \"bank\": " + Quoted(s.bank);
            out += ", \"kind\": " + num(s.entry->kind) + ", \"kindName\": " + Quoted(KindName(s.entry->kind)) +
                   ", \"value\": " + num(s.entry->value) + ", \"aux\": " + num(s.entry->aux);
            // Left out for kinds without a target and where the lookup found nothing; the raw
            // value above is written either way.
            if (!s.target.empty()) out += ", \"target\": " + Quoted(s.target);
            if (s.hasText) out += ", \"text\": " + Quoted(s.text);
            out += ", \"caption\": " + Quoted(s.caption) + "}";
            if (s.hasText) withText.push_back(s);
            first = false;
        }
        // An empty list closes on its own line as "[]"; otherwise the bracket goes on a new line
        // under the entries.
        out += first ? "]}" : "\n    ]}";
    }
    out += "\n  ],\n  \"macros\": [";
    for (size_t k = 0; k < config.macros.records.size(); ++k) {
        const MacroRecord& m = config.macros.records[k];
        out += std::string(k ? "," : "") + "\n    {\"id\": " + num(m.id) + ", \"name\": " +
               Quoted(MacroName(m)) + ", \"cycles\": " + num(m.cycles) + ", \"actions\": [";
        for (size_t i = 0; i < MacroActionCount(m); ++i) {
            const MacroAction& a = m.actions[i];
            out += std::string(i ? ", " : "") + "{\"key\": " + num(a.key) + ", \"keyName\": " + Quoted(KeyLabel(a.key)) +
                   ", \"release\": " + (a.release == 1 ? "true" : "false") + ", \"delayMs\": " + num(a.delay) + "}";
        }
        out += "]}";
    }
    out += std::string(config.macros.records.empty() ? "" : "\n  ") + "],\n  \"strings\": [";
    for (size_t k = 0; k < withText.size(); ++k) {
        const Shown& s = withText[k];
        out += std::string(k ? "," : "") + "\n    {\"block\": " + num(s.block) + ", \"slot\": " + num(s.slot) +
               ", \"key\": " + Quoted(s.key) + ", \"kind\": " + num(s.entry->kind) + ", \"text\": " + Quoted(s.text) + "}";
    }
    out += std::string(withText.empty() ? "" : "\n  ") + "]\n}\n";
    return out;
}

std::vector<std::string> OffKeyboardWarnings(const WorkingConfig& config, const KeyActionTable& defaults) {
    std::vector<std::string> warnings;
    // Without an image there are no entries to check, and the call below dereferences it.
    if (!config.image) return warnings;
    const std::string format = LangText("CTL_KEY_NOT_ON_KEYBOARD", CurrentLanguageIndex());
    for (int index : EntriesOffKeyboard(*config.image, defaults)) {
        // Undoes EntryIndex, relying on each block taking kSlotsPerBlock consecutive entries:
        // index kSlotsPerBlock + 2 is block 1, slot 2.
        const Shown s = Describe(config, index / kSlotsPerBlock, index % kSlotsPerBlock);
        const std::string where = BlockName(s.block) + ", " +
                                  (s.bank.empty() ? "" : "bank " + s.bank + " ") + s.caption;
        warnings.push_back(FormatTextWithString(format, where));
    }
    return warnings;
}

}  // namespace keyvane::ctl

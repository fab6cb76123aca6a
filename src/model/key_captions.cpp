/*
 * Builds captions from the key's name, language texts and the entry's target. KeyCaption and
 * GKeyCaption only choose the leading name; EntryCaption appends the set text and KindPart's
 * result, then limits the length. A macro id or media index that names nothing leaves an empty
 * target and the rest of the caption stands.
 */
#include "model/key_captions.h"

#include "model/key_names.h"
#include "model/lang_text.h"
#include "model/media_keys.h"
#include "platform/text_encoding.h"

namespace keyvane {

namespace {

std::string MacroNameOf(std::span<const MacroRecord> macros, uint32_t id) {
    for (const MacroRecord& m : macros)
        if (m.id == id) return MacroName(m);
    return {};
}

// What a reassigned key does, after the "set" text; empty for kinds that show nothing more.
std::string KindPart(const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    switch (entry.kind) {
        case KindKey:
            return LangText("KEY_PROMPT_SINGLE", lang) + KeyName(static_cast<KeyCode>(entry.value)) + ")";
        case KindPlayMacro:
            return LangText("KEY_PROMPT_MACRO", lang) + MacroNameOf(macros, entry.value) + ")";
        case KindMultimedia:
            // The index comes from a file or the keyboard: one past the list names nothing.
            return LangText("KEY_PROMPT_MEDIA", lang) +
                   (entry.value < MediaKeyList.size() ? KeyName(MediaKeyList[entry.value].code) : std::string()) + ")";
        case KindFunction:
            // The texts are numbered from 1, so value 0 reads FUNC_KEY_DESC1. Widening to 64 bits
            // first keeps 0xFFFFFFFF from wrapping to 0 when 1 is added.
            return LangText("KEY_PROMPT_FUNCTION", lang) +
                   LangText("FUNC_KEY_DESC" + std::to_string(uint64_t{entry.value} + 1), lang) + ")";
        default:
            // Disabled, launch-program, stop-macro and text-block entries end here, so their
            // captions stop after the set text.
            return {};
    }
}

}  // namespace

std::string EntryCaption(std::string keyPart, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    std::string text = std::move(keyPart);
    if (IsAssigned(entry)) text += LangText("KEY_PROMPT_SET", lang) + KindPart(entry, macros, lang);
    // Cut last, so an overlong caption loses its end, closing parenthesis included.
    return std::string(CutToUtf16Units(text, KeyCaptionCapacity - 1));
}

std::string KeyCaption(KeyCode keyCode, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    return EntryCaption(KeyName(keyCode), entry, macros, lang);
}

std::string GKeyCaption(int n, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    return EntryCaption("G" + std::to_string(n + 1), entry, macros, lang);
}

}  // namespace keyvane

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

}  // namespace

KeyCaptions::KeyCaptions(int lang)
    : texts_(lang),
      set_(texts_.Text("KEY_PROMPT_SET")),
      single_(texts_.Text("KEY_PROMPT_SINGLE")),
      macro_(texts_.Text("KEY_PROMPT_MACRO")),
      media_(texts_.Text("KEY_PROMPT_MEDIA")),
      function_(texts_.Text("KEY_PROMPT_FUNCTION")),
      fileOnly_(texts_.Text("KEY_PROMPT_FILE_ONLY")) {}

std::string KeyCaptions::KindPart(const KeyEntry& entry, std::span<const MacroRecord> macros) const {
    switch (entry.kind) {
        case KindKey:
            return single_ + KeyName(static_cast<KeyCode>(entry.value), texts_) + ")";
        case KindPlayMacro:
            return macro_ + MacroNameOf(macros, entry.value) + ")";
        case KindMultimedia:
            // The index comes from a file or the keyboard: one past the list names nothing.
            return media_ + (entry.value < MediaKeyList.size() ? KeyName(MediaKeyList[entry.value].code, texts_) : "") +
                   ")";
        case KindFunction:
            return function_ + texts_.Text("FUNC_KEY_DESC" + std::to_string(uint64_t{entry.value} + 1)) + ")";
        default:
            return {};
    }
}

std::string KeyCaptions::Entry(std::string keyPart, const KeyEntry& entry, std::span<const MacroRecord> macros) const {
    std::string text = std::move(keyPart);
    if (IsAssigned(entry)) text += set_ + KindPart(entry, macros);
    return std::string(CutToUtf16Units(text, KeyCaptionCapacity - 1));
}

std::string KeyCaptions::Key(KeyCode keyCode, const KeyEntry& entry, std::span<const MacroRecord> macros) const {
    return Entry(KeyName(keyCode, texts_), entry, macros);
}

std::string KeyCaptions::GKey(int n, const KeyEntry& entry, std::span<const MacroRecord> macros) const {
    return Entry("G" + std::to_string(n + 1), entry, macros);
}

std::string EntryCaption(std::string keyPart, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    return KeyCaptions(lang).Entry(std::move(keyPart), entry, macros);
}

std::string KeyCaption(KeyCode keyCode, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    return KeyCaptions(lang).Key(keyCode, entry, macros);
}

std::string GKeyCaption(int n, const KeyEntry& entry, std::span<const MacroRecord> macros, int lang) {
    return KeyCaptions(lang).GKey(n, entry, macros);
}

std::string SlotKeyName(int slot, const LangTexts& texts) {
    for (int bank = 0; bank < GBankCount; ++bank)
        for (int n = 1; n <= GKeyCount; ++n)
            if (GKeySlot(bank, n) == slot) return "G" + std::to_string(n) + (bank ? " (B)" : "");
    return KeyName(CodeFromSlot(static_cast<KeySlot>(slot)), texts);
}

}  // namespace keyvane

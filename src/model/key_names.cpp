#include "model/key_names.h"

#include <algorithm>
#include <string_view>

#include "model/lang_text.h"
#include "model/media_keys.h"
#include "model/text_format.h"
#include "platform/text_encoding.h"

namespace keyvane {

namespace {

constexpr std::string_view UnknownKeyText = "UNKNOWN_KEY";

}  // namespace

std::string KeyName(KeyCode code, std::size_t capacity) {
    return KeyName(code, LangTexts(CurrentLanguageIndex()), capacity);
}

std::string KeyName(KeyCode code, const LangTexts& texts, std::size_t capacity) {
    const KeyInfo& key = KeyInfoFromCode(code);
    std::string text;
    if (!key.textKey.empty()) text = texts.Text(key.textKey);
    // The text is a format from the language file; only the one number may go into it.
    if (text.empty()) text = FormatTextWithNumber(texts.Text(UnknownKeyText), code);
    if (capacity == 0) return {};
    return std::string(CutToUtf16Units(text, capacity - 1));
}

std::string KeyChoiceName(KeyChoiceIndex choice) {
    const KeyCode code = CodeFromChoice(choice);
    const KeyInfo& key = KeyInfoFromCode(code);
    // CodeFromChoice gives 0 both for slot 0 and for no match; slot 0 is empty either way.
    if (key.choiceIndex != choice || key.textKey.empty()) return {};
    return LangText(key.textKey, CurrentLanguageIndex());
}

std::vector<std::string> KeyTextKeys() {
    std::vector<std::string> keys;
    auto add = [&keys](std::string_view key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.emplace_back(key);
    };
    for (const KeyInfo& key : KeyTable) add(key.textKey);
    for (const MediaKey& media : MediaKeyList) add(media.textKey);
    add(UnknownKeyText);
    return keys;
}

}  // namespace keyvane

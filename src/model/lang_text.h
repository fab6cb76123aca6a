#pragma once
// Every text shown to the user is looked up by key in the language file of the chosen language
// (Lang0409.ini English, Lang0415.ini Polish, in the program folder). Lookups open and read the
// file each time and share no state, so any thread may call them.
#include <cstdint>
#include <string>
#include <string_view>

namespace keyvane {

// Language index 0 is English (1033), index 1 Polish (1045); any other index counts as 1.
inline constexpr uint32_t LanguageIds[2] = {1033, 1045};

// The text of key in section "TEXT" / "LIGHT" / "MODE" of language index's file, UTF-8.
// "#Error" when the file or the key does not exist; "" when the key exists with an empty value.
std::string LangText(std::string_view key, int index);
std::string LangLight(std::string_view key, int index);
std::string LangMode(std::string_view key, int index);

// The language id in force for this user (decided and stored on first use).
uint32_t CurrentLanguageId();
// Position of CurrentLanguageId() in LanguageIds, or 1.
int CurrentLanguageIndex();
// Stores the user's language id.
void StoreLanguageId(uint32_t id);
// Sends the language message with that index (above 2 becomes 1) to the main window; returns
// the handler's result.
intptr_t BroadcastLanguage(int index);

}  // namespace keyvane

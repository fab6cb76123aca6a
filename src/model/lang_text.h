#pragma once
// Every text shown to the user is looked up by key in the language file of the chosen language
// (Lang0409.ini English, Lang0415.ini Polish, in the program folder). Each file is parsed once
// and reused while it is unchanged on disk (see IniLoadCached); any thread may look up texts.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace keyvane {

class IniFile;

// Language index 0 is English (1033), index 1 Polish (1045); any other index counts as 1.
inline constexpr uint32_t LanguageIds[2] = {1033, 1045};

// The system's default language ids that stand for one of ours, searched first to last; the
// id a new user starts with when the system's language is not English or Polish.
struct LanguageMapping {
    uint32_t system;
    uint32_t language;
};
inline constexpr LanguageMapping SystemLanguageMap[12] = {
    {3076, 1033}, {4100, 1045}, {2057, 1033}, {3081, 1033}, {4105, 1033},  {5129, 1033},
    {6153, 1033}, {7177, 1033}, {8201, 1033}, {9225, 1033}, {10249, 1033}, {11273, 1033},
};
inline constexpr uint32_t kFallbackLanguageId = 1045;

// The language file of id: "Lang%04X.ini" in the program folder (Lang0409.ini, Lang0415.ini).
std::filesystem::path LanguageFilePath(uint32_t id);

// The text of key in section "TEXT" / "LIGHT" / "MODE" of language index's file, UTF-8.
// "#Error" when the file or the key does not exist; "" when the key exists with an empty value.
std::string LangText(std::string_view key, int index);
std::string LangLight(std::string_view key, int index);
std::string LangMode(std::string_view key, int index);

// The "TEXT" section of language index's file, read once: for callers that look many texts up
// at a time (a caption for every key button). A later change of the file is seen by the next
// LangTexts made.
class LangTexts {
public:
    explicit LangTexts(int index);
    // As LangText.
    std::string Text(std::string_view key) const;

private:
    std::shared_ptr<const IniFile> file_;
};

// The language id in force for this user. The first time (no DWORD stored, or 0) it is decided
// from the system's language and stored; a stored id other than 0 is used as it stands.
uint32_t CurrentLanguageId();
// Position of CurrentLanguageId() in LanguageIds, or 1.
int CurrentLanguageIndex();
// Stores the user's language id.
void StoreLanguageId(uint32_t id);
// Sends the language message with that index to the main window and returns the handler's
// result. An index other than 0 or 1 is sent as 1, the index every receiver reads it as.
intptr_t BroadcastLanguage(int index);

}  // namespace keyvane

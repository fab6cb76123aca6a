#include "model/lang_text.h"

#include <cstdio>
#include <optional>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/system_locale.h"
#include "platform/ui_bridge.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {

constexpr std::string_view kMissingText = "#Error";

int NormalIndex(int index) {
    return index == 0 ? 0 : 1;
}

std::string Lookup(std::string_view section, std::string_view key, int index) {
    return IniReadString(LanguageFilePath(LanguageIds[NormalIndex(index)]), section, key, kMissingText);
}

}  // namespace

std::filesystem::path LanguageFilePath(uint32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", static_cast<unsigned>(id));
    return DataFolder() / name;
}

std::string LangText(std::string_view key, int index) {
    return Lookup("TEXT", key, index);
}
LangTexts::LangTexts(int index) : file_(IniLoadCached(LanguageFilePath(LanguageIds[NormalIndex(index)]))) {
    // An empty file replaces a null pointer, so Text can dereference file_ unchecked.
    if (!file_) file_ = std::make_shared<const IniFile>();
}

std::string LangTexts::Text(std::string_view key) const { return file_->Get("TEXT", key, kMissingText); }

std::string LangLight(std::string_view key, int index) {
    return Lookup("LIGHT", key, index);
}
std::string LangMode(std::string_view key, int index) {
    return Lookup("MODE", key, index);
}

uint32_t CurrentLanguageId() {
    std::optional<uint32_t> stored = ReadDword(kPellmarkKey, kLanguageIdValue);
    if (!stored) {
        // Absent, of another type, or the store unreadable: no language chosen yet.
        WriteDword(kPellmarkKey, kLanguageIdValue, 0);
        stored = 0;
    }
    if (*stored != 0) return *stored;

    uint32_t id = SystemDefaultLanguageId();
    for (const LanguageMapping& mapping : SystemLanguageMap) {
        if (mapping.system == id) {
            id = mapping.language;
            break;
        }
    }
    // 2057 has become 1033 through the map; an id found in neither list, such as 1031, ends as
    // 1045.
    if (id != LanguageIds[0] && id != LanguageIds[1]) id = kFallbackLanguageId;
    // Once stored, the id is returned by the check above, even if the system language changes
    // later.
    StoreLanguageId(id);
    return id;
}

int CurrentLanguageIndex() {
    return CurrentLanguageId() == LanguageIds[0] ? 0 : 1;
}

void StoreLanguageId(uint32_t id) {
    WriteDword(kPellmarkKey, kLanguageIdValue, id);
}

intptr_t BroadcastLanguage(int index) {
    return Ui().sendMessage(MSG_LANGUAGE, CODE_LANGUAGE, NormalIndex(index));
}

}  // namespace keyvane

/*
 * Keeps one on/off flag in an INI file, with reader and writer sharing the same path, section and
 * key.
 */
#include "model/key_light_editor.h"

#include <system_error>

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace keyvane {

namespace {
constexpr const char* kSection = "KEYCOLOR";
constexpr const char* kKey = "DengCheck";
}  // namespace

std::filesystem::path KeyLightEditorFile() { return UserDataFolder() / "wskb.ini"; }

bool ReadKeyLightEditor() { return IniReadString(KeyLightEditorFile(), kSection, kKey, "0") == "1"; }

bool WriteKeyLightEditor(bool on) {
    const std::filesystem::path file = KeyLightEditorFile();
    std::error_code ec;
    // A failure lands in ec instead of throwing; the write below then decides the result.
    std::filesystem::create_directories(file.parent_path(), ec);
    return IniWriteString(file, kSection, kKey, on ? "1" : "0");
}

}  // namespace keyvane

#pragma once
// The one local lighting setting: whether the key lighting editor is on, kept in "wskb.ini" in
// the per-user data folder (section "KEYCOLOR", key "DengCheck", "1" on, "0" off).
#include <filesystem>

namespace keyvane {

std::filesystem::path KeyLightEditorFile();
// Off when the file or the entry is missing, or holds anything but "1".
bool ReadKeyLightEditor();
// False when the file cannot be written.
bool WriteKeyLightEditor(bool on);

}  // namespace keyvane

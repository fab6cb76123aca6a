/*
 * Reads and writes single values of the bound INI file, refusing both while no path is bound.
 */
#include "model/skin_ini_file.h"

#include "platform/ini_file.h"

namespace keyvane {

std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key,
                                          std::string_view fallback) const {
    if (path_.empty()) return std::nullopt;
    std::string value = IniReadString(path_, section, key, fallback, kValueMax);
    // A blank value and an absent key with an empty fallback look the same to the caller.
    if (value.empty()) return std::nullopt;
    return value;
}

bool CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
    if (path_.empty()) return false;
    return IniWriteString(path_, section, key, value);
}

}  // namespace keyvane

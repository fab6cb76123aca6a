#pragma once
// The help page: "index.html" in the program's Help folder, or the page of a language when the
// folder has one ("index_0415.html" for Polish, named after the language id in four upper-case
// hexadecimal digits, as the language files are).
#include <cstdint>
#include <filesystem>

namespace keyvane {

std::filesystem::path HelpPagePath(const std::filesystem::path& programFolder, uint32_t languageId);

}  // namespace keyvane

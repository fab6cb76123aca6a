/*
 * Builds the path of the help page for a language, falling back to the common page.
 */
#include "platform/help_page.h"

#include <cstdio>
#include <system_error>

namespace keyvane {

std::filesystem::path HelpPagePath(const std::filesystem::path& programFolder, uint32_t languageId) {
    const std::filesystem::path folder = programFolder / "Help";
    char name[32];
    std::snprintf(name, sizeof name, "index_%04X.html", static_cast<unsigned>(languageId));
    std::error_code error;
    // With an error_code nothing is thrown; a failed check also gives index.html, which is
    // returned without checking that it exists.
    if (std::filesystem::is_regular_file(folder / name, error)) return folder / name;
    return folder / "index.html";
}

}  // namespace keyvane

#pragma once
// The user's default language as a Windows language id, taken from the POSIX locale
// environment (LC_ALL, then LC_MESSAGES, then LANG; the first one set and not empty).
#include <cstdint>
#include <string_view>

namespace keyvane {

// The Windows language id of a locale name such as "en_GB.UTF-8@euro" or "pl-PL": the exact
// language and territory when known, else the main id of the language, "C", "POSIX" and an
// empty name give 1033 (English, United States), and a language the table does not know gives
// 0, the id of no particular language.
uint32_t LanguageIdOfLocale(std::string_view locale);

// LanguageIdOfLocale of the locale environment.
uint32_t SystemDefaultLanguageId();

}  // namespace keyvane

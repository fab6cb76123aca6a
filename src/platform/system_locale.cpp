/*
 * Finds a Windows language id by a linear search of a constant table. SystemDefaultLanguageId
 * picks one environment variable and hands its text to LanguageIdOfLocale, which cuts the name
 * into language and territory and looks for that pair. No state is kept, so each call reads the
 * environment afresh.
 */
#include "platform/system_locale.h"

#include <cstdlib>
#include <string>

namespace keyvane {

namespace {

struct LocaleLanguage {
    std::string_view language;
    std::string_view territory;
    uint32_t id;
};

// The first entry of each language is its main id, used when the territory is not listed.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"en", "US", 1033},
    {"en", "GB", 2057},
    {"en", "AU", 3081},
    {"en", "CA", 4105},
    {"en", "NZ", 5129},
    {"en", "IE", 6153},
    {"en", "ZA", 7177},
    {"en", "JM", 8201},
    // Windows has one "Caribbean" English (9225); the Caribbean English locales map to it.
    {"en", "AG", 9225},
    {"en", "BS", 9225},
    {"en", "BB", 9225},
    {"en", "DM", 9225},
    {"en", "BZ", 10249},
    {"en", "TT", 11273},
    {"en", "IN", 16393},
    {"en", "SG", 18441},
    {"pl", "PL", 1045},
    {"de", "DE", 1031},
    {"de", "CH", 2055},
    {"de", "AT", 3079},
    {"de", "LU", 4103},
    {"de", "LI", 5127},
    {"zh", "CN", 2052},
    {"zh", "TW", 1028},
    {"zh", "HK", 3076},
    {"zh", "SG", 4100},
    {"zh", "MO", 5124},
    {"fr", "FR", 1036},
    {"fr", "BE", 2060},
    {"fr", "CA", 3084},
    {"fr", "CH", 4108},
    {"es", "ES", 3082},
    {"es", "MX", 2058},
    {"it", "IT", 1040},
    {"pt", "BR", 1046},
    {"pt", "PT", 2070},
    {"nl", "NL", 1043},
    {"nl", "BE", 2067},
    {"ru", "RU", 1049},
    {"uk", "UA", 1058},
    {"cs", "CZ", 1029},
    {"sk", "SK", 1051},
    {"hu", "HU", 1038},
    {"ro", "RO", 1048},
    {"sv", "SE", 1053},
    {"da", "DK", 1030},
    {"nb", "NO", 1044},
    {"fi", "FI", 1035},
    {"el", "GR", 1032},
    {"tr", "TR", 1055},
    {"ja", "JP", 1041},
    {"ko", "KR", 1042},
};

// Folds only A to Z by hand, so the result does not depend on the C locale in force, as tolower's
// would.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

uint32_t LanguageIdOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" also gives 1033. The comparison is case-sensitive: "c"
    // goes on to the table and ends as 0.
    if (locale.empty() || locale == "C" || locale == "POSIX") return 1033;
    size_t separator = locale.find_first_of("_-");
    std::string_view language = locale.substr(0, separator);
    // Without a separator, separator + 1 would wrap to 0 and make the whole name the territory.
    std::string_view territory = separator == locale.npos ? std::string_view() : locale.substr(separator + 1);

    uint32_t languageOnly = 0;
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (!SameAscii(entry.language, language)) continue;
        if (SameAscii(entry.territory, territory)) return entry.id;
        // Remembers the first entry of the language while the search goes on: "es-mx" still
        // reaches 2058, "es_AR" ends with 3082. 0 can mean "none yet" because no entry has that
        // id.
        if (languageOnly == 0) languageOnly = entry.id;
    }
    return languageOnly;
}

uint32_t SystemDefaultLanguageId() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides alone: an unknown language in LC_ALL gives 0 even
        // if LANG names a known one.
        if (value && *value) return LanguageIdOfLocale(value);
    }
    return LanguageIdOfLocale("");
}

}  // namespace keyvane

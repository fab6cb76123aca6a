#pragma once
// Shell-style wildcard patterns for window classes and titles: "*" any run of characters, "?" one
// character, "[abc]", "[a-z]" and "[!x]" (or "[^x]") one character of a set, "\" takes the next
// character literally. Characters are UTF-8 code points, compared without regard to case (ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic letters), so "Łódź*" matches "ŁÓDŹ Maps".
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

// Why pattern is not a valid wildcard pattern ("unclosed [", "\ at the end"); nullopt when it is.
std::optional<std::string> GlobError(std::string_view pattern);

// Whether text matches the whole of pattern. An invalid pattern matches nothing.
bool GlobMatches(std::string_view pattern, std::string_view text);

// Whether pattern holds a wildcard ("*", "?", "[") at all, i.e. is more than an exact name.
bool HasWildcard(std::string_view pattern);

}  // namespace keyvane

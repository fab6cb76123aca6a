#pragma once
// A first pass over a JSON document before it is parsed into memory: a document of a hundred
// megabytes of numbers would take gigabytes as a parsed tree, and a repeated key would silently
// let its last value win. The pass keeps nothing but a count and the keys of the open objects.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

// Nothing when the document holds at most maxValues values, nests at most maxDepth deep and no
// object repeats a key; otherwise what is wrong and where ("$.entries[3]: the key \"kind\" comes
// twice"). A syntax error is left to the parse that follows, which says where it is.
std::optional<std::string> ScanJsonDocument(std::string_view document, std::size_t maxValues, std::size_t maxDepth);

// text with every quoted run ('...' or "...") longer than maxChars cut short, for messages that
// repeat a token of a document that may be huge.
std::string ClipQuoted(std::string_view text, std::size_t maxChars = 60);

}  // namespace keyvane

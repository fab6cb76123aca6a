#pragma once
// Language texts are outside input, and some of them are used as printf-style formats. A text
// may use only the one conversion its caller passes; any other conversion (%n, a second
// argument, a width or precision taken from an argument, a length modifier that changes the
// argument's type) never reaches a formatting call: the text is shown as it stands instead.
// "%%" is always allowed and yields "%".
#include <string>
#include <string_view>

namespace keyvane {

// format with exactly one %s (flags and a literal width/precision allowed), filled with text.
std::string FormatTextWithString(std::string_view format, std::string_view text);

// format with exactly one integer conversion (%d, %i, %u, %x or %X; flags and a literal
// width/precision allowed), filled with value.
std::string FormatTextWithNumber(std::string_view format, long long value);

}  // namespace keyvane

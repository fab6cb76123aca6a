#pragma once
// Language texts are outside input, and some of them are used as printf-style formats. A text
// may use only the one conversion its caller passes; any other conversion (%n, a second
// argument, a width or precision taken from an argument, a length modifier that changes the
// argument's type) never reaches a formatting call: the text is shown as it stands instead.
// "%%" is always allowed and yields "%". A text without a conversion is shown with its "%%"
// turned into "%" (the argument is not used), as a printf call would show it.
#include <string>
#include <string_view>

namespace keyvane {

// format with at most one %s (flags and a literal width/precision up to 1024 allowed; both
// counted in characters), filled with text.
std::string FormatTextWithString(std::string_view format, std::string_view text);

// format with at most one integer conversion (%d, %i, %u, %x or %X; flags, a literal
// width/precision up to 1024 and an "l" allowed), filled with value. %u, %x and %X show a value
// in the 32-bit range as the unsigned 32-bit integer it was written for.
std::string FormatTextWithNumber(std::string_view format, long long value);

}  // namespace keyvane

#pragma once
// Numbers typed by the user or read from a settings file: a run of decimal digits and nothing
// else. A longer run than any bound is not an error: its value simply stays at the cap.
#include <cstdint>
#include <optional>
#include <string_view>

namespace keyvane {

// The value of digits, at most cap; nothing for empty text or any character other than 0-9.
std::optional<uint64_t> DecimalUpTo(std::string_view digits, uint64_t cap);

}  // namespace keyvane

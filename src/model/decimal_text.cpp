#include "model/decimal_text.h"

namespace keyvane {

std::optional<uint64_t> DecimalUpTo(std::string_view digits, uint64_t cap) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Checked before multiplying, so that no run of digits can overflow.
        value = digit > cap || value > (cap - digit) / 10 ? cap : value * 10 + digit;
    }
    return value;
}

}  // namespace keyvane

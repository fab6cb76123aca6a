// The virtual keyboard's state file is read at its start from a path anyone may hand it. Any
// bytes must be refused or decoded without reading outside them; what decodes must encode to a
// text that decodes to the same memory and encodes to the same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keyvane::vkbd;
    std::string error;
    const std::optional<Memory> memory = DecodeState(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!memory) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const std::string text = EncodeState(*memory);
    const std::optional<Memory> again = DecodeState(text, error);
    if (!again || EncodeState(*again) != text) __builtin_trap();
    return 0;
}

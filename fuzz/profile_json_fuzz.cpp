// Profile documents are outside input (hand-written or edited JSON), and every valid profile file
// must survive the trip through a document. Input that is a valid profile file must come back
// byte for byte from its document; any other text must be refused with a message, or give a
// valid profile file whose document gives the same bytes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/profile_file.h"
#include "model/profile_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keyvane;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (CheckProfileHeader(input, input.size()) == ProfileHeaderCheck::Valid) {
        const ProfileFromJson back = ProfileFileFromJson(ProfileFileToJson(input));
        if (!back.ok || back.bytes != input) __builtin_trap();
        return 0;
    }
    const ProfileFromJson made = ProfileFileFromJson(input);
    if (!made.ok) {
        if (made.error.empty() || !made.bytes.empty()) __builtin_trap();
        return 0;
    }
    if (CheckProfileHeader(made.bytes, made.bytes.size()) != ProfileHeaderCheck::Valid) __builtin_trap();
    const ProfileFromJson again = ProfileFileFromJson(ProfileFileToJson(made.bytes));
    if (!again.ok || again.bytes != made.bytes) __builtin_trap();
    return 0;
}

// Profile documents are outside input (hand-written or edited JSON). Any text must be refused
// with a message or give a valid profile file, and that file's document must give the same
// bytes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/profile_file.h"
#include "model/profile_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keyvane;
    const ProfileFromJson made = ProfileFileFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!made.ok) {
        if (made.error.empty() || !made.bytes.empty()) __builtin_trap();
        return 0;
    }
    if (CheckProfileHeader(made.bytes, made.bytes.size()) != ProfileHeaderCheck::Valid) __builtin_trap();
    const ProfileFromJson again = ProfileFileFromJson(ProfileFileToJson(made.bytes));
    if (!again.ok || again.bytes != made.bytes) __builtin_trap();
    return 0;
}

#pragma once
// The virtual keyboard's memory as its dump ("keyvane-vkbd ctl dump", also its state file) holds
// it: hexadecimal strings under JSON members, read and changed by the tests' own small parser.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keyvane::test {

// The virtual keyboard's memory, read from its dump by the test's own parser.
struct KeyboardMemory {
    std::vector<uint8_t> deviceInfo, parameters, colours, defaultKeyActions, macroMemory;
    std::array<std::vector<uint8_t>, 3> keyActions;

    int activeProfile() const { return deviceInfo.size() > 10 ? deviceInfo[10] : -1; }
    // The three bytes of key position k in table (profile 0..2).
    std::array<uint8_t, 3> action(int profile, int k) const;
};
// The bytes of a dump's member ("keyActions" with index 0..2); empty when it is missing or malformed.
std::vector<uint8_t> DumpBytes(const std::string& json, const std::string& member, int index = -1);
// Overwrites bytes of a dump's member from offset on; false when they are not there.
bool SetDumpBytes(std::string& json, const std::string& member, int index, size_t offset,
                  const std::vector<uint8_t>& bytes);

}  // namespace keyvane::test

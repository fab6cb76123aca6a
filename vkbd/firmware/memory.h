#pragma once
// The memory of the virtual keyboard: everything the real keyboard keeps between power cycles and
// hands out through its command set.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/default_key_actions.h"

namespace keyvane::vkbd {

inline constexpr std::size_t kDeviceInfoSize = 48;
inline constexpr std::size_t kParameterMemorySize = 256;
inline constexpr std::size_t kColourMemorySize = 512;
inline constexpr std::size_t kKeyActionProfiles = 3;
inline constexpr std::size_t kStatusSize = 2;
inline constexpr std::size_t kMacroMemoryUnit = 128;

// Bytes of the device information block with a meaning of their own.
inline constexpr std::size_t kInfoActiveProfile = 10;
inline constexpr std::size_t kInfoMacroUnits = 11;  // macro memory size in units of 128 bytes
inline constexpr std::size_t kInfoEffectList = 16;  // 32 effect codes up to the end of the block
inline constexpr std::size_t kEffectListSize = kDeviceInfoSize - kInfoEffectList;

struct Memory {
    std::array<std::uint8_t, kDeviceInfoSize> deviceInfo{};
    std::array<std::uint8_t, kParameterMemorySize> parameters{};
    std::array<std::uint8_t, kColourMemorySize> colours{};
    std::array<KeyActionTable, kKeyActionProfiles> keyActions{};
    KeyActionTable defaultKeyActions{};
    // Always deviceInfo[kInfoMacroUnits] × 128 bytes long (see ResizeMacroMemory).
    std::vector<std::uint8_t> macroMemory;
    std::array<std::uint8_t, kStatusSize> status{};

    bool operator==(const Memory&) const = default;
};

// The memory a keyboard leaves the factory with: the built-in default table as default and profile
// tables, profile 0 active, 4096 bytes of macro memory holding an empty macro memory image, the
// effects 1 to 28 and 254, and the default lighting records and key light masks in every profile.
Memory FactoryMemory();

// Makes the memory that of a keyboard whose default table gives the G keys of both banks
// positions: G key n (1..18, bank A then bank B) gets action {6, 0xA2, n} at a position the
// built-in table leaves without a key, in the default table and in every profile table that
// still holds that position's old default.
void GiveGKeysPositions(Memory& memory);

// Brings the macro memory to the size that deviceInfo byte 11 announces: what fits is kept, new
// bytes are zero.
void ResizeMacroMemory(Memory& memory);

}  // namespace keyvane::vkbd

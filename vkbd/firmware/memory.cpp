/*
 * Builds the factory contents of a Memory and adjusts them afterwards. FactoryMemory fills the
 * device information first, because the macro memory takes its size from there, then the tables of
 * each profile. GiveGKeysPositions edits key tables that are already filled. ResizeMacroMemory has
 * to run again after the macro unit byte changes.
 */
#include "firmware/memory.h"

#include <algorithm>

#include "model/lighting_defaults.h"

namespace keyvane::vkbd {

namespace {

constexpr std::uint8_t kFactoryMacroUnits = 32;  // 4096 bytes
constexpr std::uint8_t kPerKeyEffect = 254;
constexpr std::uint8_t kLastNumberedEffect = 28;

// An empty macro memory image: magic 0x55AA, total length 16 (the header alone), no macros, no
// names, reserved bytes zero; all little-endian.
constexpr std::array<std::uint8_t, 16> kEmptyMacroMemory = {0xAA, 0x55, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Positions of the built-in table without a key, one for each of the 18 G keys.
constexpr std::array<std::size_t, 18> kGKeyPositions = {6,  7,  14, 15, 22, 23, 30, 31, 39,
                                                        47, 55, 63, 71, 79, 87, 95, 103, 5};

// FactoryMemory copies into these arrays without bounds checks, so the layout is checked at
// compile time.
static_assert(kProfileCount == kKeyActionProfiles);
static_assert(LightingRecordAddress(kProfileCount) <= kParameterMemorySize, "lighting records fit");
static_assert(KeyLightMaskAddress(kProfileCount, 0) <= kColourMemorySize, "key light masks fit");
// 28 numbered effects and the per-key one take 29 of the 32 bytes.
static_assert(kLastNumberedEffect + 1 <= kEffectListSize, "effect list fits");

}  // namespace

Memory FactoryMemory() {
    Memory memory;
    memory.deviceInfo[kInfoActiveProfile] = 0;
    memory.deviceInfo[kInfoMacroUnits] = kFactoryMacroUnits;
    std::size_t place = kInfoEffectList;
    for (std::uint8_t effect = 1; effect <= kLastNumberedEffect; ++effect)
        memory.deviceInfo[place++] = effect;
    // The loop leaves place at 16 + 28 = 44; bytes 45 to 47 stay zero.
    memory.deviceInfo[place] = kPerKeyEffect;

    const DefaultLightingRecord& record = DefaultLightingRecordBytes();
    const KeyLightMaskSet& masks = DefaultKeyLightMasks();
    for (std::size_t profile = 0; profile < kProfileCount; ++profile) {
        std::copy(record.begin(), record.end(), memory.parameters.begin() + LightingRecordAddress(profile));
        for (std::size_t mode = 0; mode < kUserModeCount; ++mode) {
            std::copy(masks[mode].begin(), masks[mode].end(),
                      memory.colours.begin() + KeyLightMaskAddress(profile, mode));
        }
    }

    memory.defaultKeyActions = BuiltInDefaultKeyActions();
    memory.keyActions.fill(BuiltInDefaultKeyActions());
    // The vector is empty until here, so this must come before the copy below and after the unit
    // byte is set: 32 × 128 = 4096 bytes.
    ResizeMacroMemory(memory);
    std::copy(kEmptyMacroMemory.begin(), kEmptyMacroMemory.end(), memory.macroMemory.begin());
    return memory;
}

void GiveGKeysPositions(Memory& memory) {
    for (std::size_t n = 0; n < kGKeyPositions.size(); ++n) {
        const std::size_t at = kGKeyPositions[n] * kKeyActionSize;
        const std::array<std::uint8_t, kKeyActionSize> action = {6, 0xA2, static_cast<std::uint8_t>(n + 1)};
        // An entry that differs from the old default is a changed assignment and is kept.
        for (KeyActionTable& table : memory.keyActions)
            if (std::equal(action.begin(), action.end(), table.begin() + at) ||
                std::equal(table.begin() + at, table.begin() + at + kKeyActionSize, memory.defaultKeyActions.begin() + at))
                std::copy(action.begin(), action.end(), table.begin() + at);
        // Written last, since the loop above compares against the old default at this position.
        std::copy(action.begin(), action.end(), memory.defaultKeyActions.begin() + at);
    }
}

void ResizeMacroMemory(Memory& memory) {
    // Shrinking drops the tail for good: growing again brings back zeros, not the old bytes. A
    // unit byte of 0 leaves the memory empty.
    memory.macroMemory.resize(std::size_t{memory.deviceInfo[kInfoMacroUnits]} * kMacroMemoryUnit, 0);
}

}  // namespace keyvane::vkbd

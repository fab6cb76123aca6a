#pragma once
// Where the keyboard keeps its lighting, and the factory lighting that "restore defaults" writes.
// Parameter memory: one lighting record of 42 bytes per profile at profile × 42. Colour memory: per
// profile ten per-key light masks (one per user mode) of 17 bytes, at profile × 170 + mode × 17; bit
// (i AND 7) of byte (i >> 3) says whether the key with LED index i lights.
#include <array>
#include <cstddef>
#include <cstdint>

namespace keyvane {

inline constexpr std::size_t kProfileCount = 3;
inline constexpr std::size_t kLightingRecordSize = 42;
inline constexpr std::size_t kDefaultLightingRecordSize = 35;  // the bytes the defaults cover
inline constexpr std::size_t kUserModeCount = 10;
inline constexpr std::size_t kKeyLightMaskSize = 17;
inline constexpr std::size_t kKeyLightMasksPerProfile = kUserModeCount * kKeyLightMaskSize;  // 170

using DefaultLightingRecord = std::array<std::uint8_t, kDefaultLightingRecordSize>;
using KeyLightMaskBytes = std::array<std::uint8_t, kKeyLightMaskSize>;
using KeyLightMaskSet = std::array<KeyLightMaskBytes, kUserModeCount>;

// Effect 5, brightness 3, speed 1, user mode 0, direction 0xFF, colour 1 red, colour 2 white,
// colour 3 red, report rate 0, colours 4 and 5 white; the bytes in between as the keyboard has them.
const DefaultLightingRecord& DefaultLightingRecordBytes();

// The ten default masks, user mode 0 first.
const KeyLightMaskSet& DefaultKeyLightMasks();

// Parameter-memory address of a profile's lighting record.
constexpr std::size_t LightingRecordAddress(std::size_t profile) {
    return profile * kLightingRecordSize;
}

// Colour-memory address of a mask byte.
constexpr std::size_t KeyLightMaskAddress(std::size_t profile, std::size_t userMode, std::size_t byte = 0) {
    return profile * kKeyLightMasksPerProfile + userMode * kKeyLightMaskSize + byte;
}

}  // namespace keyvane

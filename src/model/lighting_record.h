#pragma once
// What the lighting panel shows of a profile's lighting record, and the per-key light masks of its
// user modes. Decoding reads the record's bytes as the keyboard keeps them and brings the values
// that index something (report-rate button, paint tool, user mode) into their range.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/lighting_defaults.h"

namespace keyvane {

// Offsets of the fields within a lighting record.
enum LightingField : std::size_t {
    kFieldEffect = 0,
    kFieldBrightness = 1,
    kFieldSpeed = 2,
    kFieldUserMode = 3,
    kFieldDirection = 4,
    kFieldReportRate = 15,
    kFieldPaintTool = 16,
};

inline constexpr std::uint8_t kPerKeyEffect = 254;
inline constexpr std::uint8_t kDirectionLeft = 0xFF;   // left, spread or up
inline constexpr std::uint8_t kDirectionRight = 0x00;  // right, converge or down
inline constexpr int kLevelMax = 4;                    // brightness and speed run 0..4
inline constexpr int kReportRateMax = 3;
inline constexpr std::uint8_t kPaintToolPaint = 0;
inline constexpr std::uint8_t kPaintToolErase = 1;
// LED indices a mask has a bit for.
inline constexpr int kMaskLedMax = static_cast<int>(kKeyLightMaskSize) * 8 - 1;  // 135

struct LightingState {
    std::uint8_t effect = 0;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t userMode = 0;   // 0..9
    std::uint8_t direction = 0;  // kDirectionLeft or anything else (right)
    std::uint8_t reportRate = 0;   // 0..3
    std::uint8_t paintTool = 0;    // kPaintToolPaint or kPaintToolErase
    bool keyLightEditor = false;   // not part of the record: wskb.ini

    bool operator==(const LightingState&) const = default;
};

// The record's fields into state (keyLightEditor is left alone). A report rate above 3 reads as
// 3, a paint tool above 1 as paint, a user mode above 9 as user mode 0 (it names a mask). A
// record shorter than the fields read leaves state unchanged and gives false.
bool DecodeLightingRecord(std::span<const std::uint8_t> record, LightingState& state);

// Whether the key with that LED index lights in the mask; LED indices above 135 have no bit.
bool MaskBit(const KeyLightMaskBytes& mask, int led);
// Sets or clears the bit; returns the index of the byte it is in, or -1 (nothing changed) for an
// LED index outside 0..135.
int SetMaskBit(KeyLightMaskBytes& mask, int led, bool on);

}  // namespace keyvane

/*
 * Turns the raw bytes of a lighting record into panel state, and reads or changes single key bits
 * in a light mask. Bad input is refused before anything is written.
 */
#include "model/lighting_record.h"

namespace keyvane {

bool DecodeLightingRecord(std::span<const std::uint8_t> record, LightingState& state) {
    // The paint tool is the highest offset read, so this one check covers every access below and
    // runs before state is touched.
    if (record.size() <= kFieldPaintTool) return false;
    state.effect = record[kFieldEffect];
    state.brightness = record[kFieldBrightness];
    state.speed = record[kFieldSpeed];
    const std::uint8_t mode = record[kFieldUserMode];
    state.userMode = mode < kUserModeCount ? mode : 0;
    state.direction = record[kFieldDirection];
    const std::uint8_t rate = record[kFieldReportRate];
    state.reportRate = rate > kReportRateMax ? kReportRateMax : rate;
    const std::uint8_t tool = record[kFieldPaintTool];
    state.paintTool = tool > kPaintToolErase ? kPaintToolPaint : tool;
    return true;
}

bool MaskBit(const KeyLightMaskBytes& mask, int led) {
    if (led < 0 || led > kMaskLedMax) return false;
    // LED 13 is bit 5 of byte 1, since 13 >> 3 is 1 and 13 & 7 is 5.
    return (mask[static_cast<std::size_t>(led >> 3)] >> (led & 7)) & 1;
}

int SetMaskBit(KeyLightMaskBytes& mask, int led, bool on) {
    if (led < 0 || led > kMaskLedMax) return -1;
    const int byte = led >> 3;
    const auto bit = static_cast<std::uint8_t>(1u << (led & 7));
    std::uint8_t& b = mask[static_cast<std::size_t>(byte)];
    b = on ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
    return byte;
}

}  // namespace keyvane

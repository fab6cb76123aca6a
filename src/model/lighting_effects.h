#pragma once
// The lighting effects a keyboard offers (its device information lists them), the items of the
// effect drop-down list that stand for them, and what the lighting panel shows for each effect:
// which control groups, and how the direction pair is placed and pictured.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace keyvane {

inline constexpr std::size_t kEffectListSize = 32;
inline constexpr std::size_t kEffectListOffset = 16;  // in the 48-byte device information block

// The 32 effect codes in the keyboard's order; 0 is an empty place.
using EffectList = std::array<std::uint8_t, kEffectListSize>;

// Bytes 16..47 of a device information block; an all-empty list when the block is shorter.
EffectList EffectListFromDeviceInfo(std::span<const std::uint8_t> deviceInfo);
bool HasPerKeyEffect(const EffectList& list);

// The drop-down list's items: one per non-zero code, in list order.
class EffectItemMap {
public:
    EffectItemMap() = default;
    explicit EffectItemMap(const EffectList& list);

    int size() const { return static_cast<int>(codes_.size()); }
    // The item showing code, or -1.
    int ItemOfEffect(int code) const;
    // The code of an item; 0 (no effect) for an index outside the list.
    int EffectOfItem(int index) const;

private:
    std::vector<std::uint8_t> codes_;
};

// Whether the panel knows the effect: 1-28 and the per-key effect. Only these are written.
bool IsKnownEffect(int code);

// The panel's control groups shown for an effect while the key lighting editor is on.
struct LightingGroups {
    bool effectList = false;  // the drop-down list itself (hidden for an unknown code)
    bool brightness = false;  // caption and slider
    bool speed = false;       // caption and slider
    bool direction = false;   // caption and the two pictures
    bool perKeyTools = false; // user-mode list, paint/erase, all on/all off, with their captions

    bool operator==(const LightingGroups&) const = default;
};
LightingGroups GroupsOfEffect(int code);

// Where the direction caption and pictures go (skin keys of "BUTTONINFO") and the pictures of the
// left and right side, released and pressed.
struct DirectionLook {
    std::string_view captionKey, leftKey, rightKey;
    std::string_view leftUp, leftDown, rightUp, rightDown;
};
DirectionLook DirectionLookOf(int code);

}  // namespace keyvane

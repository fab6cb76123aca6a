/*
 * Interprets the keyboard's lighting effect codes for the controls that offer them.
 * EffectListFromDeviceInfo cuts a fixed-size code list out of the device info, and EffectItemMap
 * turns that list into consecutive items and converts between item and code. For a single code,
 * GroupsOfEffect tells which control groups apply and DirectionLookOf which captions and pictures.
 */
#include "model/lighting_effects.h"

#include <algorithm>

#include "model/lighting_record.h"

namespace keyvane {

EffectList EffectListFromDeviceInfo(std::span<const std::uint8_t> deviceInfo) {
    EffectList list{};
    // A block too short for the whole list gives all zeros, from which EffectItemMap makes no
    // items.
    if (deviceInfo.size() < kEffectListOffset + kEffectListSize) return list;
    std::copy_n(deviceInfo.begin() + kEffectListOffset, kEffectListSize, list.begin());
    return list;
}

bool HasPerKeyEffect(const EffectList& list) {
    return std::find(list.begin(), list.end(), kPerKeyEffect) != list.end();
}

EffectItemMap::EffectItemMap(const EffectList& list) {
    // Zeros are skipped and do not end the list: 5, 0, 7 gives item 0 for effect 5 and item 1 for
    // effect 7.
    for (std::uint8_t code : list)
        if (code != 0) codes_.push_back(code);
}

int EffectItemMap::ItemOfEffect(int code) const {
    if (code == 0) return -1;
    const auto it = std::find(codes_.begin(), codes_.end(), code);
    return it == codes_.end() ? -1 : static_cast<int>(it - codes_.begin());
}

int EffectItemMap::EffectOfItem(int index) const {
    // 0 can stand for no such item because codes_ never holds it.
    return index >= 0 && index < size() ? codes_[static_cast<std::size_t>(index)] : 0;
}

bool IsKnownEffect(int code) {
    return (code >= 1 && code <= 28) || code == kPerKeyEffect;
}

LightingGroups GroupsOfEffect(int code) {
    // Effect codes by the groups they show, beside the brightness slider that all known ones show.
    struct Row {
        std::array<std::uint8_t, 17> codes;  // 0 ends a row
        bool speed, direction, perKeyTools;
    };
    static constexpr Row rows[] = {
        {{1, 2, 3, 4, 15, 16, 27, 28}, true, true, false},
        {{5, 7, 25}, false, false, false},
        {{6, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24, 26}, true, false, false},
        {{kPerKeyEffect}, false, false, true},
    };
    // Without this, code 0 would match the zero padding of the first row and get its groups.
    if (code <= 0) return {};
    for (const Row& row : rows)
        if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end())
            return {true, true, row.speed, row.direction, row.perKeyTools};
    return {};
}

DirectionLook DirectionLookOf(int code) {
    DirectionLook look{"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic",
                       "leftup.bmp",         "leftdown.bmp",        "rightup.bmp",
                       "rightdown.bmp"};
    if (code >= 1 && code <= 3) {
        look.captionKey = "CONTROL_BLFXStatic2";
        look.leftKey = "CONTROL_BLFXLStaPic2";
        look.rightKey = "CONTROL_BLFXRStaPic2";
    } else if (code == 12) {
        look.captionKey = "CONTROL_BLFXStatic3";
        look.leftKey = "CONTROL_BLFXLStaPic3";
        look.rightKey = "CONTROL_BLFXRStaPic3";
    }
    // Separate from the chain above because code 3 needs both the second set of captions and its
    // own pictures.
    if (code == 3) {  // spread and converge
        look.leftUp = "kuosan.bmp";
        look.leftDown = "kuosandown.bmp";
        look.rightUp = "julong.bmp";
        look.rightDown = "julongdown.bmp";
    } else if (code == 15) {  // up and down
        look.leftUp = "upup.bmp";
        look.leftDown = "updown.bmp";
        look.rightUp = "downup.bmp";
        look.rightDown = "downdown.bmp";
    }
    return look;
}

}  // namespace keyvane

#pragma once
// The multimedia keys, in the order multimedia assignments store them (a multimedia key entry
// holds the index) and the dialogs list them. Key capture lets these keys through untouched.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/key_table.h"

namespace keyvane {

struct MediaKey {
    KeyCode code;
    uint16_t consumerUsage;  // HID consumer page
    std::string_view textKey;
    std::string_view englishName;
};

inline constexpr int MediaKeyCount = 18;
inline constexpr std::array<MediaKey, MediaKeyCount> MediaKeyList = {{
    {0x16D, 0x183, "MEDIA_PALYER_1", "Media Player"},
    {0x122, 0x0CD, "MEDIA_PALY_PAUSE_2", "Play/Pause"},
    {0x124, 0x0B7, "MEDIA_STOP_PALY_3", "Stop Play"},
    {0x110, 0x0B6, "MEDIA_PREV_TRACK_4", "Prev Track"},
    {0x119, 0x0B5, "MEDIA_Next_TRACK_5", "Next Track"},
    {0x12E, 0x0EA, "MEDIA_V_LOW_6", "V-"},
    {0x130, 0x0E9, "MEDIA_V_ADD_7", "V+"},
    {0x120, 0x0E2, "MEDIA_MUTE_8", "Mute"},
    {0x132, 0x223, "MEDIA_WWW_HOME_9", "WWW Home"},
    {0x167, 0x227, "MEDIA_WWW_REFRESH_10", "WWW Refresh"},
    {0x168, 0x226, "MEDIA_WWW_STOP_11", "WWW Stop"},
    {0x16A, 0x224, "MEDIA_WWW_BACK_12", "WWW Back"},
    {0x169, 0x225, "MEDIA_WWW_FORWARD_13", "WWW Forward"},
    {0x166, 0x22A, "MEDIA_WWW_FAVORITE_14", "WWW Favorite"},
    {0x165, 0x221, "MEDIA_WWW_SEARCH_15", "WWW Search"},
    {0x16B, 0x194, "MEDIA_MY_PC_16", "My PC"},
    {0x121, 0x192, "MEDIA_CALC_17", "Calc"},
    {0x16C, 0x18A, "MEDIA_MAIL_18", "Mail"},
}};

// Index in MediaKeyList of a consumer usage or of a key code; -1 when it is not a media key.
constexpr int MediaIndexFromUsage(uint16_t consumerUsage) {
    for (int i = 0; i < MediaKeyCount; ++i) {
        if (MediaKeyList[i].consumerUsage == consumerUsage) return i;
    }
    return -1;
}
constexpr int MediaIndexFromCode(KeyCode code) {
    for (int i = 0; i < MediaKeyCount; ++i) {
        if (MediaKeyList[i].code == code) return i;
    }
    return -1;
}
constexpr bool IsMediaKey(KeyCode code) {
    return MediaIndexFromCode(code) >= 0;
}

}  // namespace keyvane

// The main window's key buttons as a table: every button a key with an LED, the LEDs the keypad
// shares, and the lookups by control id and the skin's keys.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "core/empty_key.h"
#include "model/key_button_map.h"
#include "model/key_table.h"

namespace keyvane {
namespace {

using test::IsEmpty;

TEST(KeyButtonMap, EveryButtonIsAKeyWithAnLed) {
    std::set<int> ids;
    std::set<KeyCode> codes;
    std::map<LedIndex, std::vector<int>> leds;
    for (const KeyButton& button : KeyButtonMap) {
        ids.insert(button.controlId);
        codes.insert(button.code);
        leds[button.led].push_back(button.controlId);
        EXPECT_TRUE((button.controlId >= 1010 && button.controlId <= 1015) ||
                    (button.controlId >= 1022 && button.controlId <= 1120))
            << button.controlId;
        EXPECT_FALSE(IsEmpty(KeyInfoFromCode(button.code))) << button.controlId;
        EXPECT_LT(button.led, LedCount);
        EXPECT_EQ(LedIndexFromControl(button.controlId), button.led);
    }
    EXPECT_EQ(ids.size(), 104u);
    EXPECT_EQ(codes.size(), 104u);
    EXPECT_EQ(ids.count(1057), 0u);

    // Only the keypad shares LEDs, with the listed keys (and Num 0 with the Fn button).
    std::map<LedIndex, std::vector<int>> shared;
    for (const auto& [led, buttons] : leds) {
        if (buttons.size() > 1) shared[led] = buttons;
    }
    const std::map<LedIndex, std::vector<int>> expected = {{101, {1088, 1119}}, {109, {1089, 1115}},
                                                           {117, {1100, 1116}}, {124, {1103, 1113}},
                                                           {125, {1101, 1117}}, {133, {1102, 1118}}};
    EXPECT_EQ(shared, expected);
    EXPECT_EQ(LedIndexFromControl(1120), 93);
    EXPECT_EQ(LedIndexFromControl(FnButtonControlId), 93);
}

TEST(KeyButtonMap, LookupsAndSkinKeys) {
    struct Case {
        int controlId;
        int index;
        KeyCode code;
        LedIndex led;
        std::string_view caption;
    };
    for (Case c : {Case{1010, 0, 0x03B, 16, "F1"}, Case{1022, 6, 0x001, 0, "Esc"},
                   Case{1029, 13, 0x029, 1, "`~"}, Case{1042, 26, 0x02B, 106, "\\|"},
                   Case{1090, 73, 0x039, 53, ""}, Case{1093, 76, 0x045, 128, "Pause"},
                   Case{1104, 87, 0x145, 138, "Num"}, Case{1120, 103, 0x052, 93, "0"}}) {
        ASSERT_EQ(KeyButtonIndexFromControl(c.controlId), c.index) << c.controlId;
        const KeyButton& button = KeyButtonMap[c.index];
        EXPECT_EQ(button.code, c.code);
        EXPECT_EQ(button.led, c.led);
        EXPECT_EQ(button.caption, c.caption);
    }
    for (int notKey : {0, 1000, 1057, 1121, FnButtonControlId})
        EXPECT_EQ(KeyButtonIndexFromControl(notKey), -1);
    for (int id : GButtonControlIds) EXPECT_EQ(LedIndexFromControl(id), GButtonLed);
    EXPECT_EQ(LedIndexFromControl(1057), 0);

    EXPECT_EQ(KeySkinKey(SlotFromCode(0x11C)), "KEY_09C");
    EXPECT_EQ(KeySkinKey(SlotFromCode(0x001)), "KEY_001");
    EXPECT_EQ(GButtonSkinKey(7), "FUNC_G7");
    EXPECT_EQ(GButtonControlIds[4], 1004);
    EXPECT_EQ(GButtonControlIds[5], 1140);
}

}  // namespace
}  // namespace keyvane

// The lighting record's fields, the key light masks, the effect list and what the panel shows
// per effect.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "model/lighting_effects.h"
#include "model/lighting_record.h"

namespace keyvane {
namespace {

// An in-range byte is kept as it is, and the others are corrected field by field: a report rate
// above 3 becomes 3, while a paint tool above 1 or a user mode above 9 falls back to 0.
TEST(LightingRecord, DecodesFieldsAndBringsIndexValuesIntoRange) {
    std::array<uint8_t, kLightingRecordSize> record{};
    record[kFieldEffect] = 12;
    record[kFieldBrightness] = 2;
    record[kFieldSpeed] = 3;
    record[kFieldUserMode] = 9;
    record[kFieldDirection] = 0xFF;
    record[kFieldReportRate] = 2;
    record[kFieldPaintTool] = 1;
    LightingState state;
    // No byte of the record stands for this flag, so it is set beforehand to show that a
    // successful decode leaves it alone.
    state.keyLightEditor = true;
    ASSERT_TRUE(DecodeLightingRecord(record, state));
    EXPECT_EQ(state, (LightingState{12, 2, 3, 9, 0xFF, 2, 1, true}));

    struct Case {
        uint8_t reportRate, paintTool, userMode;
        uint8_t wantRate, wantTool, wantMode;
    };
    // 10 is the first user mode and 2 the first paint tool out of range. The last row is valid
    // already and must come back unchanged.
    for (const Case& c : {Case{7, 2, 10, 3, 0, 0}, Case{0xFF, 0xFF, 0xFF, 3, 0, 0}, Case{3, 1, 0, 3, 1, 0}}) {
        record[kFieldReportRate] = c.reportRate;
        record[kFieldPaintTool] = c.paintTool;
        record[kFieldUserMode] = c.userMode;
        ASSERT_TRUE(DecodeLightingRecord(record, state));
        EXPECT_EQ(state.reportRate, c.wantRate) << int(c.reportRate);
        EXPECT_EQ(state.paintTool, c.wantTool) << int(c.paintTool);
        EXPECT_EQ(state.userMode, c.wantMode) << int(c.userMode);
    }

    // The shortened span ends just before the paint tool byte. The decode has to refuse it without
    // touching the state, or the caller would be left with a mix of old and new fields.
    const LightingState before = state;
    EXPECT_FALSE(DecodeLightingRecord(std::span(record).first(kFieldPaintTool), state));
    EXPECT_EQ(state, before);
}

// An LED's bit is bit led % 8 of byte led / 8: 18 gives byte 2 and 0x04, 135 gives byte 16 and
// 0x80. SetMaskBit returns the index of the byte it changed, or -1 for an LED outside the mask.
TEST(KeyLightMask, BitsFollowTheLedIndexAndStopAt135) {
    KeyLightMaskBytes mask{};
    EXPECT_EQ(SetMaskBit(mask, 18, true), 2);  // "W"
    EXPECT_EQ(mask[2], 0x04);
    EXPECT_TRUE(MaskBit(mask, 18));
    EXPECT_EQ(SetMaskBit(mask, 135, true), 16);
    EXPECT_EQ(mask[16], 0x80);
    EXPECT_EQ(SetMaskBit(mask, 18, false), 2);
    EXPECT_EQ(mask[2], 0x00);

    // With every bit set, a read past the end cannot pass as a plain unlit LED, and a stray clear
    // would show up in the copy.
    const KeyLightMaskBytes lit = [] {
        KeyLightMaskBytes m;
        m.fill(0xFF);
        return m;
    }();
    KeyLightMaskBytes copy = lit;
    for (int led : {136, 141, 255, -1}) {
        EXPECT_EQ(SetMaskBit(copy, led, false), -1) << led;
        EXPECT_FALSE(MaskBit(lit, led)) << led;
    }
    EXPECT_EQ(copy, lit);
}

// The list starts at byte 16 of the device info and reaches byte 47. Zero marks an empty place, so
// byte 17 gets no item and effect 254 becomes item 1, not 2.
TEST(EffectList, ItemsSkipEmptyPlacesAndMapBothWays) {
    std::array<uint8_t, 48> info{};
    info[16] = 5;
    info[18] = 254;
    info[47] = 9;
    const EffectList list = EffectListFromDeviceInfo(info);
    EXPECT_TRUE(HasPerKeyEffect(list));
    const EffectItemMap items(list);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.EffectOfItem(0), 5);
    EXPECT_EQ(items.EffectOfItem(1), 254);
    EXPECT_EQ(items.EffectOfItem(2), 9);
    EXPECT_EQ(items.ItemOfEffect(254), 1);
    EXPECT_EQ(items.ItemOfEffect(7), -1);
    EXPECT_EQ(items.ItemOfEffect(0), -1);
    EXPECT_EQ(items.EffectOfItem(3), 0);
    EXPECT_EQ(items.EffectOfItem(-1), 0);

    // Cut to 40 bytes, the info still holds 5 and 254, but a list that is not there in full counts
    // as empty.
    EXPECT_EQ(EffectItemMap(EffectListFromDeviceInfo(std::span(info).first(40))).size(), 0);
    info[18] = 0;
    EXPECT_FALSE(HasPerKeyEffect(EffectListFromDeviceInfo(info)));
}

TEST(LightingGroups, EachEffectShowsItsGroups) {
    struct Case {
        int effect;
        LightingGroups groups;
    };
    // The sets differ only in the last three flags: timed drops the fourth, still drops the third
    // as well, and perKey has the fifth instead of both.
    const LightingGroups directional{true, true, true, true, false};
    const LightingGroups still{true, true, false, false, false};
    const LightingGroups timed{true, true, true, false, false};
    const LightingGroups perKey{true, true, false, false, true};
    const LightingGroups none{};
    const Case cases[] = {
        {1, directional}, {2, directional}, {3, directional},  {4, directional}, {15, directional},
        {16, directional}, {27, directional}, {28, directional}, {5, still},     {7, still},
        {25, still},      {6, timed},        {8, timed},        {12, timed},     {14, timed},
        {17, timed},      {24, timed},       {26, timed},       {254, perKey},   {0, none},
        {29, none},       {253, none},       {255, none},       {-1, none},
    };
    for (const Case& c : cases) EXPECT_EQ(GroupsOfEffect(c.effect), c.groups) << "effect " << c.effect;
    // The sweep also covers codes that the table leaves out, such as 9 to 11 and 18 to 23.
    for (int code = 1; code <= 28; ++code) EXPECT_TRUE(GroupsOfEffect(code).brightness) << code;
}

// Control placement and pictures are chosen independently: effects 1 and 3 share the placement but
// not the pictures, while 1 and 27 share the pictures but not the placement.
TEST(DirectionLook, PlacementAndPicturesFollowTheEffect) {
    struct Case {
        int effect;
        std::string_view caption, left, right, leftUp, rightDown;
    };
    const Case cases[] = {
        {1, "CONTROL_BLFXStatic2", "CONTROL_BLFXLStaPic2", "CONTROL_BLFXRStaPic2", "leftup.bmp", "rightdown.bmp"},
        {3, "CONTROL_BLFXStatic2", "CONTROL_BLFXLStaPic2", "CONTROL_BLFXRStaPic2", "kuosan.bmp", "julongdown.bmp"},
        {12, "CONTROL_BLFXStatic3", "CONTROL_BLFXLStaPic3", "CONTROL_BLFXRStaPic3", "leftup.bmp", "rightdown.bmp"},
        {15, "CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic", "upup.bmp", "downdown.bmp"},
        {27, "CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic", "leftup.bmp", "rightdown.bmp"},
    };
    for (const Case& c : cases) {
        const DirectionLook look = DirectionLookOf(c.effect);
        EXPECT_EQ(look.captionKey, c.caption) << c.effect;
        EXPECT_EQ(look.leftKey, c.left) << c.effect;
        EXPECT_EQ(look.rightKey, c.right) << c.effect;
        EXPECT_EQ(look.leftUp, c.leftUp) << c.effect;
        EXPECT_EQ(look.rightDown, c.rightDown) << c.effect;
    }
}

}  // namespace
}  // namespace keyvane

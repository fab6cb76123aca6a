// HID usages of the keys: their pages and shared slots, the round trip through usage and key
// action across the table, and the media keys against the consumer table.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/key_conversions.h"
#include "model/key_table.h"
#include "model/media_keys.h"

namespace keyvane {
namespace {

// The key action the keyboard uses for a key (the upload's encoding of a key assignment).
KeyAction ActionForKey(KeyCode code) {
    if (uint8_t bit = ModifierBitFromCode(code)) return {2, 0x01, bit};
    const HidUsage u = UsageFromCode(code);
    switch (u.page) {
        case UsagePageKeyboard:
            return {2, 0x02, static_cast<uint8_t>(u.usage)};
        case UsagePageGenericDesktop:
            return {4, static_cast<uint8_t>(u.usage), 0};
        case UsagePageMouse: {
            static const std::map<uint16_t, KeyAction> mouse = {{0xF1, {1, 1, 1}},
                                                                {0xF2, {1, 1, 2}},
                                                                {0xF3, {1, 1, 4}},
                                                                {0xF4, {1, 5, 1}},
                                                                {0xF5, {1, 5, 0xFF}}};
            return mouse.at(u.usage);
        }
        default:
            return {};
    }
}

TEST(KeyUsages, PagesSharedSlotsAndUnusedEntries) {
    EXPECT_EQ(UsageFromCode(0x120), (HidUsage{7, 0xCD}));  // consumer pseudo usage on page 7
    EXPECT_EQ(UsageFromCode(0x171), (HidUsage{2, 0xF1}));
    EXPECT_EQ(UsageFromCode(0x15E), (HidUsage{1, 0x81}));
    EXPECT_EQ(UsageFromCode(0x07F), (HidUsage{0, 0}));
    EXPECT_EQ(UsageFromCode(0x170), (HidUsage{0, 0}));
    EXPECT_EQ(UsageFromCode(0x205), (HidUsage{0, 0}));

    EXPECT_EQ(CodeFromUsage(7, 0x48), 0x045);  // Pause, not Break
    EXPECT_EQ(CodeFromUsage(7, 0xE5), 0x036);  // the lower right Shift slot
    EXPECT_EQ(CodeFromUsage(7, 0x53), 0x145);
    EXPECT_EQ(CodeFromUsage(7, 0), 0);
    EXPECT_EQ(CodeFromUsage(7, 0x104), 0);  // a 16-bit usage is not cut to its low byte
    EXPECT_EQ(CodeFromUsage(12, 0x0E2), 0x120);
    EXPECT_EQ(CodeFromUsage(12, 0x0B0), 0);
    EXPECT_EQ(CodeFromUsage(12, 0), 0);  // unused consumer entries are no usage
    EXPECT_EQ(CodeFromUsage(1, 0x82), 0x15F);
    EXPECT_EQ(CodeFromUsage(1, 0x84), 0);
    EXPECT_EQ(CodeFromUsage(1, 0x04), 0);
    EXPECT_EQ(CodeFromUsage(2, 0xF1), 0);  // the mouse page is only ever encoded, not searched
    EXPECT_EQ(CodeFromUsage(9, 0x04), 0);
}

// Every key with a usage comes back from its usage and from its key action, except where
// two slots share one (the lower slot wins) and the mouse keys, which travel as mouse actions.
TEST(KeyUsages, RoundTripThroughUsageAndKeyActionAcrossTheTable) {
    const std::map<KeyCode, KeyCode> shared = {{0x136, 0x036}, {0x146, 0x045}};
    int checked = 0;
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        const KeyCode code = CodeFromSlot(slot);
        const HidUsage usage = UsageFromCode(code);
        if (usage.page == 0) continue;
        const KeyCode expected = shared.count(code) ? shared.at(code) : code;
        if (usage.page != UsagePageMouse) {
            EXPECT_EQ(CodeFromUsage(usage.page, usage.usage), expected);
        }
        const KeyAction action = ActionForKey(code);
        EXPECT_EQ(CodeFromAction(action), ModifierBitFromCode(code) ? code : expected)
            << std::hex << code << " as " << int(action.type) << "," << int(action.b1) << ","
            << int(action.b2);
        ++checked;
    }
    EXPECT_EQ(checked, 157 - 12);  // pan, double click, clipboard and window keys, Sys Req, F13 have none
}

TEST(KeyUsages, MediaKeysAgreeWithTheKeyTableAndTheConsumerTable) {
    std::set<KeyCode> codes;
    for (int i = 0; i < MediaKeyCount; ++i) {
        const MediaKey& media = MediaKeyList[i];
        codes.insert(media.code);
        const KeyInfo& key = KeyInfoFromCode(media.code);
        EXPECT_EQ(key.textKey, media.textKey);
        EXPECT_EQ(key.englishName, media.englishName);
        const uint8_t pseudo = key.usage;
        ASSERT_GE(pseudo, 0xC0);
        EXPECT_EQ(ConsumerTable[pseudo - 0xC0], media.consumerUsage) << media.textKey;
        EXPECT_EQ(CodeFromUsage(12, media.consumerUsage), media.code);
        const KeyAction consumerAction{3, static_cast<uint8_t>(media.consumerUsage & 0xFF),
                                       static_cast<uint8_t>(media.consumerUsage >> 8)};
        EXPECT_EQ(CodeFromAction(consumerAction), media.code);
        EXPECT_EQ(MediaIndexFromUsage(media.consumerUsage), i);
        EXPECT_EQ(MediaIndexFromCode(media.code), i);
    }
    EXPECT_EQ(codes.size(), 18u);
    EXPECT_EQ(MediaIndexFromUsage(0x0B0), -1);
    EXPECT_FALSE(IsMediaKey(0x174));  // Zoom- has a pseudo usage but is an office key
    for (int j = ConsumerKeyCount; j < 32; ++j) EXPECT_EQ(ConsumerTable[j], 0);
}

}  // namespace
}  // namespace keyvane

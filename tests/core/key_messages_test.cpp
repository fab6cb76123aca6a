// Key messages (virtual key and key data) turned into keys: every key of the table, the virtual
// keys that stand for more than one key, the virtual-key table, and the keys that report only
// their release.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/empty_key.h"
#include "model/key_conversions.h"
#include "model/key_table.h"

namespace keyvane {
namespace {

using test::IsEmpty;

// Key data as the platform layer builds it: scan code in bits 16-23, extended flag in bit 24.
uint32_t KeyData(KeyCode code) {
    return static_cast<uint32_t>(code & 0x1FF) << 16;
}

// Every key a hook can see comes back as itself from its virtual key and scan code; keypad
// keys do so with Num Lock off too.
TEST(KeyMessages, EveryKeyRoundTripsThroughItsVirtualKeyAndScanCode) {
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        const KeyInfo& key = KeyTable[slot];
        if (IsEmpty(key)) continue;
        const KeyCode code = CodeFromSlot(slot);
        EXPECT_EQ(CodeFromKeyMessage(key.vk, KeyData(code)), code) << std::hex << code;
        EXPECT_EQ(CodeFromKeyMessage(key.altVk, KeyData(code)), code) << std::hex << code;
    }
}

TEST(KeyMessages, AmbiguousVirtualKeysAreResolved) {
    struct Case {
        uint32_t vk;
        KeyCode scan;
        KeyCode code;
    };
    for (Case c : {
             Case{0x0D, 0x11C, 0x11C},  // keypad Enter
             Case{0x0D, 0x000, 0x01C},  // main Enter when no scan code comes
             Case{0x10, 0x036, 0x036},  // VK_SHIFT: right Shift by its scan code
             Case{0xA0, 0x036, 0x036},
             Case{0x10, 0x02A, 0x02A},
             Case{0x10, 0x000, 0x02A},
             Case{0x11, 0x11D, 0x11D},  // VK_CONTROL: right Ctrl
             Case{0x11, 0x01D, 0x01D},
             Case{0x12, 0x138, 0x138},  // VK_MENU: right Alt
             Case{0x2C, 0x000, 0x137},  // VK_SNAPSHOT: Print Screen
             Case{0x2C, 0x054, 0x054},  // Alt+Print Screen is Sys Req
             Case{0x13, 0x045, 0x045},  // Pause
             Case{0x90, 0x145, 0x145},  // Num Lock
             Case{0x90, 0x000, 0x145},
             Case{0x91, 0x000, 0x046},
             Case{0x2D, 0x052, 0x052},  // Insert without Num Lock is Num 0
             Case{0x2D, 0x152, 0x152},
             Case{0x2D, 0x000, 0x152},
             Case{0x23, 0x000, 0x14F},
             Case{0x0C, 0x04C, 0x04C},  // VK_CLEAR is Num 5
             Case{0x0C, 0x000, 0},
             Case{0x41, 0x030, 0x01E},  // a scan code that disagrees: the virtual key wins
             Case{0xFF, 0x173, 0x173},  // no virtual key: the scan code stands
             Case{0x01, 0x000, 0},
             Case{0x88, 0x000, 0},
             Case{0x1234, 0x01E, 0},  // out-of-range virtual keys name no key
             Case{0x1234, 0x000, 0},
         }) {
        EXPECT_EQ(CodeFromKeyMessage(c.vk, KeyData(c.scan)), c.code)
            << std::hex << "vk " << c.vk << " scan " << c.scan;
    }
    // Repeat count and flags in the rest of the key data do not matter.
    EXPECT_EQ(CodeFromKeyMessage(0x0D, KeyData(0x11C) | 0xC0000001u), 0x11C);
}

TEST(KeyMessages, VirtualKeyTableInvertsTheVkColumn) {
    const std::map<uint8_t, KeySlot> choices = {{0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x2C, 0xB7}};
    for (int vk = 0; vk < 256; ++vk) {
        const KeySlot slot = VkTable[vk];
        if (choices.count(vk)) {
            EXPECT_EQ(slot, choices.at(vk));
        } else if (slot != 0) {
            EXPECT_EQ(KeyTable[slot].vk, vk);
            for (KeySlot lower = 0; lower < slot; ++lower) EXPECT_NE(KeyTable[lower].vk, vk);
        }
    }
    for (uint8_t vk : {0x00, 0x01, 0x02, 0x04, 0x0C, 0x88, 0x8A, 0x97, 0x9F, 0xFF}) EXPECT_EQ(VkTable[vk], 0);
    EXPECT_EQ(VkTable[0x0D], 0x1C);
    EXPECT_EQ(VkTable[0xA1], 0x36);
    EXPECT_EQ(VkTable[0x90], 0xC5);
    EXPECT_EQ(VkTable[0x91], 0x46);
    EXPECT_EQ(VkTable[0x60], 0x52);
}

TEST(KeyMessages, ReleaseOnlyKeys) {
    std::vector<KeyCode> releaseOnly;
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        if (IsReleaseOnlyKey(CodeFromSlot(slot))) releaseOnly.push_back(CodeFromSlot(slot));
    }
    EXPECT_EQ(releaseOnly, (std::vector<KeyCode>{0x054, 0x071, 0x072, 0x137}));
}

}  // namespace
}  // namespace keyvane

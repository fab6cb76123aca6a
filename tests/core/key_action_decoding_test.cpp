// Key actions read from the keyboard decoded to keys: each kind of action, the modifier bits,
// and any three bytes at all.
#include <gtest/gtest.h>

#include "core/empty_key.h"
#include "model/key_conversions.h"
#include "model/key_table.h"

namespace keyvane {
namespace {

using test::IsEmpty;

TEST(KeyActions, DecodeToKeys) {
    struct Case {
        KeyAction action;
        KeyCode code;
    };
    for (Case c : {
             Case{{6, 0xA2, 1}, 0x200},   // G1 of bank A
             Case{{6, 0xA2, 10}, 0x209},  // G1 of bank B
             Case{{6, 0xA2, 18}, 0x211},  // G9 of bank B
             Case{{6, 0xA2, 0}, 0},       // no G key 0
             Case{{6, 0xA2, 19}, 0},       Case{{6, 0xA1, 1}, 0},
             Case{{2, 0x01, 0x22}, 0x02A},  // lowest of two modifier bits
             Case{{2, 0x01, 0x80}, 0x15C}, Case{{2, 0x00, 0x10}, 0x11D},
             Case{{2, 0x01, 0x00}, 0},     Case{{2, 0x02, 0x04}, 0x01E},
             Case{{2, 0x02, 0x48}, 0x045}, Case{{2, 0x02, 0x00}, 0},
             Case{{1, 1, 4}, 0x173},       Case{{1, 1, 3}, 0},
             Case{{1, 5, 0xFF}, 0x162},    Case{{1, 5, 2}, 0},
             Case{{1, 2, 1}, 0},           Case{{3, 0x83, 0x01}, 0x16D},
             Case{{3, 0x00, 0x00}, 0},     Case{{3, 0xE2, 0x01}, 0},
             Case{{4, 0x83, 0x00}, 0x163}, Case{{4, 0x81, 0x01}, 0},
             Case{{5, 1, 0}, 0},  // macro
             Case{{0, 0, 0}, 0},           Case{{7, 2, 4}, 0},
         }) {
        EXPECT_EQ(CodeFromAction(c.action), c.code)
            << int(c.action.type) << "," << int(c.action.b1) << "," << int(c.action.b2);
    }
    for (int bit = 0; bit < 8; ++bit) {
        const auto bits = static_cast<uint8_t>(1u << bit);
        EXPECT_EQ(ModifierBitFromCode(CodeFromModifierBits(bits)), bits);
        EXPECT_EQ(CodeFromModifierBits(static_cast<uint8_t>(0xFF << bit)), ModifierCodes[bit]);
    }
    EXPECT_EQ(CodeFromModifierBits(0), 0);
}

// Key actions come from the keyboard; whatever the bytes, they decode to no key, a key of the
// table or a G key.
TEST(KeyActions, AnyBytesDecodeToAKnownKeyOrNone) {
    for (int type = 0; type < 8; ++type) {
        for (int b1 = 0; b1 < 256; ++b1) {
            for (int b2 = 0; b2 < 256; ++b2) {
                const KeyCode code =
                    CodeFromAction({uint8_t(type), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2)});
                if (code == 0 || (code >= 0x200 && code <= 0x211)) continue;
                ASSERT_LT(code, 0x180) << type << "," << b1 << "," << b2;
                ASSERT_FALSE(IsEmpty(KeyInfoFromCode(code))) << type << "," << b1 << "," << b2;
            }
        }
    }
    EXPECT_EQ(ModifierBitFromCode(0x136), 0);  // only slot 0x36 is the right Shift modifier
}

}  // namespace
}  // namespace keyvane

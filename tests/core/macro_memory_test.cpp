/*
 * Checks the byte format in which macros are kept in device memory, by encoding records, comparing
 * sizes and single bytes, and decoding them again. A 16-byte header comes first, then a 2-byte
 * offset for each macro, then the records with a 4-byte head, 4 bytes per action and, if wanted,
 * the name. The remaining tests give the decoder missing names, an empty table and damaged bytes,
 * which it has to refuse as a whole.
 */
#include "device/macro_memory.h"

#include <gtest/gtest.h>

namespace keyvane {
namespace {

// The id stays 0 here, because the decoder numbers macros by their position. The caller must not
// pass more actions than a record holds, as the loop does not check.
MacroRecord Macro(std::u16string_view name, std::initializer_list<MacroAction> actions, uint8_t cycles = 1) {
    MacroRecord m{};
    SetMacroRecordName(m, name);
    m.cycles = cycles;
    for (const MacroAction& a : actions) m.actions[m.actionCount++] = a;
    return m;
}

// Delays are stored in tens of milliseconds in 12 bits: 250 ms is 25, or 0x019, with its low byte
// first. The high bit of the second byte is the press bit, so a press has 0xA0 where a release has
// 0x2F.
TEST(MacroMemory, ActionWordCarriesDelayTypePressAndOperands) {
    // Left Shift pressed, then 250 ms.
    EXPECT_EQ(EncodeActionWord({250, 0x02A, 0}), (std::array<uint8_t, 4>{0x19, 0xA0, 0x01, 0x02}));
    // A release of A with 40950 ms: delay field 4095, press bit clear.
    EXPECT_EQ(EncodeActionWord({40950, 0x01E, 1}), (std::array<uint8_t, 4>{0xFF, 0x2F, 0x02, 0x04}));
    EXPECT_EQ(MacroKeyAction(0x171), (KeyAction{1, 0x01, 0x01}));
    EXPECT_EQ(MacroKeyAction(0x162), (KeyAction{1, 0x05, 0xFF}));
    EXPECT_EQ(MacroKeyAction(0x15E), (KeyAction{4, 0x81, 0x00}));
    EXPECT_EQ(MacroKeyAction(0), (KeyAction{}));
}

TEST(MacroMemory, EncodesWithAndWithoutNamesAndDecodesBack) {
    // The delays are multiples of ten so that they survive the round trip exactly.
    const std::vector<MacroRecord> macros = {
        Macro(u"ab", {{100, 0x01E, 0}, {20, 0x01E, 1}, {0, 0x171, 0}}, 3),
        Macro(u"xyz", {{10, 0x02A, 0}, {10, 0x030, 0}, {10, 0x030, 1}, {10, 0x02A, 1}, {40950, 0x161, 0}}),
    };
    const std::vector<uint8_t> named = EncodeMacroMemory(macros, true);
    const std::vector<uint8_t> bare = EncodeMacroMemory(macros, false);
    // Header 16, offsets 4, heads 8 and eight actions 32 make 60 bytes; the five name characters
    // add two bytes each.
    ASSERT_EQ(named.size(), 70u);
    ASSERT_EQ(bare.size(), 60u);
    EXPECT_EQ(named[0] | named[1] << 8, 0x55AA);
    EXPECT_EQ(named[2] | named[3] << 8, 70);
    EXPECT_EQ(named[4] | named[5] << 8, 2);
    EXPECT_EQ(named[6], 1);
    EXPECT_EQ(bare[6], 0);
    EXPECT_EQ(named[16] | named[17] << 8, 20);  // the first record follows the offset table

    auto decoded = DecodeMacroMemory(named, "Macro");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const MacroRecord& d = (*decoded)[i];
        EXPECT_EQ(MacroRecordName(d), MacroRecordName(macros[i]));
        EXPECT_EQ(d.id, i + 1);
        EXPECT_EQ(d.cycles, macros[i].cycles);
        ASSERT_EQ(d.actionCount, macros[i].actionCount);
        for (size_t a = 0; a < d.actionCount; ++a) {
            EXPECT_EQ(d.actions[a].key, macros[i].actions[a].key);
            EXPECT_EQ(d.actions[a].delay, macros[i].actions[a].delay);
            EXPECT_EQ(d.actions[a].release, macros[i].actions[a].release);
        }
    }
    auto unnamed = DecodeMacroMemory(bare, "Macro");
    ASSERT_TRUE(unnamed);
    // Without stored names the decoder joins the given prefix and the position counted from 1.
    EXPECT_EQ(MacroRecordName((*unnamed)[1]), u"Macro2");
}

// A name is stored without a terminator; one that starts with NUL units is no name at all and
// gets the default one, as a macro without a name does.
TEST(MacroMemory, NameOfNulUnitsGetsTheDefaultName) {
    std::vector<uint8_t> memory = EncodeMacroMemory(std::vector<MacroRecord>{Macro(u"ab", {{100, 0x01E, 0}})}, true);
    const size_t nameAt = 16 + 2 + 4 + 4;
    // Characters take two bytes with the low one first, so clearing the low byte of "a" makes the
    // whole unit NUL.
    memory[nameAt] = 0;  // "\0b"
    auto decoded = DecodeMacroMemory(memory, "Macro");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(MacroRecordName((*decoded)[0]), u"Macro1");
}

TEST(MacroMemory, EmptyTableIsTheHeaderAlone) {
    const std::vector<uint8_t> memory = EncodeMacroMemory({}, true);
    EXPECT_EQ(memory, (std::vector<uint8_t>{0xAA, 0x55, 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // An empty table is a valid result and must differ from a refusal.
    auto decoded = DecodeMacroMemory(memory, "M");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->empty());
}

TEST(MacroMemory, DamagedMemoryIsRefusedWithoutReadingOutside) {
    const std::vector<MacroRecord> macros = {Macro(u"ab", {{100, 0x01E, 0}, {20, 0x01E, 1}})};
    const std::vector<uint8_t> good = EncodeMacroMemory(macros, true);  // 16 + 2 + 4 + 8 + 4 = 34 bytes
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
        size_t keep;
    };
    // Each row breaks one check on the 34 good bytes. Twenty offsets would need 16 + 40 bytes,
    // 0x08 in the high byte makes the action count 2050, and a name of 3 units would end at byte
    // 36. The last two rows rewrite byte 0 with its own value, so only the length is wrong.
    const Case cases[] = {
        {"count above 100", 4, 101, good.size()},
        {"count beyond the offset table", 4, 20, good.size()},
        {"offset beyond the memory", 16, 200, good.size()},
        {"action count beyond the memory", 18, 9, good.size()},
        {"action count above 2000", 19, 0x08, good.size()},
        {"name beyond the memory", 21, 3, good.size()},
        {"memory cut inside a record", 0, 0xAA, good.size() - 1},
        {"shorter than the header", 0, 0xAA, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        bad.resize(c.keep);
        EXPECT_FALSE(DecodeMacroMemory(bad, "M"));
    }
    // The untouched bytes decode, so the refusals above come from the changes alone.
    EXPECT_TRUE(DecodeMacroMemory(good, "M"));
}

}  // namespace
}  // namespace keyvane

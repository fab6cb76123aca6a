/*
 * Runs the device commands against the in-process keyboard that the fixture plugs in and links.
 * Writes are checked by reading back, by looking into the keyboard's memory, or by the packets it
 * recorded. The commands answer 1 for success and 0 or ResultBadProfile for a refusal, while a
 * command sent without waiting gives some positive result.
 */
#include "device/command_set.h"

#include <numeric>

#include "device_test_fixture.h"

namespace keyvane::test {
namespace {

class CommandSet : public DeviceLinkTest {};

TEST_F(CommandSet, WritesAndReadsEveryMemory) {
    DeviceInfoBlock info{};
    ASSERT_EQ(ReadDeviceInfo(info), 1);
    info.activeProfile = 2;
    EXPECT_EQ(WriteDeviceInfo(info), 1);
    // Looks into the keyboard itself: the active profile is byte 10 of its device information.
    EXPECT_EQ(keyboard.memory().deviceInfo[10], 2);

    const std::array<uint8_t, 5> params{1, 2, 3, 4, 5};
    EXPECT_EQ(WriteParameters(params, 42), 1);
    std::array<uint8_t, 56> paramsBack{};
    EXPECT_EQ(ReadParameters(paramsBack, 5, 42), 1);
    // The buffer is larger than the five bytes asked for, so just those are compared.
    EXPECT_TRUE(std::equal(params.begin(), params.end(), paramsBack.begin()));

    KeyActionTable table{};
    // Counting bytes, wrapping after 255, make a chunk stored at the wrong offset show up as a
    // difference.
    std::iota(table.begin(), table.end(), uint8_t{7});
    EXPECT_EQ(WriteKeyActions(table, 1), 1);
    EXPECT_EQ(keyboard.memory().keyActions[1], table);
    KeyActionTable tableBack{};
    EXPECT_EQ(ReadKeyActions(tableBack, 1), 1);
    EXPECT_EQ(tableBack, table);

    KeyActionTable defaults{};
    EXPECT_EQ(ReadDefaultKeyActions(defaults), 1);
    EXPECT_EQ(defaults, keyboard.memory().defaultKeyActions);

    const std::array<uint8_t, 3> colours{0x81, 0x42, 0x24};
    EXPECT_EQ(WriteKeyColours(colours, 17, 1), 1);
    std::array<uint8_t, 56> coloursBack{};
    EXPECT_EQ(ReadKeyColours(coloursBack, 3, 17, 1), 1);
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), coloursBack.begin()));
    // Each profile has 170 colour bytes, so offset 17 in profile 1 is byte 187 of the whole.
    EXPECT_EQ(keyboard.memory().colours[170 + 17], 0x81);

    EXPECT_EQ(OpenSession(), 1);
    EXPECT_EQ(CloseSession(), 1);
}

TEST_F(CommandSet, MacroMemoryGoesInChunksOf56Bytes) {
    std::vector<uint8_t> memory(100);
    std::iota(memory.begin(), memory.end(), uint8_t{1});
    // Starting the link may have sent packets already; they must not count here.
    keyboard.clearReceived();
    EXPECT_EQ(WriteMacroMemory(memory), 1);
    auto sent = keyboard.received();
    ASSERT_EQ(sent.size(), 2u);
    // Byte 4 of a packet is the length and bytes 5 and 6 the offset, low byte first. 100 bytes go
    // as 56 at offset 0 and 44 at offset 56.
    EXPECT_EQ(sent[0][4], 56);
    EXPECT_EQ(sent[0][5] | sent[0][6] << 8, 0);
    EXPECT_EQ(sent[1][4], 44);
    EXPECT_EQ(sent[1][5] | sent[1][6] << 8, 56);

    std::vector<uint8_t> back(100);
    EXPECT_EQ(ReadMacroMemory(back), 1);
    EXPECT_EQ(back, memory);

    keyboard.clearReceived();
    EXPECT_EQ(WriteMacroMemory({}), 1);
    EXPECT_EQ(ReadMacroMemory({}), 1);
    // An empty transfer succeeds without sending a packet.
    EXPECT_EQ(keyboard.receivedCount(), 0u);
}

TEST_F(CommandSet, RefusesWhatThePacketCannotCarry) {
    KeyActionTable table{};
    keyboard.clearReceived();
    EXPECT_EQ(ReadKeyActions(table, 3), ResultBadProfile);
    EXPECT_EQ(WriteKeyActions(table, -1), ResultBadProfile);
    // One byte more than the 56 that a packet carries.
    std::vector<uint8_t> tooLong(57);
    EXPECT_EQ(WriteParameters(tooLong, 0), 0);
    std::array<uint8_t, 56> out{};
    // 0x10000 is one more than the two offset bytes can express.
    EXPECT_EQ(ReadParameters(out, 0, 0x10000), 0);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
}

TEST_F(CommandSet, FirstFailedChunkEndsTheTransfer) {
    KeyActionTable table{};
    table.fill(0x55);
    // The keyboard goes away after the third chunk; the fourth finds no keyboard.
    faults([](vkbd::FaultInjector& f) { f.UnplugAfter(3); });
    keyboard.clearReceived();
    EXPECT_EQ(WriteKeyActions(table, 0), 0);
    // Packets sent to an absent keyboard are not recorded, so these are the three it took before
    // it went away.
    EXPECT_EQ(keyboard.receivedCount(), 3u);
}

TEST_F(CommandSet, BootModeIsSentWithoutWaiting) {
    keyboard.clearReceived();
    EXPECT_GT(EnterBootMode(), 0);
    auto sent = keyboard.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3], 0xEE);
    EXPECT_EQ(sent[0][4], 0xEE);
    EXPECT_EQ(sent[0][1] | sent[0][2], 0);
}

}  // namespace
}  // namespace keyvane::test

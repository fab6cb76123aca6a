/*
 * Checks how a request packet is filled and summed, how a transfer length is cut into chunks, and
 * how an answer's status byte alters a call's result. All of it works on packets built in memory.
 */
#include <gtest/gtest.h>

#include "device/command_set.h"

namespace keyvane {
namespace {

TEST(DevicePacket, RequestCarriesFieldsAndChecksumOfBytes3To63) {
    DevicePacket p = MakeRequest(CmdReadDeviceInfo, 0x30, 0);
    EXPECT_EQ(p.reportId, 0x04);
    EXPECT_EQ(p.checksum[0], 0x33);
    EXPECT_EQ(p.checksum[1], 0x00);

    const uint8_t data[3] = {0xFF, 0xFF, 0xFF};
    p = MakeRequest(CmdWriteParameters, 3, 0x1234, data);
    EXPECT_EQ(p.address[0], 0x34);
    EXPECT_EQ(p.address[1], 0x12);
    // The sum is 6 + 3 + 52 + 18 + 765 = 844, or 0x034C, so it fills both checksum bytes, low byte
    // first.
    EXPECT_EQ(PacketChecksum(p), 0x06 + 3 + 0x34 + 0x12 + 3 * 0xFF);
    EXPECT_EQ(p.checksum[0] | p.checksum[1] << 8, PacketChecksum(p));
}

TEST(DevicePacket, BootModePacketHasNoChecksum) {
    DevicePacket p = MakeBootModePacket();
    EXPECT_EQ(p.reportId, 0x04);
    EXPECT_EQ(p.checksum[0] | p.checksum[1], 0);
    EXPECT_EQ(p.command, 0xEE);
    EXPECT_EQ(p.length, 0xEE);
}

TEST(DevicePacket, ChunksOf56Bytes) {
    EXPECT_EQ(ChunkCount(324), 6u);
    // 324 = 5 * 56 + 44, so chunk 5 starts at 280 and holds the remaining 44.
    EXPECT_EQ(ChunkAt(324, 5).offset, 280u);
    EXPECT_EQ(ChunkAt(324, 5).size, 44);
    EXPECT_EQ(ChunkCount(100), 2u);
    EXPECT_EQ(ChunkAt(100, 1).size, 44);
    EXPECT_EQ(ChunkCount(56), 1u);
    EXPECT_EQ(ChunkAt(56, 0).size, 56);
    EXPECT_EQ(ChunkCount(0), 0u);
}

TEST(DevicePacket, AnswerStatusMapsToResult) {
    DevicePacket answer{};
    EXPECT_EQ(ResultOfAnswer(1, answer), 1);
    answer.status = 0xFF;
    EXPECT_EQ(ResultOfAnswer(1, answer), -102);
    answer.status = 0xFE;
    EXPECT_EQ(ResultOfAnswer(1, answer), -103);
    // The status is still 0xFE, yet a call that already failed keeps its own code.
    EXPECT_EQ(ResultOfAnswer(-2, answer), -2);
}

}  // namespace
}  // namespace keyvane

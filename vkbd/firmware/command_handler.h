#pragma once
// The keyboard's command set, answered as its firmware answers it. Pure functions over a Memory:
// the process serving a socket and the in-process virtual keyboard of the tests share them.
//
// A command report is 64 bytes: report id 0x04, a checksum (sum of bytes 3 to 63, 16-bit
// little-endian) in bytes 1-2, the command in byte 3, a length in byte 4, a 16-bit little-endian
// address in bytes 5-6, status 0 in byte 7 and up to 56 data bytes from byte 8. The answer repeats
// command, length and address, carries its status in byte 7 and, for a read, the data from byte 8.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "firmware/memory.h"

namespace keyvane::vkbd {

inline constexpr std::size_t kReportSize = 64;
using Report = std::array<std::uint8_t, kReportSize>;

inline constexpr std::size_t kPacketReportId = 0;
inline constexpr std::size_t kPacketChecksum = 1;
inline constexpr std::size_t kPacketCommand = 3;
inline constexpr std::size_t kPacketLength = 4;
inline constexpr std::size_t kPacketAddress = 5;
inline constexpr std::size_t kPacketStatus = 7;
inline constexpr std::size_t kPacketData = 8;
inline constexpr std::size_t kPacketDataSize = kReportSize - kPacketData;  // 56

inline constexpr std::uint8_t kReportId = 0x04;
inline constexpr std::uint8_t kStatusOk = 0x00;
inline constexpr std::uint8_t kStatusBadChecksum = 0xFE;
inline constexpr std::uint8_t kStatusRefused = 0xFF;  // unknown command, address or length out of range

enum class Command : std::uint8_t {
    kOpenSession = 0x01,
    kCloseSession = 0x02,
    kReadDeviceInfo = 0x03,
    kWriteDeviceInfo = 0x04,
    kReadParameters = 0x05,
    kWriteParameters = 0x06,
    kReadKeyActions = 0x07,
    kWriteKeyActions = 0x08,
    kReadMacroMemory = 0x09,
    kWriteMacroMemory = 0x0A,
    kReadDefaultKeyActions = 0x0F,
    kReadKeyColours = 0x10,
    kWriteKeyColours = 0x11,
};

// Key action tables sit at profile × 512 in the address space of commands 0x07 and 0x08.
inline constexpr std::size_t kKeyActionProfileStride = 512;

// A report as the keyboard sees it: the first 64 bytes, zero-padded when shorter.
Report PadReport(const std::uint8_t* bytes, std::size_t n);

std::uint16_t PacketChecksum(const Report& packet);
// Writes the checksum of bytes 3 to 63 into bytes 1-2.
void SealPacket(Report& packet);

// The packet that sends the keyboard to its boot loader: command and length bytes 0xEE, no checksum.
bool IsBootModePacket(const Report& packet);

// The answer to request carrying only a status: command, length and address repeated, no data.
Report StatusAnswer(const Report& request, std::uint8_t status);

struct Answer {
    Report report{};
    bool memoryChanged = false;
};

// Carries out one command report and gives the keyboard's answer; nothing for the boot-mode packet,
// which the keyboard does not answer. Reads of up to 56 bytes are served wherever they point: bytes
// outside the memory read as zero. A write must lie wholly inside its memory, or nothing is written
// and the answer is refused (0xFF); so is a key action address beyond profile 2.
std::optional<Answer> HandleCommand(Memory& memory, const std::uint8_t* report, std::size_t n);

// The two-byte status output report (G-key bank and flags) written by the host. Returns whether
// the stored status changed. Missing bytes count as zero, extra bytes are ignored.
bool HandleStatusReport(Memory& memory, const std::uint8_t* report, std::size_t n);

// The consumer-interface report of an event: the code, little-endian.
using ConsumerReport = std::array<std::uint8_t, 2>;
ConsumerReport ConsumerEventReport(std::uint16_t code);

inline constexpr std::uint16_t kEventGBank = 0x02FF;

}  // namespace keyvane::vkbd

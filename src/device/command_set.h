#pragma once
// The keyboard's command set. Every command is one 64-byte DevicePacket, answered with one
// packet of the same layout. Building requests and reading answers are pure functions; the
// operations below them send a packet with Exchange (transport.h), and a transfer longer than
// one packet (key action tables, the macro memory) as one ExchangeSeries of 56-byte pieces.
//
// Results of every operation (the names below): ResultDone (1) success; ResultBusy (-102) the
// answer's status byte is 0xFF; ResultRefused (-103) it is 0xFE; ResultBadProfile (-201) a
// profile index above 2 (nothing sent); otherwise the exchange's result passed on
// (ResultNoKeyboard 0, ResultReportRefused -1, ResultNoAnswer -2). An argument the packet cannot
// carry (a length above 56, a transfer beyond the 16-bit address space) gives 0 without sending.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "device/default_key_actions.h"
#include "device/transport.h"

namespace keyvane {

inline constexpr size_t kPacketDataSize = 56;
inline constexpr uint8_t kReportId = 0x04;

struct DevicePacket {
    uint8_t reportId;     // always 0x04
    uint8_t checksum[2];  // sum of bytes 3..63, 16-bit little-endian
    uint8_t command;      // repeated by the answer
    uint8_t length;       // data bytes written, or wanted by a read
    uint8_t address[2];   // 16-bit little-endian
    uint8_t status;       // 0 in requests; 0xFF and 0xFE mark a failed answer
    uint8_t data[kPacketDataSize];
};
static_assert(sizeof(DevicePacket) == 64);

// The keyboard's device information block.
struct DeviceInfoBlock {
    uint8_t reserved0[10];
    uint8_t activeProfile;  // index of the active on-board profile
    uint8_t macroUnits;     // macro memory size in units of 128 bytes
    uint8_t reserved1[4];
    uint8_t effects[32];  // lighting effect codes, 0 for an empty place
};
static_assert(sizeof(DeviceInfoBlock) == 48);

enum : uint8_t {
    CmdOpenSession = 0x01,
    CmdCloseSession = 0x02,
    CmdReadDeviceInfo = 0x03,
    CmdWriteDeviceInfo = 0x04,
    CmdReadParameters = 0x05,
    CmdWriteParameters = 0x06,
    CmdReadKeyActions = 0x07,
    CmdWriteKeyActions = 0x08,
    CmdReadMacroMemory = 0x09,
    CmdWriteMacroMemory = 0x0A,
    CmdReadDefaultKeyActions = 0x0F,
    CmdReadKeyColours = 0x10,
    CmdWriteKeyColours = 0x11,
    CmdBootMode = 0xEE,
};

enum : int {
    // A command's result is its exchange's where the exchange did not end well.
    ResultDone = kExchangeAnswered,
    ResultNoKeyboard = kExchangeNoKeyboard,
    ResultReportRefused = kExchangeNotSent,
    ResultNoAnswer = kExchangeNoAnswer,
    ResultBusy = -102,
    ResultRefused = -103,
    ResultBadProfile = -201,
};

inline constexpr int kOnBoardProfiles = 3;
inline constexpr uint16_t kKeyActionProfileStride = 512;
inline constexpr uint16_t kKeyColourBlockStride = 170;
inline constexpr int kCloseSessionDelayMs = 10;

// ---- Pure encoding and decoding ----

// Sum of bytes 3..63 as a 16-bit value.
uint16_t PacketChecksum(const DevicePacket& packet);
// A request: report id 0x04, status 0, the fields, data (at most 56 bytes, zero after), the
// checksum last.
DevicePacket MakeRequest(uint8_t command, uint8_t length, uint16_t address, std::span<const uint8_t> data = {});
// The boot-mode packet: 0x04, no checksum, command 0xEE, length 0xEE.
DevicePacket MakeBootModePacket();
// Maps the result of an Exchange and its answer to the command's result.
int ResultOfAnswer(int exchangeResult, const DevicePacket& answer);
uint16_t PacketAddress(const DevicePacket& packet);
// macroCapacity from a device information block: byte 11 x 128.
uint32_t MacroCapacityOf(const DeviceInfoBlock& block);

// One piece of a chunked transfer.
struct Chunk {
    uint32_t offset;
    uint8_t size;
};
// Pieces of at most 56 bytes covering total bytes, in order.
size_t ChunkCount(size_t total);
Chunk ChunkAt(size_t total, size_t index);

// ---- Commands ----

int OpenSession();
// Waits 10 ms before sending. Work handed in as meanwhile runs at the start of the pause, on
// the calling thread: a caller with something to show need not wait twice.
int CloseSession(const std::function<void()>& meanwhile = {});
int ReadDeviceInfo(DeviceInfoBlock& block);
int WriteDeviceInfo(const DeviceInfoBlock& block);
// Reads n parameter bytes at address; copies the answer's 56 data bytes (as many as destination
// holds).
int ReadParameters(std::span<uint8_t> destination, int n, int address);
// Writes source (at most 56 bytes) at address.
int WriteParameters(std::span<const uint8_t> source, int address);
// The key action table of profile 0..2.
int ReadKeyActions(KeyActionTable& destination, int profile);
int WriteKeyActions(const KeyActionTable& source, int profile);
// The macro memory from its start; nothing is sent for an empty span.
int ReadMacroMemory(std::span<uint8_t> destination);
int WriteMacroMemory(std::span<const uint8_t> source);
int ReadDefaultKeyActions(KeyActionTable& destination);
// Reads n bytes of the key colour masks at block x 170 + offset; copies the answer's 56 data
// bytes (as many as destination holds).
int ReadKeyColours(std::span<uint8_t> destination, int n, int offset, int block);
// Writes source (at most 56 bytes) at block x 170 + offset; block is the profile selected in the
// main window.
int WriteKeyColours(std::span<const uint8_t> source, int offset, int block);
// Sends the boot-mode packet, not answered; the library's result (> 0: sent).
int EnterBootMode();

}  // namespace keyvane

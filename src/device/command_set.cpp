/*
 * Builds the keyboard's command packets, hands them to the transport and turns the answers into
 * result codes, with 1 for success. Small transfers travel as one packet through Transact; key
 * tables and macro memory are cut into chunks and exchanged as a series by TransferChunked. Both
 * paths judge an answer with ResultOfAnswer. Reads fill the caller's buffer only after the whole
 * transfer has succeeded.
 */
#include "device/command_set.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "device/transport.h"

namespace keyvane {

namespace {

// Packets carry a 16-bit address, so the last one that can be named is 0xFFFF.
constexpr uint32_t kMaxAddressSpace = 0x10000;

std::span<const uint8_t> BytesOf(const DevicePacket& packet) {
    return {reinterpret_cast<const uint8_t*>(&packet), sizeof packet};
}
std::span<uint8_t> BytesOf(DevicePacket& packet) { return {reinterpret_cast<uint8_t*>(&packet), sizeof packet}; }

// Takes a wide type so that a computed address is checked before it is narrowed to 16 bits.
bool FitsAddress(long long address) { return address >= 0 && address < kMaxAddressSpace; }

// One request and its answer.
int Transact(const DevicePacket& request, DevicePacket& answer) {
    // Cleared first, so that nothing from an earlier exchange can be taken for this answer.
    answer = DevicePacket{};
    size_t length = 0;
    int result = Exchange(BytesOf(request), BytesOf(answer), length);
    return ResultOfAnswer(result, answer);
}

int Simple(uint8_t command, uint8_t length, uint16_t address, std::span<const uint8_t> data = {}) {
    DevicePacket answer;
    return Transact(MakeRequest(command, length, address, data), answer);
}

// A single-packet read that hands over the answer's 56 data bytes.
int ReadData(uint8_t command, int n, long long address, std::span<uint8_t> destination) {
    // A bad count or address gives 0 and nothing is sent.
    if (n < 0 || n > static_cast<int>(kPacketDataSize) || !FitsAddress(address)) return 0;
    DevicePacket answer;
    int result = Transact(MakeRequest(command, static_cast<uint8_t>(n), static_cast<uint16_t>(address)), answer);
    // The destination's size sets how much is copied, not n: with n = 8 and a 20-byte destination,
    // 20 bytes are written.
    if (result == 1)
        std::copy_n(answer.data, std::min(destination.size(), kPacketDataSize), destination.begin());
    return result;
}

int WriteData(uint8_t command, std::span<const uint8_t> source, long long address) {
    if (source.size() > kPacketDataSize || !FitsAddress(address)) return 0;
    return Simple(command, static_cast<uint8_t>(source.size()), static_cast<uint16_t>(address), source);
}

// Chunked transfers: one packet per 56 bytes, exchanged as one series; the first failed chunk
// ends the transfer. Answers land in answers, one per chunk.
int TransferChunked(uint8_t command, uint32_t base, size_t total, std::span<const uint8_t> source,
                    std::vector<Report>& answers) {
    // A transfer may end exactly at 0x10000, but not beyond it.
    if (base + total > kMaxAddressSpace) return 0;
    const size_t n = ChunkCount(total);
    std::vector<Report> requests(n);
    answers.assign(n, Report{});
    for (size_t i = 0; i < n; ++i) {
        const Chunk chunk = ChunkAt(total, i);
        // A read has no source; its empty span is passed on as it is, because subspan() with an
        // offset would be out of range.
        const std::span<const uint8_t> data = source.empty() ? source : source.subspan(chunk.offset, chunk.size);
        requests[i] = PadReport(BytesOf(MakeRequest(command, chunk.size, static_cast<uint16_t>(base + chunk.offset), data)));
    }
    size_t completed = 0;
    const int result = ExchangeSeries(requests, answers, completed);
    // On failure, completed is also the index of the chunk that ended the series, so its answer
    // holds the status to report. For a write, the chunks before it have already been exchanged.
    if (completed == n) return 1;
    DevicePacket answer;
    std::memcpy(&answer, answers[completed].data(), sizeof answer);
    return ResultOfAnswer(result, answer);
}

int ReadChunked(uint8_t command, uint32_t base, std::span<uint8_t> destination) {
    std::vector<Report> answers;
    const int result = TransferChunked(command, base, destination.size(), {}, answers);
    if (result != 1) return result;
    for (size_t i = 0; i < answers.size(); ++i) {
        const Chunk chunk = ChunkAt(destination.size(), i);
        // Skips the packet header in the raw report; the last chunk copies only its own size, so
        // the destination is not overrun.
        std::copy_n(answers[i].begin() + offsetof(DevicePacket, data), chunk.size, destination.begin() + chunk.offset);
    }
    return 1;
}

int WriteChunked(uint8_t command, uint32_t base, std::span<const uint8_t> source) {
    std::vector<Report> answers;
    return TransferChunked(command, base, source.size(), source, answers);
}

}  // namespace

uint16_t PacketChecksum(const DevicePacket& packet) {
    auto bytes = BytesOf(packet);
    uint32_t sum = 0;
    // The first three bytes stay out of the sum, and the result keeps its low 16 bits.
    for (size_t i = 3; i < bytes.size(); ++i) sum += bytes[i];
    return static_cast<uint16_t>(sum);
}

DevicePacket MakeRequest(uint8_t command, uint8_t length, uint16_t address, std::span<const uint8_t> data) {
    DevicePacket packet{};
    packet.reportId = kReportId;
    packet.command = command;
    packet.length = length;
    packet.address[0] = static_cast<uint8_t>(address);
    // The low byte goes first: 0x1234 is stored as 0x34, 0x12. PacketAddress reverses this.
    packet.address[1] = static_cast<uint8_t>(address >> 8);
    // Data beyond 56 bytes is cut off, and shorter data leaves zeros behind it. The length field
    // is set from the argument alone, since a read names a length but carries no data.
    std::copy_n(data.begin(), std::min(data.size(), kPacketDataSize), packet.data);
    // Computed after the other fields are filled in, because any later change to a summed byte
    // would make it stale.
    const uint16_t sum = PacketChecksum(packet);
    packet.checksum[0] = static_cast<uint8_t>(sum);
    packet.checksum[1] = static_cast<uint8_t>(sum >> 8);
    return packet;
}

// Unlike the requests from MakeRequest, this packet repeats the command in its length field and
// leaves the checksum at zero.
DevicePacket MakeBootModePacket() {
    DevicePacket packet{};
    packet.reportId = kReportId;
    packet.command = CmdBootMode;
    packet.length = CmdBootMode;
    return packet;
}

int ResultOfAnswer(int exchangeResult, const DevicePacket& answer) {
    // A transport failure comes first: without a completed exchange the status byte means nothing.
    if (exchangeResult != 1) return exchangeResult;
    if (answer.status == 0xFF) return ResultBusy;
    if (answer.status == 0xFE) return ResultRefused;
    return 1;
}

uint16_t PacketAddress(const DevicePacket& packet) {
    return static_cast<uint16_t>(packet.address[0] | (packet.address[1] << 8));
}

// One unit is 128 bytes, so 64 units give 8192.
uint32_t MacroCapacityOf(const DeviceInfoBlock& block) { return uint32_t{block.macroUnits} * 128u; }

// Rounds up: 56 bytes need one chunk, 57 need two, and 0 need none.
size_t ChunkCount(size_t total) { return (total + kPacketDataSize - 1) / kPacketDataSize; }

Chunk ChunkAt(size_t total, size_t index) {
    const size_t offset = index * kPacketDataSize;
    // For a total of 130 the chunks are 56, 56 and 18 bytes at offsets 0, 56 and 112. The index
    // must be below ChunkCount(total); further on, the unsigned subtraction would wrap.
    const size_t size = offset + kPacketDataSize < total ? kPacketDataSize : total - offset;
    return {static_cast<uint32_t>(offset), static_cast<uint8_t>(size)};
}

int OpenSession() { return Simple(CmdOpenSession, 0, 0); }

int CloseSession(const std::function<void()>& meanwhile) {
    // The keyboard needs a moment after the last write before the session ends. The last stretch
    // of it is spent awake: a thread woken from a sleep of milliseconds comes back a few hundred
    // microseconds late on a busy machine, and every upload waits out this pause.
    using Clock = std::chrono::steady_clock;
    constexpr auto kAwakeStretch = std::chrono::microseconds(300);
    // The end is fixed before meanwhile runs, so the caller's work uses up part of the pause. If
    // it takes longer than the pause, neither wait below holds anything up.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kCloseSessionDelayMs);
    if (meanwhile) meanwhile();
    std::this_thread::sleep_until(end - kAwakeStretch);
    while (Clock::now() < end) std::this_thread::yield();
    return Simple(CmdCloseSession, 0, 0);
}

int ReadDeviceInfo(DeviceInfoBlock& block) {
    DevicePacket answer;
    int result = Transact(MakeRequest(CmdReadDeviceInfo, sizeof(DeviceInfoBlock), 0), answer);
    // The block is copied as raw bytes, so its layout must match the keyboard's. On failure the
    // caller's block stays as it was.
    if (result == 1) std::memcpy(&block, answer.data, sizeof block);
    return result;
}

int WriteDeviceInfo(const DeviceInfoBlock& block) {
    return Simple(CmdWriteDeviceInfo, sizeof(DeviceInfoBlock), 0,
                  {reinterpret_cast<const uint8_t*>(&block), sizeof block});
}

int ReadParameters(std::span<uint8_t> destination, int n, int address) {
    return ReadData(CmdReadParameters, n, address, destination);
}

int WriteParameters(std::span<const uint8_t> source, int address) {
    return WriteData(CmdWriteParameters, source, address);
}

int ReadKeyActions(KeyActionTable& destination, int profile) {
    if (profile < 0 || profile > 2) return ResultBadProfile;
    // The tables lie one stride apart in a single address space, so profile 2 starts at twice the
    // stride. The profile is checked first, as a wrong one would address another area.
    return ReadChunked(CmdReadKeyActions, static_cast<uint32_t>(profile) * kKeyActionProfileStride, destination);
}

int WriteKeyActions(const KeyActionTable& source, int profile) {
    if (profile < 0 || profile > 2) return ResultBadProfile;
    return WriteChunked(CmdWriteKeyActions, static_cast<uint32_t>(profile) * kKeyActionProfileStride, source);
}

int ReadMacroMemory(std::span<uint8_t> destination) { return ReadChunked(CmdReadMacroMemory, 0, destination); }

int WriteMacroMemory(std::span<const uint8_t> source) { return WriteChunked(CmdWriteMacroMemory, 0, source); }

int ReadDefaultKeyActions(KeyActionTable& destination) {
    return ReadChunked(CmdReadDefaultKeyActions, 0, destination);
}

int ReadKeyColours(std::span<uint8_t> destination, int n, int offset, int block) {
    // Widened before the multiplication, so a block number that is too large is refused by the
    // address check instead of wrapping to a valid address.
    return ReadData(CmdReadKeyColours, n, static_cast<long long>(block) * kKeyColourBlockStride + offset,
                    destination);
}

int WriteKeyColours(std::span<const uint8_t> source, int offset, int block) {
    return WriteData(CmdWriteKeyColours, source, static_cast<long long>(block) * kKeyColourBlockStride + offset);
}

int EnterBootMode() {
    const DevicePacket packet = MakeBootModePacket();
    // The result is that of sending alone; no answer is examined.
    return SendReport(BytesOf(packet));
}

}  // namespace keyvane

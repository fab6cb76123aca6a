/*
 * Answers one raw report at a time against a Memory, keeping no state of its own. HandleCommand
 * pads the report, then tests for boot mode, checksum, report id and command in that order, and
 * the first test that applies decides the outcome. TargetOf then maps command and address to a
 * span of the Memory, which one shared path reads or writes. Answers start from StatusAnswer and
 * are sealed again when data is added.
 */
#include "firmware/command_handler.h"

#include <algorithm>
#include <span>

namespace keyvane::vkbd {

namespace {

static_assert(kPacketData + kPacketDataSize == kReportSize);

// The memory a data command addresses, and where in it.
struct Target {
    std::span<std::uint8_t> bytes;
    std::size_t offset = 0;
    bool isWrite = false;
};

// The offset is not compared with the span's size here; HandleCommand does that. The span points
// into memory, so one over the macro memory must not be used after a resize.
std::optional<Target> TargetOf(Memory& memory, std::uint8_t command, std::size_t address) {
    switch (static_cast<Command>(command)) {
        case Command::kReadDeviceInfo:
        case Command::kWriteDeviceInfo:
            return Target{memory.deviceInfo, address, command == std::uint8_t(Command::kWriteDeviceInfo)};
        case Command::kReadParameters:
        case Command::kWriteParameters:
            return Target{memory.parameters, address, command == std::uint8_t(Command::kWriteParameters)};
        case Command::kReadKeyActions:
        case Command::kWriteKeyActions: {
            // Address 1030 is offset 6 of profile 2; from address 1536 on the profile would be 3,
            // past the last table.
            std::size_t profile = address / kKeyActionProfileStride;
            if (profile >= memory.keyActions.size()) return std::nullopt;
            return Target{memory.keyActions[profile], address % kKeyActionProfileStride,
                          command == std::uint8_t(Command::kWriteKeyActions)};
        }
        case Command::kReadMacroMemory:
        case Command::kWriteMacroMemory:
            return Target{memory.macroMemory, address, command == std::uint8_t(Command::kWriteMacroMemory)};
        case Command::kReadDefaultKeyActions:
            return Target{memory.defaultKeyActions, address, false};
        case Command::kReadKeyColours:
        case Command::kWriteKeyColours:
            return Target{memory.colours, address, command == std::uint8_t(Command::kWriteKeyColours)};
        case Command::kOpenSession:
        case Command::kCloseSession:
            break;
    }
    return std::nullopt;
}

// Command has a fixed underlying type, so any byte may be cast to it; values without a case fall
// out of the switch to false.
bool IsKnownCommand(std::uint8_t command) {
    switch (static_cast<Command>(command)) {
        case Command::kOpenSession:
        case Command::kCloseSession:
        case Command::kReadDeviceInfo:
        case Command::kWriteDeviceInfo:
        case Command::kReadParameters:
        case Command::kWriteParameters:
        case Command::kReadKeyActions:
        case Command::kWriteKeyActions:
        case Command::kReadMacroMemory:
        case Command::kWriteMacroMemory:
        case Command::kReadDefaultKeyActions:
        case Command::kReadKeyColours:
        case Command::kWriteKeyColours:
            return true;
    }
    return false;
}

}  // namespace

Report PadReport(const std::uint8_t* bytes, std::size_t n) {
    Report report{};
    if (bytes) std::copy_n(bytes, std::min(n, kReportSize), report.begin());
    return report;
}

// Starts at the command byte, so the report id and the checksum field stay out of the sum. 61
// bytes of at most 255 add up to 15555, which fits in 16 bits.
std::uint16_t PacketChecksum(const Report& packet) {
    std::uint16_t sum = 0;
    for (std::size_t i = kPacketCommand; i < kReportSize; ++i)
        sum = static_cast<std::uint16_t>(sum + packet[i]);
    return sum;
}

void SealPacket(Report& packet) {
    std::uint16_t sum = PacketChecksum(packet);
    packet[kPacketChecksum] = static_cast<std::uint8_t>(sum);
    packet[kPacketChecksum + 1] = static_cast<std::uint8_t>(sum >> 8);
}

bool IsBootModePacket(const Report& packet) {
    return packet[kPacketCommand] == 0xEE && packet[kPacketLength] == 0xEE;
}

Report StatusAnswer(const Report& request, std::uint8_t status) {
    Report answer{};
    answer[kPacketReportId] = kReportId;
    std::copy(request.begin() + kPacketCommand, request.begin() + kPacketStatus,
              answer.begin() + kPacketCommand);
    // Must be set before sealing, because byte 7 is part of the sum.
    answer[kPacketStatus] = status;
    SealPacket(answer);
    return answer;
}

std::optional<Answer> HandleCommand(Memory& memory, const std::uint8_t* report, std::size_t n) {
    const Report request = PadReport(report, n);
    if (IsBootModePacket(request)) return std::nullopt;

    const std::uint16_t carried =
        static_cast<std::uint16_t>(request[kPacketChecksum] | (request[kPacketChecksum + 1] << 8));
    // Tested before the command, so a damaged report gets 0xFE even when its command byte is
    // unknown. The report id needs its own test below, as the checksum does not cover it.
    if (carried != PacketChecksum(request)) return Answer{StatusAnswer(request, kStatusBadChecksum)};

    const std::uint8_t command = request[kPacketCommand];
    if (request[kPacketReportId] != kReportId || !IsKnownCommand(command)) {
        return Answer{StatusAnswer(request, kStatusRefused)};
    }

    const std::size_t length = request[kPacketLength];
    const std::size_t address = request[kPacketAddress] | (request[kPacketAddress + 1] << 8);
    // Session commands touch no memory, so they succeed whatever length and address they carry.
    if (command == std::uint8_t(Command::kOpenSession) || command == std::uint8_t(Command::kCloseSession)) {
        return Answer{StatusAnswer(request, kStatusOk)};
    }

    std::optional<Target> target = TargetOf(memory, command, address);
    // The length limit keeps both copies below inside the 56 data bytes of a report.
    if (!target || length > kPacketDataSize) return Answer{StatusAnswer(request, kStatusRefused)};

    Answer answer{StatusAnswer(request, kStatusOk)};
    const std::size_t size = target->bytes.size();
    if (target->isWrite) {
        // Testing the offset first keeps the subtraction from wrapping below zero. At offset 250
        // of the 256-byte parameters, 6 bytes fit and 7 are refused.
        if (target->offset > size || length > size - target->offset) {
            return Answer{StatusAnswer(request, kStatusRefused)};
        }
        auto source = request.begin() + kPacketData;
        auto destination = target->bytes.begin() + static_cast<std::ptrdiff_t>(target->offset);
        // Compared before the copy; afterwards the two ranges would be equal in any case.
        answer.memoryChanged = !std::equal(source, source + static_cast<std::ptrdiff_t>(length), destination);
        std::copy_n(source, length, destination);
        // The write may have changed byte 11, and the macro memory's length has to follow it. With
        // the count unchanged, the resize does nothing.
        if (command == std::uint8_t(Command::kWriteDeviceInfo)) ResizeMacroMemory(memory);
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            std::size_t at = target->offset + i;
            answer.report[kPacketData + i] = at < size ? target->bytes[at] : 0;
        }
        // StatusAnswer sealed the packet while its data was still zero, so the sum has to be taken
        // again.
        SealPacket(answer.report);
    }
    return answer;
}

bool HandleStatusReport(Memory& memory, const std::uint8_t* report, std::size_t n) {
    std::array<std::uint8_t, kStatusSize> status{};
    if (report) std::copy_n(report, std::min(n, kStatusSize), status.begin());
    bool changed = status != memory.status;
    memory.status = status;
    return changed;
}

ConsumerReport ConsumerEventReport(std::uint16_t code) {
    return {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
}

}  // namespace keyvane::vkbd

#include "firmware/virtual_keyboard.h"

#include <algorithm>

namespace keyvane::vkbd {

namespace {

bool IsDataWrite(std::uint8_t command) {
    switch (static_cast<enum Command>(command)) {
        case Command::kWriteDeviceInfo:
        case Command::kWriteParameters:
        case Command::kWriteKeyActions:
        case Command::kWriteMacroMemory:
        case Command::kWriteKeyColours:
            return true;
        default:
            return false;
    }
}

// A write of data that stores its first byte inverted and is answered as if it had not: the
// request is changed and sealed again before the keyboard carries it out. A request whose
// checksum was wrong already stays as it is, to be refused.
void CorruptWrite(Report& request) {
    const std::uint16_t carried =
        static_cast<std::uint16_t>(request[kPacketChecksum] | (request[kPacketChecksum + 1] << 8));
    if (carried != PacketChecksum(request)) return;
    request[kPacketData] ^= 0xFF;
    SealPacket(request);
}

}  // namespace

CommandOutcome VirtualKeyboard::Command(const std::uint8_t* report, std::size_t n) {
    CommandOutcome outcome;
    Report request = PadReport(report, n);
    if (IsBootModePacket(request)) {
        outcome.bootMode = true;
        return outcome;
    }

    const AnswerFaults faults = faults_.TakeAnswerFaults();
    Report answer;
    if (faults.busyMarker) {
        answer = StatusAnswer(request, *faults.busyMarker);
    } else {
        if (IsDataWrite(request[kPacketCommand]) && request[kPacketLength] > 0 && faults_.TakeCorruptWrite())
            CorruptWrite(request);
        std::optional<Answer> handled = HandleCommand(memory_, request.data(), request.size());
        answer = handled ? handled->report : StatusAnswer(request, kStatusRefused);
        outcome.memoryChanged = handled && handled->memoryChanged;
    }
    if (faults.wrongCommand) {
        answer[kPacketCommand] ^= 0x80;
        SealPacket(answer);
    }
    if (faults.commandOnly) {
        std::fill(answer.begin() + kPacketLength, answer.begin() + kPacketStatus, std::uint8_t{0});
        SealPacket(answer);
    }
    if (!faults.lose) outcome.answer = answer;
    outcome.duplicate = faults.duplicate && !faults.lose;
    outcome.delay = faults_.latency();
    outcome.unplug = faults_.CountReport();
    return outcome;
}

StatusOutcome VirtualKeyboard::Status(const std::uint8_t* report, std::size_t n) {
    StatusOutcome outcome;
    outcome.memoryChanged = HandleStatusReport(memory_, report, n);
    outcome.unplug = faults_.CountReport();
    return outcome;
}

}  // namespace keyvane::vkbd

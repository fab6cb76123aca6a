#include "firmware/virtual_keyboard.h"

namespace keyvane::vkbd {

CommandOutcome VirtualKeyboard::Command(const std::uint8_t* report, std::size_t n) {
    CommandOutcome outcome;
    const Report request = PadReport(report, n);
    if (IsBootModePacket(request)) {
        outcome.bootMode = true;
        return outcome;
    }

    const AnswerFaults faults = faults_.TakeAnswerFaults();
    Report answer;
    if (faults.busyMarker) {
        answer = StatusAnswer(request, *faults.busyMarker);
    } else {
        std::optional<Answer> handled = HandleCommand(memory_, request.data(), request.size());
        answer = handled ? handled->report : StatusAnswer(request, kStatusRefused);
        outcome.memoryChanged = handled && handled->memoryChanged;
    }
    if (faults.wrongCommand) {
        answer[kPacketCommand] ^= 0x80;
        SealPacket(answer);
    }
    if (!faults.lose) outcome.answer = answer;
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

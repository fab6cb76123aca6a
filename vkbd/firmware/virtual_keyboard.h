#pragma once
// One virtual keyboard: its memory, its firmware's answers and the faults injected into them. The
// keyvane-vkbd process serves one over a socket; tests drive one in process.
#include <chrono>
#include <optional>
#include <utility>

#include "firmware/command_handler.h"
#include "firmware/fault_injector.h"
#include "firmware/memory.h"

namespace keyvane::vkbd {

struct CommandOutcome {
    std::optional<Report> answer;  // nothing when the answer is lost or for the boot-mode packet
    bool duplicate = false;        // the answer goes out twice
    std::chrono::milliseconds delay{0};
    bool memoryChanged = false;
    bool bootMode = false;  // the keyboard went to its boot loader: it is unplugged now
    bool unplug = false;    // the unplug-after fault fell due with this report
};

struct StatusOutcome {
    bool memoryChanged = false;
    bool unplug = false;
};

class VirtualKeyboard {
  public:
    explicit VirtualKeyboard(Memory memory = FactoryMemory()) : memory_(std::move(memory)) {}

    // A command report on the command interface.
    CommandOutcome Command(const std::uint8_t* report, std::size_t n);
    // The status output report.
    StatusOutcome Status(const std::uint8_t* report, std::size_t n);

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    FaultInjector& faults() { return faults_; }

  private:
    Memory memory_;
    FaultInjector faults_;
};

}  // namespace keyvane::vkbd

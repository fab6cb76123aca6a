#pragma once
// Faults a test can inject into the virtual keyboard's answers: lost answers, answers with a wrong
// command byte, answers sent twice, answers that repeat only the command byte, busy markers,
// latency, writes that store a wrong byte, and an unplug after a number of reports.
#include <chrono>
#include <cstdint>
#include <optional>

namespace keyvane::vkbd {

// What happens to the answer of one command.
struct AnswerFaults {
    bool lose = false;                       // the command is carried out, its answer never sent
    bool wrongCommand = false;               // the command is carried out, its answer names another command
    std::optional<std::uint8_t> busyMarker;  // the command is not carried out; the answer carries the marker
    bool duplicate = false;                  // the answer is sent twice, one copy right after the other
    bool commandOnly = false;                // length and address (bytes 4-6) of the answer are zero
};

class FaultInjector {
  public:
    // Each count applies to the next n answers; counts run side by side.
    void LoseAnswers(unsigned n) { lose_ = n; }
    void WrongCommand(unsigned n) { wrongCommand_ = n; }
    void DuplicateAnswers(unsigned n) { duplicate_ = n; }
    void CommandOnly(unsigned n) { commandOnly_ = n; }
    void Busy(std::uint8_t marker, unsigned n) {
        busyMarker_ = marker;
        busy_ = n;
    }
    void SetLatency(std::chrono::milliseconds latency) { latency_ = latency; }
    // The next n writes of data are answered as usual but store their first byte inverted.
    void CorruptWrites(unsigned n) { corruptWrites_ = n; }
    // Unplugs once n more reports have reached the keyboard (the n-th is still handled).
    void UnplugAfter(unsigned n) { unplugAfter_ = n; }
    void Clear() { *this = FaultInjector{}; }

    std::chrono::milliseconds latency() const { return latency_; }
    std::optional<unsigned> unplugAfter() const { return unplugAfter_; }

    // The faults of the next answer; uses them up.
    AnswerFaults TakeAnswerFaults();
    // Whether the write of data now carried out stores a wrong byte; uses the fault up.
    bool TakeCorruptWrite();
    // Counts one report received by the keyboard; true when the unplug fault falls due with it.
    bool CountReport();

  private:
    unsigned lose_ = 0;
    unsigned wrongCommand_ = 0;
    unsigned duplicate_ = 0;
    unsigned commandOnly_ = 0;
    unsigned busy_ = 0;
    unsigned corruptWrites_ = 0;
    std::uint8_t busyMarker_ = 0xFF;
    std::chrono::milliseconds latency_{0};
    std::optional<unsigned> unplugAfter_;
};

}  // namespace keyvane::vkbd

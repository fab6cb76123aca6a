/*
 * Spends the injected faults: a query takes one from each counter it covers, stopping at zero, so
 * faults armed together fall on the same answer.
 */
#include "firmware/fault_injector.h"

namespace keyvane::vkbd {

namespace {

bool TakeOne(unsigned& count) {
    if (count == 0) return false;
    --count;
    return true;
}

}  // namespace

AnswerFaults FaultInjector::TakeAnswerFaults() {
    AnswerFaults faults;
    faults.lose = TakeOne(lose_);
    faults.wrongCommand = TakeOne(wrongCommand_);
    faults.duplicate = TakeOne(duplicate_);
    faults.commandOnly = TakeOne(commandOnly_);
    if (TakeOne(busy_)) faults.busyMarker = busyMarker_;
    return faults;
}

bool FaultInjector::TakeCorruptWrite() { return TakeOne(corruptWrites_); }

// With 2 set, the first report leaves 1 and the second returns true; the reset then disarms it.
bool FaultInjector::CountReport() {
    if (!unplugAfter_) return false;
    if (*unplugAfter_ > 1) {
        --*unplugAfter_;
        return false;
    }
    unplugAfter_.reset();
    return true;
}

}  // namespace keyvane::vkbd

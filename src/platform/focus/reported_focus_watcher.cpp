/*
 * Keeps the newest report in pending_ and signals an eventfd; dispatch() resets it and passes the
 * report to onFocus unless it repeats the last one passed.
 */
#include "platform/focus/reported_focus_watcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace keyvane {

ReportedFocusWatcher::ReportedFocusWatcher(FocusWatchKind who)
    : who_(who), fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ReportedFocusWatcher::~ReportedFocusWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

void ReportedFocusWatcher::report(const FocusedWindow& w) {
    pending_ = w;
    hasPending_ = true;
    const uint64_t one = 1;
    if (fd_ >= 0 && ::write(fd_, &one, sizeof one) != sizeof one) {
        // The counter is full only after 2^64 - 2 reports nobody took: the report stays pending.
    }
}

bool ReportedFocusWatcher::dispatch() {
    uint64_t count = 0;
    // One read zeroes the counter however many reports came; unread, the descriptor would stay
    // readable.
    if (fd_ >= 0 && ::read(fd_, &count, sizeof count) != sizeof count) count = 0;
    if (!hasPending_) return true;
    hasPending_ = false;
    // Without reported_, a first report of empty fields would equal the default last_ and be
    // dropped.
    if (reported_ && pending_ == last_) return true;
    reported_ = true;
    last_ = pending_;
    if (onFocus) onFocus(last_);
    return true;
}

}  // namespace keyvane

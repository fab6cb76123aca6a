#include "app/clock_watch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>

namespace keyvane {

ClockWatch::ClockWatch(QObject* parent, std::function<void()> onClockSet)
    : QObject(parent), onClockSet_(std::move(onClockSet)) {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return;
    if (!arm()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { onReadable(); });
}

ClockWatch::~ClockWatch() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

bool ClockWatch::arm() {
    // An absolute expiry far in the future: the timer never fires for its time, only for a
    // change of the clock.
    itimerspec spec{};
    spec.it_value.tv_sec = INT32_MAX;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void ClockWatch::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    const bool clockSet = n < 0 && errno == ECANCELED;
    // A cancelled timer stays cancelled until it is armed again.
    arm();
    if (clockSet && onClockSet_) onClockSet_();
}

}  // namespace keyvane

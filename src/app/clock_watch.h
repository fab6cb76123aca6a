#pragma once
// Tells when the system clock is set (by the user, NTP stepping it, a resume that corrects it):
// a timerfd armed far in the future with TFD_TIMER_CANCEL_ON_SET wakes with ECANCELED whenever
// the realtime clock jumps, and is armed again at once.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace keyvane {

class ClockWatch : public QObject {
public:
    ClockWatch(QObject* parent, std::function<void()> onClockSet);
    ~ClockWatch() override;

    // False where the system offers no such timer; the program then simply does not notice.
    bool watching() const { return fd_ >= 0; }

private:
    bool arm();
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onClockSet_;
};

}  // namespace keyvane

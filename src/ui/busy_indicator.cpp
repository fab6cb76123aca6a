/*
 * Waits on a worker thread and draws on the UI thread, so the strip can appear while the UI thread
 * is busy with Apply. begin starts run, which sleeps on changed_ and queues showOnUi and hideOnUi
 * to the UI thread. ended_ and closing_ are shared by both threads under mutex_; the frame and the
 * pictures stay with the UI thread.
 */
#include "ui/busy_indicator.h"

#include <QMetaObject>
#include <chrono>
#include <system_error>

#include "model/skin_layout.h"

namespace keyvane {

namespace {
constexpr auto kPause = std::chrono::milliseconds(100);
}  // namespace

BusyIndicator::BusyIndicator(QWidget* parent, const std::filesystem::path& skinFolder,
                             std::function<void()> startTimer, std::function<void()> stopTimer)
    : QLabel(parent), startTimer_(std::move(startTimer)), stopTimer_(std::move(stopTimer)) {
    for (int n = 0; n < kBusyBitmapCount; ++n)
        pictures_[n].load(QString::fromStdString((skinFolder / BusyBitmapName(n + 1)).string()));
    setScaledContents(true);
    setPixmap(pictures_[0]);
    hide();
}

BusyIndicator::~BusyIndicator() {
    {
        // closing_ is set before joinWorker notifies, so the worker leaves its pause early and
        // queues nothing more.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    joinWorker();
}

void BusyIndicator::joinWorker() {
    if (!worker_.joinable()) return;
    end();
    worker_.join();
}

void BusyIndicator::begin() {
    // A worker of an earlier Apply is at most 100 ms from its end.
    joinWorker();
    // ended_ is reset only after the join; reset earlier, the old worker could wait for it
    // forever.
    std::lock_guard lock(mutex_);
    ended_ = false;
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Without a worker Apply still runs, without the indicator.
    }
}

void BusyIndicator::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

void BusyIndicator::run() {
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, kPause, [this] { return closing_; })) return;
    QMetaObject::invokeMethod(this, [this] { showOnUi(); }, Qt::QueuedConnection);
    // If end came during the first pause, ended_ is already true and this wait returns at once.
    changed_.wait(lock, [this] { return ended_; });
    if (changed_.wait_for(lock, kPause, [this] { return closing_; })) return;
    QMetaObject::invokeMethod(this, [this] { hideOnUi(); }, Qt::QueuedConnection);
}

void BusyIndicator::showOnUi() {
    frame_ = 0;
    setPixmap(pictures_[0]);
    show();
    raise();
    ++timesShown_;
    startTimer_();
}

void BusyIndicator::hideOnUi() {
    stopTimer_();
    hide();
}

void BusyIndicator::step() {
    // After the last picture the remainder is 0 and the strip starts again.
    frame_ = (frame_ + 1) % kBusyBitmapCount;
    setPixmap(pictures_[frame_]);
}

}  // namespace keyvane

#pragma once
// The busy indicator of Apply (control 1177): a strip of ten pictures that timer 1050 steps
// through. A worker thread of its own decides when it shows: 100 ms after Apply began, and until
// 100 ms after it ended. The worker only asks the UI thread to show, animate and hide; the UI
// thread does the work of Apply meanwhile.
#include <QLabel>
#include <QPixmap>
#include <array>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace keyvane {

class BusyIndicator : public QLabel {
public:
    // startTimer/stopTimer run the main window's timer 1050 on the UI thread.
    BusyIndicator(QWidget* parent, const std::filesystem::path& skinFolder, std::function<void()> startTimer,
                  std::function<void()> stopTimer);
    ~BusyIndicator() override;

    // Apply begins: the worker shows the indicator after 100 ms.
    void begin();
    // Apply ended: the worker hides the indicator 100 ms from now (after showing it, if its
    // 100 ms had not yet passed).
    void end();
    // A tick of timer 1050: the next of the ten pictures.
    void step();

    int frame() const { return frame_; }
    int timesShown() const { return timesShown_; }

private:
    void run();
    void showOnUi();
    void hideOnUi();
    void joinWorker();

    std::array<QPixmap, 10> pictures_;
    std::function<void()> startTimer_;
    std::function<void()> stopTimer_;
    int frame_ = 0;
    int timesShown_ = 0;

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;    // Apply has ended
    bool closing_ = false;  // the indicator is being destroyed: the worker stops at once
};

}  // namespace keyvane

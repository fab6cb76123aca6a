#pragma once
// The real main window, offscreen, its device link bound to libUsbGate.so and a keyvane-vkbd
// process that answers every report after 1 ms: the scene of the screens' benchmarks.
#include <QAbstractButton>
#include <QApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "controls/png_button.h"
#include "device/apply_config.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/upload.h"
#include "device/usbgate_binding.h"
#include "helper_process.h"
#include "model/key_button_map.h"
#include "platform/window_messages.h"

namespace keyvane::bench {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

// Lets the window run for ms (the busy indicator's worker ends, queued calls run).
inline void Settle(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
}

// A keyboard process answering after 1 ms, its memory and trace in a RAM folder where there is
// one, and the main window reading it as at a connection.
class Setup {
public:
    Setup() {
        std::error_code ec;
        const fs::path ram = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder_ = fs::temp_directory_path() / ("keyvane-window-bench-" + std::to_string(getpid()));
        state_ = ram / (folder_.filename().string() + ".json");
        trace_ = ram / (folder_.filename().string() + ".trace");
        fs::create_directories(folder_ / "virtual");
        fs::permissions(folder_ / "virtual", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(folder_ / "data");
        fs::create_directories(folder_ / "config");
        setenv("USBGATE_BACKENDS", "virtual", 1);
        setenv("USBGATE_VIRTUAL_DIR", (folder_ / "virtual").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        const std::string vkbd = (fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd").string();
        const std::string dir = (folder_ / "virtual").string();
        keyboard_ = Spawn({vkbd, "--dir", dir, "--state", state_.string(), "--trace", trace_.string()}, false);
        if (BindUsbGate(KEYVANE_PROGRAM_DIR) != BindResult::Bound) return;
        for (int i = 0; i < 400 && DeviceCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Device().connectedCount = DeviceCount();
        Device().suppressAutoShow = 1;
        SetUploader(&KeyboardUploader());
        StartDeviceLink();
        Spawn({vkbd, "--dir", dir, "ctl", "fault", "latency", "1"}, true);
        dlg_ = std::make_unique<CKeyvaneDlg>();
        SetUi(dlg_->bridge());
        dlg_->bridge()->setBoxAnswerer([](const std::string&, MessageBoxStyle) { return IDYES; });
        dlg_->OnInitHidden();
        dlg_->handleMessage(MSG_PROFILE, CODE_PROFILE, 0);
        dlg_->show();
        Settle(50);
        ready_ = Device().activeProfile.load() >= 0;
    }
    ~Setup() {
        if (dlg_) {
            Settle(250);
            dlg_->ShutdownSequence();
            SetUi(nullptr);
            dlg_.reset();
        }
        StopDeviceLink();
        if (keyboard_ > 0) {
            kill(keyboard_, SIGTERM);
            int status;
            waitpid(keyboard_, &status, 0);
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::remove(state_, ec);
        fs::remove(trace_, ec);
    }
    bool ready() const { return ready_; }
    CKeyvaneDlg& dlg() { return *dlg_; }
    QAbstractButton* button(int id) { return dlg_->button(id); }

    // Reports the keyboard has received so far.
    size_t reportsReceived() const {
        std::ifstream in(trace_);
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("> CTRL", 0) == 0) ++n;
        return n;
    }

private:
    fs::path folder_, state_, trace_;
    pid_t keyboard_ = -1;
    std::unique_ptr<CKeyvaneDlg> dlg_;
    bool ready_ = false;
};

// One keyboard and one window for every benchmark of the run (the library binds once).
inline std::unique_ptr<Setup> shared;
inline Setup& Shared() {
    if (!shared) shared = std::make_unique<Setup>();
    return *shared;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The control id and slot of the main window's button of key A.
inline std::pair<int, int> KeyAButton() {
    for (const KeyButton& key : KeyButtonMap)
        if (key.code == 0x1E) return {key.controlId, SlotFromCode(key.code)};
    return {0, 0};
}

// Runs the program's benchmarks in a QApplication on the platform the caller chose; the shared
// window and keyboard end before the application does.
inline int RunScreenBenchmarks(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    benchmark::Shutdown();
    return 0;
}

}  // namespace keyvane::bench

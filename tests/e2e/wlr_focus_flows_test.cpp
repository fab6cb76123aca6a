// Profiles by the application in front on a wlroots compositor, end to end: a headless sway
// (wayland_session.h) with native Wayland windows of chosen app ids (keyvane-test-window), put in
// front with swaymsg; rules added with keyvane-ctl apps; the keyboard's active profile read from
// the virtual keyboard. The program watches sway's foreign-toplevel list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_session.h"
#include "wayland_session.h"

namespace keyvane::test {
namespace {

using wayland::kProgramDir;
using wayland::ReadFile;

class WlrFocusFlows : public WaylandSession {
protected:
    void SetUp() override {
        WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(std::filesystem::exists(kProgramDir + "/keyvane-test-window"))
            << "keyvane-test-window was not built (libwayland-dev, libwayland-bin, wayland-protocols)";
    }
    void TearDown() override {
        endAll(windows_);
        WaylandSession::TearDown();
    }

    int ctl(std::vector<std::string> words) {
        words.insert(words.begin(), kProgramDir + "/keyvane-ctl");
        return start(std::move(words))->wait().value_or(-1);
    }
    // A native Wayland window of this app id, mapped (sway's tree shows it).
    void openWindow(const std::string& appId) {
        windows_.push_back(start({kProgramDir + "/keyvane-test-window", appId, appId + " window"}));
        ASSERT_TRUE(WaitUntil([&] { return tree().find("\"app_id\": \"" + appId + "\"") != std::string::npos; }))
            << tree() << ReadFile(home() / "sway.log");
    }
    void focus(const std::string& appId) { ASSERT_TRUE(swaymsg("[app_id=\"" + appId + "\"] focus")) << appId; }
    int activeProfile() {
        start({"/bin/sh", "-c", "exec \"$0\" --dir \"$1\" ctl dump > \"$2\"", kProgramDir + "/keyvane-vkbd",
               (home() / "vkbd").string(), (home() / "dump.json").string()})
            ->wait();
        const std::vector<uint8_t> info = DumpBytes(ReadFile(home() / "dump.json"), "deviceInfo");
        return info.size() > 10 ? info[10] : -1;
    }
    int waitForProfile(int profile) {
        int now = -1;
        WaitUntil([&] { return (now = activeProfile()) == profile; }, std::chrono::seconds(20));
        return now;
    }
    void startWithRules() {
        ASSERT_EQ(ctl({"apps", "add", "game.example", "3"}), 0);
        ASSERT_EQ(ctl({"apps", "add", "editor.example", "2"}), 0);
        plugKeyboard();
        startKeyvane();
        ASSERT_TRUE(waitForLog("profile 0")) << log() << ReadFile(home() / "sway.log");
        ASSERT_TRUE(waitForLog("focus watcher wlroots (zwlr_foreign_toplevel_manager_v1 on wayland-1)")) << log();
        openWindow("game.example");
        openWindow("editor.example");
    }

    std::vector<std::unique_ptr<ChildProcess>> windows_;
};

TEST_F(WlrFocusFlows, TheNativeWaylandWindowInFrontPicksTheProfile) {
    startWithRules();
    focus("game.example");
    EXPECT_EQ(waitForProfile(2), 2) << log();
    focus("editor.example");
    EXPECT_EQ(waitForProfile(1), 1) << log();
    focus("game.example");
    EXPECT_EQ(waitForProfile(2), 2) << log();
    // The program's own window (its app id is its file's name) changes nothing.
    const std::string ignored = "application profile ignores its own window\n";
    auto count = [&] {
        int n = 0;
        for (size_t at = log().find(ignored); at != std::string::npos; at = log().find(ignored, at + 1)) ++n;
        return n;
    };
    const int before = count();
    focus("keyvane");
    ASSERT_TRUE(WaitUntil([&] { return count() > before; })) << log() << tree();
    EXPECT_EQ(activeProfile(), 2);

    // The doctor says the same, with why.
    start({"/bin/sh", "-c", "exec \"$0\" doctor > \"$1\"", kProgramDir + "/keyvane-ctl", (home() / "doctor.txt").string()})
        ->wait();
    const std::string doctor = ReadFile(home() / "doctor.txt");
    EXPECT_NE(doctor.find("focus watcher: wlroots (zwlr_foreign_toplevel_manager_v1 on wayland-1)\n  (the compositor "
                          "lists its windows, native Wayland and XWayland alike)"),
              std::string::npos)
        << doctor;
}

TEST_F(WlrFocusFlows, ACompositorThatRestartsLeavesTheProfileAndIsWatchedAgain) {
    // Qt 6.4's programs end with their Wayland compositor (as the XWayland ones end with its X
    // server); the program's window is offscreen here, so that it outlives sway as the watcher
    // must.
    qtPlatform = "offscreen";
    startWithRules();
    focus("editor.example");
    ASSERT_EQ(waitForProfile(1), 1) << log();

    // sway is killed (its windows end with it; its sockets are left behind): the profile stays
    // as it was.
    // (sway runs under runuser, which passes SIGTERM on but cannot pass SIGKILL: sway's own
    // process, named in its IPC socket's name sway-ipc.UID.PID.sock, is killed.)
    const std::string ipc = std::filesystem::path(swaySocket()).filename().string();
    const size_t pidStart = ipc.find('.', ipc.find('.') + 1) + 1;
    const pid_t swayPid = std::stoi(ipc.substr(pidStart, ipc.rfind('.') - pidStart));
    ASSERT_EQ(::kill(swayPid, SIGKILL), 0) << ipc;
    ASSERT_TRUE(sway_->wait(std::chrono::seconds(10)));
    std::filesystem::remove(home() / "run" / ipc);
    ASSERT_TRUE(waitForLog("focus watcher lost wlroots (zwlr_foreign_toplevel_manager_v1 on wayland-1)")) << log();
    for (auto& w : windows_) w->wait(std::chrono::seconds(10));
    windows_.clear();
    EXPECT_EQ(activeProfile(), 1);

    // A new sway on the same display: the watcher finds it by itself and follows its windows.
    sway_ = start({"/usr/bin/sway", "-c", (home() / "sway.config").string()});
    ASSERT_TRUE(waitForLog("focus watcher back: wlroots (zwlr_foreign_toplevel_manager_v1 on wayland-1)"))
        << log() << ReadFile(home() / "sway.log");
    openWindow("game.example");
    focus("game.example");
    EXPECT_EQ(waitForProfile(2), 2) << log();
}

}  // namespace
}  // namespace keyvane::test

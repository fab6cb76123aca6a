#pragma once
// The scenes of the whole-process benchmarks of the tray application: the private folders of
// one keyvane user with the processes started in them (Desk), and a keyvane settled hidden in the
// tray beside a keyvane-vkbd keyboard (TrayScene).
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "log_watch.h"
#include "process_watch.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane::bench {

namespace fs = std::filesystem;

inline const std::string kProgramDir = KEYVANE_PROGRAM_DIR;
// The running instance's lock and socket name (src/app).
inline constexpr const char* kInstanceName = "QM72T30B";

// The private folders of one keyvane user, and the processes started in them.
class Desk {
public:
    Desk() {
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::chmod((root_ / "run").c_str(), 0700);
        fs::create_directories(root_ / "vkbd");
        fs::permissions(root_ / "vkbd", fs::perms::owner_all, fs::perm_options::replace);
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    // keyvane starts the companion daemon, which outlives it (one per runtime folder): the one of
    // this desk ends with it. Its lock file names it.
    ~Desk() {
        const pid_t daemon = std::atoi(ReadFile(root_ / "run" / "keywarden.lock").c_str());
        std::error_code ec;
        const auto exe = fs::read_symlink("/proc/" + std::to_string(daemon) + "/exe", ec);
        if (daemon > 0 && !ec && exe == fs::path(kProgramDir) / "KeyWarden") ::kill(daemon, SIGTERM);
    }

    std::vector<std::string> env() const {
        return {"XDG_RUNTIME_DIR=" + (root_ / "run").string(),
                "XDG_CONFIG_HOME=" + (root_ / "cfg").string(),
                "XDG_DATA_HOME=" + (root_ / "data").string(),
                "KEYVANE_AUTOMATION_LOG=" + logFile().string(),
                "EMPTY_QT_WINDOW_LOG=" + (root_ / "empty.log").string(),
                "USBGATE_BACKENDS=virtual",
                "USBGATE_VIRTUAL_DIR=" + (root_ / "vkbd").string(),
                "LANG=en_US.UTF-8",
                "LC_ALL=",
                "QT_QPA_PLATFORM=offscreen"};
    }
    fs::path logFile() const { return root_ / "automation.log"; }
    fs::path path(const char* name) const { return root_ / name; }
    void clearLogs() const {
        std::error_code ec;
        fs::remove(logFile(), ec);
        fs::remove(root_ / "empty.log", ec);
    }

    std::unique_ptr<test::ChildProcess> run(const std::string& program, std::vector<std::string> args = {}) const {
        args.insert(args.begin(), kProgramDir + "/" + program);
        return std::make_unique<test::ChildProcess>(std::move(args), env());
    }
    // The same with the program's output thrown away (the keyboard's messages would break up the
    // benchmark's table); the shell replaces itself with the program, so the pid is the program's.
    std::unique_ptr<test::ChildProcess> runQuiet(const std::string& program, std::vector<std::string> args = {}) const {
        args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1", kProgramDir + "/" + program});
        return std::make_unique<test::ChildProcess>(std::move(args), env());
    }

    // A virtual keyboard, plugged in once its socket is there.
    std::unique_ptr<test::ChildProcess> plugKeyboard() const {
        auto kb = runQuiet("keyvane-vkbd", {"--dir", (root_ / "vkbd").string(), "--state", (root_ / "kb.json").string()});
        test::WaitUntil([&] { return fs::exists(root_ / "vkbd" / "vkbd0.sock"); });
        return kb;
    }

    // keyvane-vkbd ... ctl COMMAND... on the running keyboard.
    bool keyboardCtl(std::vector<std::string> command) const {
        std::vector<std::string> args{"--dir", (root_ / "vkbd").string(), "ctl"};
        args.insert(args.end(), command.begin(), command.end());
        return runQuiet("keyvane-vkbd", args)->wait() == 0;
    }

private:
    test::TempFolder root_;
};

inline void SleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Ends a keyvane that the benchmark is done with.
inline void Stop(test::ChildProcess& app) {
    app.signal(SIGTERM);
    if (!app.wait(std::chrono::seconds(5))) app.signal(SIGKILL);
}

// A keyboard, and keyvane started as at log-in ("/Start": stays hidden), settled in the tray.
struct TrayScene {
    Desk desk;
    std::unique_ptr<test::ChildProcess> keyboard;
    std::unique_ptr<test::ChildProcess> app;

    bool start(double settleSeconds) {
        keyboard = desk.plugKeyboard();
        LogWatch watch(desk.logFile());
        app = desk.run("keyvane", {"/Start"});
        if (!watch.waitFor("tray 141")) return false;
        SleepSeconds(settleSeconds);
        return !watch.has("shown");
    }
    ~TrayScene() {
        if (app) Stop(*app);
    }
};

}  // namespace keyvane::bench

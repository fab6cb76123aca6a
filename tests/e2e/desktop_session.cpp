// The desktop itself: its X display, the programs ending with the test, the environment they
// run in, and what the test reads back (the automation log, the settings store, the texts).
#include "desktop_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop_tools.h"
#include "platform/ini_file.h"
#include "support/xvfb_display.h"

namespace keyvane::test {

const std::string DesktopSession::kProgramDir = KEYVANE_PROGRAM_DIR;

void DesktopSession::SetUp() {
    const auto xvfb = FindProgram("Xvfb");
    // The skip returns from this method alone, so a derived SetUp must check IsSkipped before it
    // goes on. No process has been started by then, and TearDown copes with the empty pointers.
    if (!xvfb || !FindProgram("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    std::filesystem::create_directories(root / "run");
    ::chmod((root / "run").c_str(), 0700);
    std::filesystem::create_directories(root / "vkbd");
    ::chmod((root / "vkbd").c_str(), 0700);  // the keyboards' folder must be this user's alone

    // Xvfb picks a free display number and writes it to the pipe.
    int fds[2];
    // Both ends close on exec, then the write end is released from that, so Xvfb inherits the
    // write end alone. The test closes its own copy after the start; otherwise a read would not
    // see the end of the pipe if Xvfb died.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::fcntl(fds[1], F_SETFD, 0);
    xserver_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        *xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
    ::close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display = ":" + number;
    displayEnv_ = std::make_unique<ScopedEnv>("DISPLAY", display);
}

// The order matters: keyvane is asked to quit while its display, bus and keyboard are still there,
// and the X server goes after the programs that draw on it.
void DesktopSession::TearDown() {
    if (keyvane_) {
        ChildProcess({kProgramDir + "/keyvane", "/Kill"}, env()).wait();
        keyvane_->wait(std::chrono::seconds(5));
    }
    keyvane_.reset();
    tray_.reset();
    windowManager_.reset();
    compositor_.reset();
    bus_.reset();
    if (keyboard_) {
        keyboard_->signal(SIGTERM);
        keyboard_->wait(std::chrono::seconds(5));
    }
    keyboard_.reset();
    if (xserver_) {
        xserver_->signal(SIGTERM);
        xserver_->wait(std::chrono::seconds(5));
    }
    displayEnv_.reset();
}

std::vector<std::string> DesktopSession::env() const {
    std::vector<std::string> entries = sessionEnv();
    for (const std::string& extra : extraEnv) {
        // The name keeps its "=": "LANG=pl_PL.UTF-8" replaces the entry starting with "LANG=" and
        // no longer name. An extra entry must contain "=", since without one the name is empty and
        // matches all entries.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
        entries.push_back(extra);
    }
    return entries;
}

// Put together anew at each start from the current members. A running program keeps what it was
// given, so realMessageBoxes, extraEnv and the session bus must be set before startKeyvane.
std::vector<std::string> DesktopSession::sessionEnv() const {
    return {"DISPLAY=" + display,
            "XDG_RUNTIME_DIR=" + (root / "run").string(),
            "XDG_CONFIG_HOME=" + (root / "cfg").string(),
            "XDG_DATA_HOME=" + (root / "data").string(),
            "KEYVANE_AUTOMATION_LOG=" + (root / "automation.log").string(),
            "USBGATE_BACKENDS=virtual",
            "USBGATE_VIRTUAL_DIR=" + (root / "vkbd").string(),
            "KEYVANE_AUTOMATION_SHOW_BOXES=" + std::string(realMessageBoxes ? "1" : "0"),
            "LANG=en_US.UTF-8",
            "LC_ALL=",
            // Qt's own dialogs, whatever desktop the tests run on.
            "XDG_CURRENT_DESKTOP=",
            "QT_QPA_PLATFORMTHEME=",
            "QT_QPA_PLATFORM=xcb",
            // No session bus but the test's own, whatever the desktop the tests run on has.
            "DBUS_SESSION_BUS_ADDRESS=" + (busAddress.empty() ? "unix:path=" + (root / "no-bus").string() : busAddress)};
}

std::string DesktopSession::log() const { return ReadBytes(root / "automation.log"); }

bool DesktopSession::waitForLog(const std::string& line, int timeoutMs, int times) const {
    return WaitUntil([&] { return logCount(line) >= times; }, std::chrono::milliseconds(timeoutMs));
}

int DesktopSession::logCount(const std::string& line) const {
    // The newline put in front lets the first line match like the others. "profile 0" is thus not
    // found in "dbus profile 0", and a last line still without its newline does not count yet.
    const std::string text = "\n" + log();
    const std::string whole = "\n" + line + "\n";
    int count = 0;
    // The search goes on one character later, not after the match, because the newline ending one
    // line also begins the next: two equal lines in a row count as 2.
    for (size_t at = text.find(whole); at != std::string::npos; at = text.find(whole, at + 1)) ++count;
    return count;
}

std::string DesktopSession::settings() const { return ReadBytes(root / "cfg" / "Pellmark" / "settings.ini"); }

std::string DesktopSession::languageText(const std::string& key, bool polish) {
    const auto file = std::filesystem::path(kProgramDir) / (polish ? "Lang0415.ini" : "Lang0409.ini");
    return IniReadString(file, "TEXT", key, "#Error");
}

void DesktopSession::startWithKeyboard() {
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
}

}  // namespace keyvane::test

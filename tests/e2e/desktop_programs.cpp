// The desktop's programs besides the keyboard: keyvane, the notification area, the session bus,
// the window manager and the compositing manager.
#include "desktop_session.h"

#include <fcntl.h>
#include <unistd.h>

#include "desktop_tools.h"
#include "support/xvfb_display.h"

namespace keyvane::test {

ChildProcess& DesktopSession::startKeyvane(std::vector<std::string> args) {
    args.insert(args.begin(), kProgramDir + "/keyvane");
    keyvane_ = std::make_unique<ChildProcess>(args, env());
    EXPECT_TRUE(waitForLog("initialised")) << log();
    return *keyvane_;
}

bool DesktopSession::openWindowAgain() {
    ChildProcess({kProgramDir + "/keyvane"}, env()).wait();
    return WaitUntil([&] { return mainWindow().has_value(); });
}

ChildProcess& DesktopSession::startNotificationArea() {
    const auto host = FindProgram("trayer");
    if (!host) ADD_FAILURE() << "no notification-area host (trayer) is installed";
    tray_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{host.value_or("/bin/false"), "--edge", "top", "--align", "right", "--widthtype",
                                 "request"},
        env());
    return *tray_;
}

void DesktopSession::startSessionBus() {
    const auto daemon = FindProgram("dbus-daemon");
    ASSERT_TRUE(daemon) << "dbus-daemon is not installed (scripts/install-deps installs it)";
    // Like Xvfb's display, the bus's address comes through a pipe once it listens.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::fcntl(fds[1], F_SETFD, 0);
    bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        *daemon, "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1])}, env());
    ::close(fds[1]);
    busAddress = ReadDisplayNumber(fds[0]);
    ASSERT_FALSE(busAddress.empty()) << "dbus-daemon did not start";
}

void DesktopSession::startWindowManager() {
    const auto openbox = FindProgram("openbox");
    ASSERT_TRUE(openbox) << "openbox is not installed (scripts/install-deps installs it)";
    // It manages the screen once it owns the screen's selection.
    EXPECT_TRUE(startOwnerOf("WM_S0", windowManager_, {*openbox, "--sm-disable", "--config-file", "/dev/null"}))
        << "openbox did not start";
}

bool DesktopSession::startOwnerOf(const std::string& selection, std::unique_ptr<ChildProcess>& process,
                                  const std::vector<std::string>& argv) {
    // A desktop program that could not reach the display on a busy machine ends at once; it is
    // started again rather than taken as running.
    for (int attempt = 0; attempt < 3; ++attempt) {
        process = std::make_unique<ChildProcess>(argv, env());
        if (WaitUntil([&] { return selectionOwned(selection).value_or(false); }, std::chrono::seconds(10))) return true;
    }
    return false;
}

void DesktopSession::startCompositor() {
    const auto xcompmgr = FindProgram("xcompmgr");
    ASSERT_TRUE(xcompmgr) << "xcompmgr is not installed (scripts/install-deps installs it)";
    EXPECT_TRUE(startOwnerOf("_NET_WM_CM_S0", compositor_, {*xcompmgr})) << "xcompmgr did not start";
}

}  // namespace keyvane::test

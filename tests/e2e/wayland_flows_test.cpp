// The program on a native Wayland session: a headless sway of the test's own (sway runs only as
// a normal user: run as root, the test runs the session as a throwaway system user it makes),
// the real keyvane on Qt's Wayland platform, keyvane-vkbd as the keyboard.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/ini_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgramDir = KEYVANE_PROGRAM_DIR;
constexpr const char* kUser = "keyvane-sway";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class WaylandFlows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("/usr/bin/sway")) << "sway is not installed (scripts/install-deps installs it)";
        ::chmod(root.path().c_str(), 0755);
        if (::geteuid() == 0) {
            if (!::getpwnam(kUser))
                RunToEnd({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser},
                         root / "useradd.out");
            const passwd* user = ::getpwnam(kUser);
            if (!user) GTEST_SKIP() << "sway must run as a normal user, and the user " << kUser << " could not be made";
            uid_ = user->pw_uid;
            gid_ = user->pw_gid;
        }
        // Everything the session writes lives in a folder of its user's.
        for (const char* folder : {"", "/run", "/vkbd", "/cfg", "/data"}) {
            const fs::path p = home().string() + folder;
            fs::create_directories(p);
            ::chmod(p.c_str(), folder == std::string("/run") || folder == std::string("/vkbd") ? 0700 : 0755);
            if (uid_) {
                ASSERT_EQ(::chown(p.c_str(), *uid_, *gid_), 0);
            }
        }
        std::ofstream(home() / "sway.config") << "output HEADLESS-1 resolution 1600x1000\n";
        sway_ = start({"/usr/bin/sway", "-c", (home() / "sway.config").string()});
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(home() / "run" / "wayland-1"); }))
            << "sway did not start:\n" << ReadFile(home() / "sway.log");
    }
    void TearDown() override {
        if (keyvane_) {
            start({kProgramDir + "/keyvane", "/Kill"})->wait();
            keyvane_->wait(std::chrono::seconds(5));
        }
        for (auto* p : {&keyboard_, &sway_}) {
            if (*p) {
                (*p)->signal(SIGTERM);
                (*p)->wait(std::chrono::seconds(5));
            }
        }
    }

    fs::path home() const { return root / "session"; }
    std::vector<std::string> env() const {
        return {"XDG_RUNTIME_DIR=" + (home() / "run").string(),
                "XDG_CONFIG_HOME=" + (home() / "cfg").string(),
                "XDG_DATA_HOME=" + (home() / "data").string(),
                "HOME=" + home().string(),
                "WAYLAND_DISPLAY=wayland-1",
                "DISPLAY=",
                "WLR_BACKENDS=headless",
                "WLR_LIBINPUT_NO_DEVICES=1",
                "WLR_RENDERER=pixman",
                "QT_QPA_PLATFORM=wayland",
                "QT_QPA_PLATFORMTHEME=",
                "XDG_CURRENT_DESKTOP=",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home() / "no-bus").string(),
                "KEYVANE_AUTOMATION_LOG=" + (home() / "automation.log").string(),
                "USBGATE_BACKENDS=virtual",
                "USBGATE_VIRTUAL_DIR=" + (home() / "vkbd").string(),
                "LANG=en_US.UTF-8",
                "LC_ALL="};
    }
    // A program of the session, run as its user; its output goes to the session's log.
    std::unique_ptr<ChildProcess> start(std::vector<std::string> argv) {
        if (uid_) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", kUser, "--"});
        std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" >>'" + (home() / "sway.log").string() + "' 2>&1",
                                          "sh"};
        shell.insert(shell.end(), argv.begin(), argv.end());
        return std::make_unique<ChildProcess>(shell, env());
    }
    std::string log() const { return ReadFile(home() / "automation.log"); }
    bool waitForLog(const std::string& line) const {
        return WaitUntil([&] { return ("\n" + log()).find("\n" + line + "\n") != std::string::npos; });
    }
    // sway's window tree as JSON.
    std::string tree() {
        std::string socket;
        for (const auto& entry : fs::directory_iterator(home() / "run"))
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) socket = entry.path().string();
        RunToEnd({"/usr/bin/swaymsg", "-s", socket, "-t", "get_tree"}, root / "tree.json");
        return ReadFile(root / "tree.json");
    }

    TempFolder root;
    std::optional<uid_t> uid_;
    std::optional<gid_t> gid_;
    std::unique_ptr<ChildProcess> sway_, keyboard_, keyvane_;
};

TEST_F(WaylandFlows, TheWindowShowsOnNativeWaylandAndLeavesNoPlaceItCouldNotSet) {
    keyboard_ = start({kProgramDir + "/keyvane-vkbd", "--dir", (home() / "vkbd").string(), "--state",
                       (home() / "kb.json").string()});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(home() / "vkbd" / "vkbd0.sock"); })) << ReadFile(home() / "sway.log");
    keyvane_ = start({kProgramDir + "/keyvane"});
    ASSERT_TRUE(waitForLog("profile 0")) << log() << ReadFile(home() / "sway.log");
    ASSERT_TRUE(waitForLog("painted")) << log();
    const std::string caption = IniReadString(fs::path(kProgramDir) / "Lang0409.ini", "TEXT", "MAIN_CAPTION", "#");
    EXPECT_TRUE(WaitUntil([&] { return tree().find(caption) != std::string::npos; })) << tree();

    // No notification area here: the window is how the program is reached.
    EXPECT_TRUE(waitForLog("no tray")) << log();
    EXPECT_EQ(start({kProgramDir + "/keyvane", "/Kill"})->wait(), 0);
    EXPECT_EQ(keyvane_->wait(), 0);
    ASSERT_TRUE(waitForLog("exit")) << log();
    // Qt's idea of the window's place on Wayland is not where it was: nothing was stored.
    const std::string settings = ReadFile(home() / "cfg" / "Pellmark" / "settings.ini");
    EXPECT_EQ(settings.find("Left="), std::string::npos) << settings;
}

}  // namespace
}  // namespace keyvane::test

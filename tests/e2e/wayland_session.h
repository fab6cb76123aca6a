#pragma once
// A native Wayland session of the test's own: a headless sway (sway runs only as a normal user:
// run as root, the session runs as a throwaway system user the fixture makes, keyvane-sway), the
// real keyvane on Qt's Wayland platform, keyvane-vkbd as the keyboard, the programs' output in
// the session's sway.log. Skips only when no such user can be made.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane::test {

namespace wayland {
namespace fs = std::filesystem;
inline const std::string kProgramDir = KEYVANE_PROGRAM_DIR;
inline constexpr const char* kUser = "keyvane-sway";
inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// A screenshot as grim writes it in PPM (P6, 8 bits): the colour of a pixel as 0xRRGGBB.
struct Screenshot {
    int width = 0, height = 0;
    std::string pixels;
    explicit Screenshot(const std::string& ppm) {
        std::istringstream in(ppm);
        std::string magic;
        int depth = 0;
        in >> magic >> width >> height >> depth;
        in.get();
        if (magic == "P6" && depth == 255) pixels = ppm.substr(static_cast<size_t>(in.tellg()));
    }
    long at(int x, int y) const {
        const size_t o = (static_cast<size_t>(y) * width + x) * 3;
        if (x < 0 || y < 0 || x >= width || o + 3 > pixels.size()) return -1;
        auto byte = [&](size_t i) { return static_cast<long>(static_cast<unsigned char>(pixels[o + i])); };
        return byte(0) << 16 | byte(1) << 8 | byte(2);
    }
};
}  // namespace wayland

class WaylandSession : public ::testing::Test {
protected:
    using Path = std::filesystem::path;
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/sway")) << "sway is not installed (scripts/install-deps installs it)";
        ::chmod(root.path().c_str(), 0755);
        if (::geteuid() == 0) {
            if (!::getpwnam(wayland::kUser))
                RunToEnd({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", wayland::kUser},
                         root / "useradd.out");
            const passwd* user = ::getpwnam(wayland::kUser);
            if (!user) GTEST_SKIP() << "sway must run as a normal user, and the user " << wayland::kUser << " could not be made";
            uid_ = user->pw_uid;
            gid_ = user->pw_gid;
        }
        // Everything the session writes lives in a folder of its user's.
        for (const char* folder : {"", "/run", "/vkbd", "/cfg", "/data"}) {
            const Path p = home().string() + folder;
            std::filesystem::create_directories(p);
            ::chmod(p.c_str(), folder == std::string("/run") || folder == std::string("/vkbd") ? 0700 : 0755);
            if (uid_) {
                ASSERT_EQ(::chown(p.c_str(), *uid_, *gid_), 0);
            }
        }
        // The session's X display (XWayland) is written where the tests find it.
        std::ofstream(home() / "sway.config") << "output HEADLESS-1 resolution 1600x1000\n"
                                              << "exec sh -c 'echo \"$DISPLAY\" > " << (home() / "x-display").string() << "'\n"
                                              << swayConfig;
        sway_ = start({"/usr/bin/sway", "-c", (home() / "sway.config").string()});
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(home() / "run" / "wayland-1"); }))
            << "sway did not start:\n" << wayland::ReadFile(home() / "sway.log");
    }
    void TearDown() override {
        if (keyvane_) {
            start({wayland::kProgramDir + "/keyvane", "/Kill"})->wait();
            keyvane_->wait(std::chrono::seconds(5));
        }
        for (auto* p : {&keyboard_, &sway_}) {
            if (*p) {
                (*p)->signal(SIGTERM);
                (*p)->wait(std::chrono::seconds(5));
            }
        }
    }

    Path home() const { return root / "session"; }
    std::vector<std::string> env() const {
        return {"XDG_RUNTIME_DIR=" + (home() / "run").string(),
                "XDG_CONFIG_HOME=" + (home() / "cfg").string(),
                "XDG_DATA_HOME=" + (home() / "data").string(),
                "HOME=" + home().string(),
                "WAYLAND_DISPLAY=wayland-1",
                "DISPLAY=" + xDisplay,
                "WLR_BACKENDS=headless",
                "WLR_LIBINPUT_NO_DEVICES=1",
                "WLR_RENDERER=pixman",
                "QT_QPA_PLATFORM=" + qtPlatform,
                "QT_QPA_PLATFORMTHEME=",
                "XDG_CURRENT_DESKTOP=",
                "DBUS_SESSION_BUS_ADDRESS=" + (busAddress.empty() ? "unix:path=" + (home() / "no-bus").string() : busAddress),
                "KEYVANE_AUTOMATION_LOG=" + (home() / "automation.log").string(),
                "USBGATE_BACKENDS=virtual",
                "USBGATE_VIRTUAL_DIR=" + (home() / "vkbd").string(),
                "LANG=en_US.UTF-8",
                "LC_ALL="};
    }
    // A program of the session, run as its user; its output goes to the session's log.
    std::unique_ptr<ChildProcess> start(std::vector<std::string> argv) {
        if (uid_) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", wayland::kUser, "--"});
        std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" >>'" + (home() / "sway.log").string() + "' 2>&1",
                                          "sh"};
        shell.insert(shell.end(), argv.begin(), argv.end());
        return std::make_unique<ChildProcess>(shell, env());
    }
    // The virtual keyboard, plugged in; then keyvane with these arguments.
    void plugKeyboard() {
        keyboard_ = start({wayland::kProgramDir + "/keyvane-vkbd", "--dir", (home() / "vkbd").string(), "--state",
                           (home() / "kb.json").string()});
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(home() / "vkbd" / "vkbd0.sock"); })) << wayland::ReadFile(home() / "sway.log");
    }
    void startKeyvane(std::vector<std::string> args = {}) {
        args.insert(args.begin(), wayland::kProgramDir + "/keyvane");
        keyvane_ = start(std::move(args));
    }
    // Ends programs started with start(): runuser passes SIGTERM on to them (a SIGKILL would end
    // runuser alone).
    static void endAll(std::vector<std::unique_ptr<ChildProcess>>& programs) {
        for (auto& p : programs) p->signal(SIGTERM);
        for (auto& p : programs) p->wait(std::chrono::seconds(5));
        programs.clear();
    }
    std::string log() const { return wayland::ReadFile(home() / "automation.log"); }
    bool waitForLog(const std::string& line) const {
        return WaitUntil([&] { return ("\n" + log()).find("\n" + line + "\n") != std::string::npos; });
    }
    // What the screen shows now.
    wayland::Screenshot screenshot() {
        start({"/usr/bin/grim", "-t", "ppm", (home() / "shot.ppm").string()})->wait();
        return wayland::Screenshot(wayland::ReadFile(home() / "shot.ppm"));
    }
    // sway's window tree as JSON.
    std::string tree() {
        RunToEnd({"/usr/bin/swaymsg", "-s", swaySocket(), "-t", "get_tree"}, root / "tree.json");
        return wayland::ReadFile(root / "tree.json");
    }
    // A command to sway ("[app_id=game] focus"); whether sway took it.
    bool swaymsg(const std::string& command) {
        return RunToEnd({"/usr/bin/swaymsg", "-s", swaySocket(), command}, root / "swaymsg.out") == 0;
    }
    std::string swaySocket() const {
        std::string socket;
        for (const auto& entry : std::filesystem::directory_iterator(home() / "run"))
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) socket = entry.path().string();
        return socket;
    }

    // sway's X display, once XWayland listens there (sway sets it up at its start).
    std::string waitForXDisplay() const {
        std::string display;
        WaitUntil([&] {
            display = wayland::ReadFile(home() / "x-display");
            if (!display.empty() && display.back() == '\n') display.pop_back();
            return !display.empty();
        });
        return display;
    }

    // More of sway's configuration (bindings), set before SetUp.
    std::string swayConfig;
    // The window system keyvane runs on: "wayland", or "xcb" with xDisplay (XWayland). A Qt
    // program on Wayland ends with its compositor, so a test that restarts the compositor runs
    // the program offscreen.
    std::string qtPlatform = "wayland";
    std::string xDisplay;
    // The session bus the programs use; none when empty.
    std::string busAddress;
    TempFolder root;
    std::optional<uid_t> uid_;
    std::optional<gid_t> gid_;
    std::unique_ptr<ChildProcess> sway_, keyboard_, keyvane_;
};

}  // namespace keyvane::test

// The program on a native Wayland session: a headless sway of the test's own (sway runs only as
// a normal user: run as root, the test runs the session as a throwaway system user it makes),
// the real keyvane on Qt's Wayland platform, keyvane-vkbd as the keyboard.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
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

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where sway shows the window of that title, from its tree.
std::optional<Rect> WindowRect(const nlohmann::json& node, const std::string& title) {
    if (node.value("name", nlohmann::json()).is_string() && node["name"] == title && node.contains("rect")) {
        const auto& r = node["rect"];
        return Rect{r["x"], r["y"], r["width"], r["height"]};
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (!node.contains(children)) continue;
        for (const auto& child : node[children])
            if (auto found = WindowRect(child, title)) return found;
    }
    return std::nullopt;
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

TEST_F(WaylandFlows, TheWindowShowsOnNativeWaylandWithItsCornersCutAndLeavesNoPlaceItCouldNotSet) {
    keyboard_ = start({kProgramDir + "/keyvane-vkbd", "--dir", (home() / "vkbd").string(), "--state",
                       (home() / "kb.json").string()});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(home() / "vkbd" / "vkbd0.sock"); })) << ReadFile(home() / "sway.log");
    keyvane_ = start({kProgramDir + "/keyvane"});
    ASSERT_TRUE(waitForLog("profile 0")) << log() << ReadFile(home() / "sway.log");
    ASSERT_TRUE(waitForLog("painted")) << log();
    const std::string caption = IniReadString(fs::path(kProgramDir) / "Lang0409.ini", "TEXT", "MAIN_CAPTION", "#");
    EXPECT_TRUE(WaitUntil([&] { return tree().find(caption) != std::string::npos; })) << tree();

    // The skin cuts the window's top-left corner away: the desktop shows there, as it does just
    // beside the window, and the window's own picture a little further in.
    const auto rect = WindowRect(nlohmann::json::parse(tree(), nullptr, false), caption);
    ASSERT_TRUE(rect) << tree();
    // Screenshots until the window's first picture has reached the screen.
    auto screenshot = [&] {
        start({"/usr/bin/grim", "-t", "ppm", (home() / "shot.ppm").string()})->wait();
        return Screenshot(ReadFile(home() / "shot.ppm"));
    };
    Screenshot shot = screenshot();
    const long desktop = shot.at(rect->x - 2, rect->y - 2);
    ASSERT_NE(desktop, -1) << "no screenshot, or the window touches the screen's corner";
    EXPECT_TRUE(WaitUntil([&] {
        shot = screenshot();
        return shot.at(rect->x + 10, rect->y + 10) != desktop;
    })) << "the window is not drawn";
    EXPECT_EQ(shot.at(rect->x + 1, rect->y + 1), desktop) << "the cut-away corner is drawn";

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

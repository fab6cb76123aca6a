#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "model/key_button_map.h"
#include "model/key_table.h"
#include "model/skin_layout.h"
#include "platform/ini_file.h"
#include "support/xvfb_display.h"

namespace keyvane::test {
namespace {

std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The skin keys of the main window's controls by template id.
const std::map<int, std::string>& ControlSkinKeys() {
    static const std::map<int, std::string> keys = [] {
        std::map<int, std::string> k = {
            {1, "CONTROL_OK"},          {2, "CONTROL_CANCEL"},      {1005, "FUNC_PROFILES"},
            {1006, "CONTROL2_APPLY"},   {1007, "FUNC_MACRO"},       {1121, "VORLIK_LINK"},
            {1122, "CONTROL_HELP"},     {1123, "CONTROL_MINIMIZE"}, {1124, "CONTROL_CLOSE"},
            {1130, "FLIP_1"},           {1131, "FLIP_2"},           {1135, "FUNC_PROFILE1"},
            {1136, "FUNC_PROFILE2"},    {1137, "FUNC_PROFILE3"},    {1138, "FUNC_DEFAULT"},
            {1139, "CONTROL_MENU"},     {1144, "FUNC_SWITCH"},      {1147, "FUNC_REPORT1"},
            {1168, "FUNC_REPORT2"},     {1169, "FUNC_REPORT3"},     {1170, "FUNC_REPORT4"},
            {1174, "KEY_FN"},           {1209, "FACEBOOK_LINK"},    {1210, "TWITTER_LINK"},
        };
        for (int d = 1; d <= 6; ++d) k[1015 + d] = "KEY_D" + std::to_string(d);
        for (const KeyButton& key : KeyButtonMap) k[key.controlId] = KeySkinKey(SlotFromCode(key.code));
        for (size_t n = 0; n < GButtonControlIds.size(); ++n)
            k[GButtonControlIds[n]] = GButtonSkinKey(static_cast<int>(n) + 1);
        return k;
    }();
    return keys;
}

}  // namespace

const std::string DesktopSession::kProgramDir = KEYVANE_PROGRAM_DIR;

void DesktopSession::SetUp() {
    const auto xvfb = FindProgram("Xvfb");
    if (!xvfb || !FindProgram("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    std::filesystem::create_directories(root / "run");
    ::chmod((root / "run").c_str(), 0700);
    std::filesystem::create_directories(root / "vkbd");
    ::chmod((root / "vkbd").c_str(), 0700);  // the keyboards' folder must be this user's alone

    // Xvfb picks a free display number and writes it to the pipe.
    int fds[2];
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

void DesktopSession::TearDown() {
    if (keyvane_) {
        ChildProcess({kProgramDir + "/keyvane", "/Kill"}, env()).wait();
        keyvane_->wait(std::chrono::seconds(5));
    }
    keyvane_.reset();
    tray_.reset();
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
    return {"DISPLAY=" + display,
            "XDG_RUNTIME_DIR=" + (root / "run").string(),
            "XDG_CONFIG_HOME=" + (root / "cfg").string(),
            "XDG_DATA_HOME=" + (root / "data").string(),
            "KEYVANE_AUTOMATION_LOG=" + (root / "automation.log").string(),
            "USBGATE_BACKENDS=virtual",
            "USBGATE_VIRTUAL_DIR=" + (root / "vkbd").string(),
            "LANG=en_US.UTF-8",
            "LC_ALL=",
            "QT_QPA_PLATFORM=xcb"};
}

ChildProcess& DesktopSession::plugKeyboard() {
    keyboard_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "--state",
                                 (root / "kb.json").string()},
        env());
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(root / "vkbd" / "vkbd0.sock"); }));
    return *keyboard_;
}

ChildProcess& DesktopSession::startKeyvane(std::vector<std::string> args) {
    args.insert(args.begin(), kProgramDir + "/keyvane");
    keyvane_ = std::make_unique<ChildProcess>(args, env());
    EXPECT_TRUE(waitForLog("initialised")) << log();
    return *keyvane_;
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

std::string DesktopSession::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), *FindProgram("xdotool"));
    const auto out = root / "xdotool.out";
    RunToEnd(args, out);
    return ReadFile(out);
}

std::vector<DesktopWindow> DesktopSession::keyvaneWindows() {
    std::vector<DesktopWindow> windows;
    std::stringstream ids(xdotool({"search", "--onlyvisible", "--classname", "keyvane"}));
    for (std::string id; std::getline(ids, id);) {
        if (id.empty()) continue;
        DesktopWindow w;
        w.id = id;
        std::string name = xdotool({"getwindowname", id});
        if (!name.empty() && name.back() == '\n') name.pop_back();
        w.name = name;
        std::stringstream shell(xdotool({"getwindowgeometry", "--shell", id}));
        for (std::string line; std::getline(shell, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") w.x = value;
            if (key == "Y") w.y = value;
            if (key == "WIDTH") w.width = value;
            if (key == "HEIGHT") w.height = value;
        }
        windows.push_back(w);
    }
    return windows;
}

std::optional<DesktopWindow> DesktopSession::mainWindow() {
    for (bool polish : {false, true}) {
        if (auto w = windowNamed(languageText("MAIN_CAPTION", polish))) return w;
    }
    return std::nullopt;
}

std::optional<DesktopWindow> DesktopSession::trayIcon() {
    // The only small window of keyvane: the icon docked in the notification area.
    for (const DesktopWindow& w : keyvaneWindows())
        if (w.width <= 64 && w.height <= 64) return w;
    return std::nullopt;
}

std::optional<DesktopWindow> DesktopSession::windowNamed(const std::string& name) {
    for (const DesktopWindow& w : keyvaneWindows())
        if (w.name == name) return w;
    return std::nullopt;
}

bool DesktopSession::clickControl(int id) {
    const auto window = mainWindow();
    const auto key = ControlSkinKeys().find(id);
    if (!window || key == ControlSkinKeys().end()) return false;
    return clickPlacement(*window, std::string(kMainLayout), key->second);
}

bool DesktopSession::clickPlacement(const DesktopWindow& window, const std::string& layout, const std::string& key) {
    const CIniFile file(std::filesystem::path(kProgramDir) / layout);
    const Placement p = ReadPlacement(file, "BUTTONINFO", key);
    if (p.unused()) return false;
    clickAt(window.x + p.x + p.w / 2, window.y + p.y + p.h / 2);
    return true;
}

void DesktopSession::clickAt(int x, int y, int button, int repeat) {
    xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "--repeat", std::to_string(repeat),
             "--delay", "80", std::to_string(button)});
}

void DesktopSession::doubleClickTrayIcon() {
    const auto icon = trayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->x + icon->width / 2, icon->y + icon->height / 2, 1, 2);
}

void DesktopSession::trayMenu(const std::vector<std::string>& keys) {
    const auto icon = trayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    const size_t before = keyvaneWindows().size();
    clickAt(icon->x + icon->width / 2, icon->y + icon->height / 2, 3);
    // The menu takes the keyboard once it is up: a window of its own.
    ASSERT_TRUE(WaitUntil([&] { return keyvaneWindows().size() > before; }, std::chrono::seconds(5)))
        << "the tray menu did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const std::string& key : keys) {
        xdotool({"key", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

void DesktopSession::pressKeys(const DesktopWindow& window, const std::vector<std::string>& keys) {
    xdotool({"windowfocus", "--sync", window.id});
    for (const std::string& key : keys) xdotool({"key", key});
}

std::string DesktopSession::log() const { return ReadFile(root / "automation.log"); }

bool DesktopSession::waitForLog(const std::string& line, int timeoutMs) const {
    return WaitUntil(
        [&] {
            const std::string text = "\n" + log();
            return text.find("\n" + line + "\n") != std::string::npos;
        },
        std::chrono::milliseconds(timeoutMs));
}

std::string DesktopSession::vkbdMemory() {
    const auto out = root / "dump.json";
    ChildProcess dump({"/bin/sh", "-c",
                       "exec \"$0\" --dir \"$1\" ctl dump > \"$2\"", kProgramDir + "/keyvane-vkbd",
                       (root / "vkbd").string(), out.string()},
                      env());
    EXPECT_EQ(dump.wait(), 0);
    return ReadFile(out);
}

std::string DesktopSession::settings() const { return ReadFile(root / "cfg" / "Pellmark" / "settings.ini"); }

std::string DesktopSession::languageText(const std::string& key, bool polish) {
    const auto file = std::filesystem::path(kProgramDir) / (polish ? "Lang0415.ini" : "Lang0409.ini");
    return IniReadString(file, "TEXT", key, "#Error");
}

}  // namespace keyvane::test

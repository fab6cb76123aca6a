#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KEYVANE_E2E_HAS_XCB
#include <xcb/xcb.h>
#endif

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "model/key_button_map.h"
#include "model/key_table.h"
#include "model/skin_layout.h"
#include "platform/ini_file.h"
#include "support/xvfb_display.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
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
            {kOk, "CONTROL_OK"}, {kCancel, "CONTROL_CANCEL"}, {kProfileName, "FUNC_PROFILES"}, {kApply, "CONTROL2_APPLY"},
            {kMacro, "FUNC_MACRO"}, {kHomeLink, "VORLIK_LINK"}, {kHelp, "CONTROL_HELP"}, {kMinimize, "CONTROL_MINIMIZE"},
            {kClose, "CONTROL_CLOSE"}, {kFlip1, "FLIP_1"}, {kFlip2, "FLIP_2"}, {kProfile1, "FUNC_PROFILE1"},
            {kProfile2, "FUNC_PROFILE2"}, {kProfile3, "FUNC_PROFILE3"}, {kRestoreDefaults, "FUNC_DEFAULT"}, {kButtonMenu, "CONTROL_MENU"},
            {kSwitch, "FUNC_SWITCH"}, {kReportRates[0], "FUNC_REPORT1"}, {kReportRates[1], "FUNC_REPORT2"}, {kReportRates[2], "FUNC_REPORT3"},
            {kReportRates[3], "FUNC_REPORT4"}, {kFn, "KEY_FN"}, {kCommunityLink, "FACEBOOK_LINK"}, {kNewsLink, "TWITTER_LINK"},
            // The lighting panel's controls that stay where they are placed.
            {kEffectList, "CONTROL_XGcombox"}, {kClearAll, "CONTROL_USERjsButton"}, {kPaint, "CONTROL_USERgjStaPic1"},
            {kErase, "CONTROL_USERgjStaPic2"}, {kLamp, "CONTROL_DengStaPic"}, {kBrightnessSlider, "CONTROL_LightSlider"},
            {kSpeedSlider, "CONTROL_SpeedSlider"}, {kUserModeList, "CONTROL_umCombo"}, {kLightAll, "CONTROL_USERysButton"},
        };
        for (int d = 1; d <= 6; ++d) k[kFirstD - 1 + d] = "KEY_D" + std::to_string(d);
        for (const KeyButton& key : KeyButtonMap) k[key.controlId] = KeySkinKey(SlotFromCode(key.code));
        for (size_t n = 0; n < GButtonControlIds.size(); ++n)
            k[GButtonControlIds[n]] = GButtonSkinKey(static_cast<int>(n) + 1);
        return k;
    }();
    return keys;
}

std::vector<uint8_t> HexBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    if (hex.size() % 2 != 0) return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            return {};
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Where the hexadecimal text of a member (or of the index-th string of an array member) lies.
std::optional<std::pair<size_t, size_t>> HexSpan(const std::string& json, const std::string& member, int index) {
    size_t at = json.find("\"" + member + "\"");
    if (at == std::string::npos) return std::nullopt;
    at = json.find(':', at);
    for (int skip = index < 0 ? 0 : index; at != std::string::npos; --skip) {
        const size_t open = json.find('"', at + 1);
        if (open == std::string::npos) return std::nullopt;
        const size_t close = json.find('"', open + 1);
        if (close == std::string::npos) return std::nullopt;
        if (skip == 0) return std::pair{open + 1, close - open - 1};
        at = close;
    }
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> DumpBytes(const std::string& json, const std::string& member, int index) {
    const auto span = HexSpan(json, member, index);
    return span ? HexBytes(json.substr(span->first, span->second)) : std::vector<uint8_t>{};
}

bool SetDumpBytes(std::string& json, const std::string& member, int index, size_t offset,
                  const std::vector<uint8_t>& bytes) {
    const auto span = HexSpan(json, member, index);
    if (!span || (offset + bytes.size()) * 2 > span->second) return false;
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        json[span->first + (offset + i) * 2] = digits[bytes[i] >> 4];
        json[span->first + (offset + i) * 2 + 1] = digits[bytes[i] & 15];
    }
    return true;
}

std::array<uint8_t, 3> KeyboardMemory::action(int profile, int k) const {
    const std::vector<uint8_t>& table = keyActions.at(static_cast<size_t>(profile));
    const size_t at = static_cast<size_t>(k) * 3;
    if (at + 3 > table.size()) return {0xEE, 0xEE, 0xEE};
    return {table[at], table[at + 1], table[at + 2]};
}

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
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
        entries.push_back(extra);
    }
    return entries;
}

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

ChildProcess& DesktopSession::plugKeyboard(const std::vector<std::string>& options) {
    std::vector<std::string> args{kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "--state",
                                  (root / "kb.json").string()};
    args.insert(args.end(), options.begin(), options.end());
    keyboard_ = std::make_unique<ChildProcess>(args, env());
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(root / "vkbd" / "vkbd0.sock"); }));
    return *keyboard_;
}

ChildProcess& DesktopSession::plugKeyboard(const std::function<void(std::string& json)>& edit) {
    // The state file holds the memory as the dump shows it; a first run makes a factory one.
    unplugKeyboard();
    if (!std::filesystem::exists(root / "kb.json")) {
        plugKeyboard();
        unplugKeyboard();
    }
    std::string json = ReadFile(root / "kb.json");
    edit(json);
    std::ofstream(root / "kb.json", std::ios::trunc) << json;
    return plugKeyboard();
}

void DesktopSession::unplugKeyboard() {
    if (!keyboard_) return;
    keyboard_->signal(SIGTERM);
    keyboard_->wait(std::chrono::seconds(5));
    keyboard_.reset();
}

int DesktopSession::vkbdCtl(const std::vector<std::string>& words) {
    std::vector<std::string> args = {kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "ctl"};
    args.insert(args.end(), words.begin(), words.end());
    ChildProcess ctl(args, env());
    return ctl.wait().value_or(-1);
}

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

void DesktopSession::movePointer(int x, int y) {
    // "mousemove --sync" waits for a motion, which never comes when the pointer is there already.
    if (xdotool({"getmouselocation", "--shell"}).find("X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n") ==
        std::string::npos)
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void DesktopSession::clickAt(int x, int y, int button, int repeat) {
    movePointer(x, y);
    xdotool({"click", "--repeat", std::to_string(repeat), "--delay", "80", std::to_string(button)});
}

std::optional<std::pair<DesktopWindow, Placement>> DesktopSession::placeOfControl(int id) {
    const auto window = mainWindow();
    const auto key = ControlSkinKeys().find(id);
    if (!window || key == ControlSkinKeys().end()) return std::nullopt;
    const CIniFile file(std::filesystem::path(kProgramDir) / kMainLayout);
    const Placement p = ReadPlacement(file, "BUTTONINFO", key->second);
    if (p.unused()) return std::nullopt;
    return std::pair{*window, p};
}

bool DesktopSession::scrollControl(int id, int notches) {
    const auto place = placeOfControl(id);
    if (!place) return false;
    const auto& [w, p] = *place;
    clickAt(w.x + p.x + p.w / 2, w.y + p.y + p.h / 2, notches > 0 ? 5 : 4, std::abs(notches));
    return true;
}

bool DesktopSession::dragControl(int id, double from, double to) {
    const auto place = placeOfControl(id);
    if (!place) return false;
    const auto& [w, p] = *place;
    const auto x = [&](double f) { return w.x + p.x + static_cast<int>(f * (p.w - 1)); };
    const int y = w.y + p.y + p.h / 2;
    movePointer(x(from), y);
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) movePointer(x(from + (to - from) * step / 4), y);
    xdotool({"mouseup", "1"});
    return true;
}

void DesktopSession::pressKey(const std::string& keysym, int holdMs) {
    xdotool({"keydown", keysym});
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    xdotool({"keyup", keysym});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::optional<DesktopWindow> DesktopSession::openKeyEditor(int button, int slot) {
    if (!clickControl(button)) return std::nullopt;
    if (!waitForLog("keyeditor slot " + std::to_string(slot) + " button " + std::to_string(button)))
        return std::nullopt;
    return waitForDialog([](const DesktopWindow& w) { return w.width > 300 && w.height > 200; });
}

bool DesktopSession::waitUntilClosed(const DesktopWindow& window) {
    return WaitUntil([&] {
        for (const DesktopWindow& w : keyvaneWindows())
            if (w.id == window.id) return false;
        return true;
    });
}

void DesktopSession::typeText(const std::string& text) { xdotool({"type", "--delay", "20", text}); }

std::optional<DesktopWindow> DesktopSession::waitForDialog(const std::function<bool(const DesktopWindow&)>& accept,
                                                           int timeoutMs) {
    std::optional<DesktopWindow> found;
    WaitUntil(
        [&] {
            const auto main = mainWindow();
            for (const DesktopWindow& w : keyvaneWindows()) {
                if ((main && w.id == main->id) || (w.width <= 64 && w.height <= 64)) continue;
                if (accept(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        std::chrono::milliseconds(timeoutMs));
    return found;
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

std::optional<bool> DesktopSession::keyboardGrabbed() const {
#ifdef KEYVANE_E2E_HAS_XCB
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_window_t screenRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, screenRoot, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    std::optional<bool> grabbed;
    if (reply) grabbed = reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    free(reply);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_disconnect(c);
    return grabbed;
#else
    return std::nullopt;
#endif
}

#ifdef KEYVANE_E2E_HAS_XCB
namespace {
// A connection of the test's own to the display, closed when it goes.
struct XConnection {
    explicit XConnection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~XConnection() { xcb_disconnect(c); }
    bool ok() const { return !xcb_connection_has_error(c); }
    xcb_atom_t atom(const std::string& name) const {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    xcb_connection_t* c;
};
}  // namespace
#endif

std::optional<bool> DesktopSession::selectionOwned(const std::string& selection) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection x(display);
    if (!x.ok()) return std::nullopt;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, x.atom(selection)), nullptr);
    const bool owned = r && r->owner != XCB_NONE;
    free(r);
    return owned;
#else
    (void)selection;
    return std::nullopt;
#endif
}

bool DesktopSession::rootPropertyChanges(const std::string& property, const std::function<void()>& action) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection x(display);
    if (!x.ok()) return false;
    const xcb_atom_t atom = x.atom(property);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_request_check(x.c, xcb_change_window_attributes_checked(x.c, x.root(), XCB_CW_EVENT_MASK, &mask));
    action();
    pollfd p{xcb_get_file_descriptor(x.c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            const bool hit = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                             reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == atom;
            free(e);
            if (hit) return true;
        }
        if (::poll(&p, 1, 10000) <= 0) return false;
    }
#else
    (void)property;
    action();
    return false;
#endif
}

std::vector<std::string> DesktopSession::stackingOrder() const {
    std::vector<std::string> order;
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection x(display);
    if (!x.ok()) return order;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (r && r->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) order.push_back(std::to_string(ids[i]));
    }
    free(r);
    if (!order.empty()) return order;
    // No window manager: the windows are the root's own children, in the server's stacking order.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.root()), nullptr);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) order.push_back(std::to_string(children[i]));
    }
    free(tree);
#endif
    return order;
}

std::optional<uint32_t> DesktopSession::screenPixel(int x, int y) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection c(display);
    if (!c.ok()) return std::nullopt;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c.c, xcb_get_image(c.c, XCB_IMAGE_FORMAT_Z_PIXMAP, c.root(), static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    std::optional<uint32_t> colour;
    if (r && xcb_get_image_data_length(r) >= 4) {
        const uint8_t* p = xcb_get_image_data(r);  // BGRX on the test's 24-bit screen
        colour = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    free(r);
    return colour;
#else
    (void)x;
    (void)y;
    return std::nullopt;
#endif
}

std::optional<int> DesktopSession::windowDepth(const std::string& id) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection c(display);
    if (!c.ok()) return std::nullopt;
    xcb_get_geometry_reply_t* r =
        xcb_get_geometry_reply(c.c, xcb_get_geometry(c.c, static_cast<xcb_window_t>(std::stoul(id))), nullptr);
    std::optional<int> depth;
    if (r) depth = r->depth;
    free(r);
    return depth;
#else
    (void)id;
    return std::nullopt;
#endif
}

std::string DesktopSession::log() const { return ReadFile(root / "automation.log"); }

bool DesktopSession::waitForLog(const std::string& line, int timeoutMs, int times) const {
    return WaitUntil([&] { return logCount(line) >= times; }, std::chrono::milliseconds(timeoutMs));
}

int DesktopSession::logCount(const std::string& line) const {
    const std::string text = "\n" + log();
    const std::string whole = "\n" + line + "\n";
    int count = 0;
    for (size_t at = text.find(whole); at != std::string::npos; at = text.find(whole, at + 1)) ++count;
    return count;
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

KeyboardMemory DesktopSession::keyboard() {
    const std::string json = vkbdMemory();
    KeyboardMemory m;
    m.deviceInfo = DumpBytes(json, "deviceInfo");
    m.parameters = DumpBytes(json, "parameters");
    m.colours = DumpBytes(json, "colours");
    m.defaultKeyActions = DumpBytes(json, "defaultKeyActions");
    m.macroMemory = DumpBytes(json, "macroMemory");
    for (int p = 0; p < 3; ++p) m.keyActions[static_cast<size_t>(p)] = DumpBytes(json, "keyActions", p);
    return m;
}

KeyboardMemory DesktopSession::waitForKeyboard(const std::function<bool(const KeyboardMemory&)>& accept, int timeoutMs) {
    KeyboardMemory last;
    WaitUntil(
        [&] {
            last = keyboard();
            return accept(last);
        },
        std::chrono::milliseconds(timeoutMs));
    return last;
}

std::string DesktopSession::settings() const { return ReadFile(root / "cfg" / "Pellmark" / "settings.ini"); }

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

// A user's hands on the desktop, through xdotool: clicks, drags and wheel notches at the places
// the skin gives the main window's controls, key presses and typing, the tray icon's clicks and
// menu.
#include "desktop_session.h"

#include <map>
#include <thread>

#include "model/key_button_map.h"
#include "model/key_table.h"
#include "model/skin_layout.h"
#include "platform/ini_file.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// The skin keys of the main window's controls by template id.
const std::map<int, std::string>& ControlSkinKeys() {
    // Built on the first call and kept for the rest of the run. The lookups below use find, which
    // adds nothing for an unknown id, so a control without an entry here makes clickControl and
    // placeOfControl fail instead of clicking somewhere.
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
        // The ids of the D keys must be consecutive: d = 1 gives kFirstD and "KEY_D1", d = 6 gives
        // kFirstD + 5 and "KEY_D6".
        for (int d = 1; d <= 6; ++d) k[kFirstD - 1 + d] = "KEY_D" + std::to_string(d);
        for (const KeyButton& key : KeyButtonMap) k[key.controlId] = KeySkinKey(SlotFromCode(key.code));
        // The array counts from 0 but the skin numbers G buttons from 1, so index 0 asks for the
        // key of button 1.
        for (size_t n = 0; n < GButtonControlIds.size(); ++n)
            k[GButtonControlIds[n]] = GButtonSkinKey(static_cast<int>(n) + 1);
        return k;
    }();
    return keys;
}

}  // namespace

// True means that the click was sent, not that the program has acted on it; a test waits for the
// effect itself, in the log or the keyboard's memory.
bool DesktopSession::clickControl(int id) {
    const auto window = mainWindow();
    const auto key = ControlSkinKeys().find(id);
    if (!window || key == ControlSkinKeys().end()) return false;
    return clickPlacement(*window, std::string(kMainLayout), key->second);
}

// The layout is read again on each call, and an unused placement is refused before the pointer
// moves.
bool DesktopSession::clickPlacement(const DesktopWindow& window, const std::string& layout, const std::string& key) {
    const CIniFile file(std::filesystem::path(kProgramDir) / layout);
    const Placement p = ReadPlacement(file, "BUTTONINFO", key);
    if (p.unused()) return false;
    // Placements are relative to the window, clicks to the screen: a window at x 100 with a
    // control at x 20, 41 wide, is clicked at 100 + 20 + 20 = 140.
    clickAt(window.x + p.x + p.w / 2, window.y + p.y + p.h / 2);
    return true;
}

// The newline after each number makes the comparison exact, so a pointer at Y=120 is not taken for
// one at Y=12.
void DesktopSession::movePointer(int x, int y) {
    // "mousemove --sync" waits for a motion, which never comes when the pointer is there already.
    if (xdotool({"getmouselocation", "--shell"}).find("X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n") ==
        std::string::npos)
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

// Buttons are X's numbers: 1 left, 3 right, 4 and 5 the wheel up and down. Repeated clicks come 80
// ms apart, close enough for two of them to count as a double click.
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

// X reports a wheel notch as a button click, so 3 notches are three clicks of button 5 and -2 are
// two clicks of button 4.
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
    // The last pixel inside the control is p.w - 1 from its left edge: with a width of 101, 0.5
    // lands on offset 50 and 1.0 on 100, still on the control.
    const auto x = [&](double f) { return w.x + p.x + static_cast<int>(f * (p.w - 1)); };
    const int y = w.y + p.y + p.h / 2;
    movePointer(x(from), y);
    xdotool({"mousedown", "1"});
    // The pointer travels in four steps, so that the program sees motion with the button down and
    // not one jump. From 0.2 to 1.0 it stops at 0.4, 0.6, 0.8 and 1.0.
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
    // The log line confirms that the click reached the right button and slot before any window is
    // looked for.
    if (!waitForLog("keyeditor slot " + std::to_string(slot) + " button " + std::to_string(button)))
        return std::nullopt;
    // The size tells the editor from smaller windows: it must be both wider than 300 and higher
    // than 200 pixels.
    return waitForDialog([](const DesktopWindow& w) { return w.width > 300 && w.height > 200; });
}

void DesktopSession::typeText(const std::string& text) { xdotool({"type", "--delay", "20", text}); }

void DesktopSession::doubleClickTrayIcon() {
    const auto icon = trayIcon();
    // A failed ASSERT leaves just this method; the calling test runs on unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->x + icon->width / 2, icon->y + icon->height / 2, 1, 2);
}

void DesktopSession::trayMenu(const std::vector<std::string>& keys) {
    const auto icon = trayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    // Counted before the click, because the menu is recognised by there being more windows than
    // before.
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

// xdotool sends keys to whichever window has the focus, so the focus is moved and waited for
// first.
void DesktopSession::pressKeys(const DesktopWindow& window, const std::vector<std::string>& keys) {
    xdotool({"windowfocus", "--sync", window.id});
    for (const std::string& key : keys) xdotool({"key", key});
}

}  // namespace keyvane::test

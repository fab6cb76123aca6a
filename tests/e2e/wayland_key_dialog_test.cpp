// The key dialog on a headless sway, natively and on XWayland: opened with a click on a G key
// (the test's own virtual pointer), shown above the main window, a Windows key combination typed
// on the test's virtual keyboard while it captures, then closed. Natively the dialog asks sway to
// keep its shortcuts from it, and sway's Super binding stays quiet until Cancel closes the
// dialog; on XWayland the binding fires, and the dialog says that it may.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "model/skin_layout.h"
#include "platform/ini_file.h"
#include "wayland_input.h"
#include "wayland_session.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;
using wayland::kProgramDir;
using wayland::ReadFile;

// sway's windows of the workspace that float, in its stacking order (the last one on top).
std::vector<nlohmann::json> FloatingWindows(const nlohmann::json& node) {
    std::vector<nlohmann::json> found;
    if (node.contains("floating_nodes"))
        for (const auto& w : node["floating_nodes"]) found.push_back(w);
    if (node.contains("nodes"))
        for (const auto& child : node["nodes"]) {
            auto more = FloatingWindows(child);
            found.insert(found.end(), more.begin(), more.end());
        }
    return found;
}

class WaylandKeyDialog : public WaylandSession, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        swayConfig = "bindsym Mod4+t exec touch " + bindingFile().string() + "\n";
        WaylandSession::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        qtPlatform = GetParam();
        if (qtPlatform == "xcb") {
            ASSERT_TRUE(fs::exists("/usr/bin/Xwayland")) << "Xwayland is not installed (scripts/install-deps installs it)";
            xDisplay = waitForXDisplay();
            ASSERT_FALSE(xDisplay.empty()) << ReadFile(home() / "sway.log");
        }
    }
    // Whether the window's picture is on the screen: where it lies, the screen shows something
    // other than the desktop beside it, or than what was there before.
    static bool drawn(const nlohmann::json& window, const wayland::Screenshot& now,
                      const wayland::Screenshot* before = nullptr) {
        const int x = window["rect"]["x"], y = window["rect"]["y"], w = window["rect"]["width"],
                  h = window["rect"]["height"];
        for (int i = 1; i < 8; ++i) {
            const int px = x + w * i / 8, py = y + h * i / 8;
            if (now.at(px, py) == -1) return false;
            if (before ? now.at(px, py) != before->at(px, py) : now.at(px, py) != now.at(x - 2, y - 2)) return true;
        }
        return false;
    }
    fs::path bindingFile() const { return home() / "super-t"; }
    bool native() const { return qtPlatform == "wayland"; }
    nlohmann::json windows() { return FloatingWindows(nlohmann::json::parse(tree(), nullptr, false)); }
    // The centre of a control of a skin layout, in a window at x, y.
    static std::pair<int, int> Centre(const char* layout, const char* key, const nlohmann::json& window) {
        const Placement p = ReadPlacement(CIniFile(fs::path(kProgramDir) / "Skins" / layout), "BUTTONINFO", key);
        return {window["rect"]["x"].get<int>() + p.x + p.w / 2, window["rect"]["y"].get<int>() + p.y + p.h / 2};
    }
};

TEST_P(WaylandKeyDialog, OpensAboveTheMainWindowAndHoldsTheDesktopsShortcutsWhereItCan) {
    // Made before any window: every window knows of the pointer from its start.
    WaylandInput input((home() / "run" / "wayland-1").string(), 1600, 1000);
    ASSERT_TRUE(input.ok()) << "sway gave no virtual pointer or keyboard";
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(waitForLog("profile 0")) << log() << ReadFile(home() / "sway.log");
    ASSERT_TRUE(waitForLog("painted")) << log();
    const std::string caption = IniReadString(fs::path(kProgramDir) / "Lang0409.ini", "TEXT", "MAIN_CAPTION", "#");
    std::optional<nlohmann::json> main;
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& w : windows())
            if (w.value("name", nlohmann::json()) == caption) main = w;
        return main.has_value();
    })) << tree();
    // sway sends clicks where it shows the windows: once the window's picture is on the screen.
    ASSERT_TRUE(WaitUntil([&] { return drawn(*main, screenshot()); })) << "the main window is not drawn";
    const wayland::Screenshot before = screenshot();

    const auto [gx, gy] = Centre("Main.ini", "FUNC_G1", *main);
    input.click(gx, gy);
    ASSERT_TRUE(waitForLog("keyeditor slot 256 button 1000")) << log();

    // The dialog floats above the main window, with the keyboard.
    std::optional<nlohmann::json> dialog;
    ASSERT_TRUE(WaitUntil([&] {
        const auto all = windows();
        dialog.reset();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].value("name", nlohmann::json()) == caption) {
                for (size_t j = i + 1; j < all.size(); ++j)
                    if (all[j].value("focused", false)) dialog = all[j];
            }
        }
        return dialog.has_value();
    })) << tree();
    ASSERT_TRUE(WaitUntil([&] { return drawn(*dialog, screenshot(), &before); })) << "the dialog is not drawn";

    if (native()) {
        EXPECT_TRUE(waitForLog("keyeditor shortcuts active")) << log();
        EXPECT_TRUE(waitForLog("keyeditor desktop note hidden")) << log();
    } else {
        EXPECT_TRUE(waitForLog("keyeditor desktop note shown")) << log();
        EXPECT_EQ(log().find("keyeditor shortcuts"), std::string::npos) << "no inhibitor is asked for on XWayland";
    }
    input.chord({KEY_LEFTMETA, KEY_T});
    // The Windows key reaches the dialog either way: natively with the t after it, on XWayland
    // sway's binding keeps the t for itself.
    EXPECT_TRUE(waitForLog("keyeditor captured 15b")) << log();
    if (native()) {
        EXPECT_TRUE(waitForLog("keyeditor captured 14")) << log();
        EXPECT_FALSE(fs::exists(bindingFile())) << "sway's binding fired while the dialog held its shortcuts";
    } else {
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(bindingFile()); })) << "sway's binding did not fire";
    }

    const auto [cx, cy] = Centre("Composite.ini", "CONTROL_CANCEL", *dialog);
    input.click(cx, cy);
    EXPECT_TRUE(waitForLog(native() ? "keyeditor shortcuts none" : "keyeditor desktop note hidden")) << log();
    EXPECT_TRUE(WaitUntil([&] { return windows().size() == 1; })) << log() << tree();
    // With the dialog closed, sway's shortcuts work (again).
    fs::remove(bindingFile());
    input.chord({KEY_LEFTMETA, KEY_T});
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(bindingFile()); })) << "sway's binding stays held after the dialog";
}

INSTANTIATE_TEST_SUITE_P(, WaylandKeyDialog, ::testing::Values("wayland", "xcb"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "xcb" ? "XWayland" : "Native";
                         });

}  // namespace
}  // namespace keyvane::test

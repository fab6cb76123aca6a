// Profiles by the application in front, end to end: rules added with keyvane-ctl apps, the real
// keyvane and keyvane-vkbd on a virtual display, and the test standing for the window manager:
// it makes windows of chosen WM_CLASS and names the active one in the root window's
// _NET_ACTIVE_WINDOW. The keyboard's active profile is read from the virtual keyboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop_session.h"

#ifdef KEYVANE_E2E_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace keyvane::test {
namespace {

#ifdef KEYVANE_E2E_HAS_XCB

class AppProfileFlows : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        wm_ = xcb_connect(display.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(wm_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(wm_)).data->root;
        const char* name = "_NET_ACTIVE_WINDOW";
        auto* reply = xcb_intern_atom_reply(wm_, xcb_intern_atom(wm_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                            nullptr);
        activeAtom_ = reply->atom;
        std::free(reply);
    }
    void TearDown() override {
        if (wm_) xcb_disconnect(wm_);
        DesktopSession::TearDown();
    }

    // keyvane-ctl with these words, in the session's environment; its exit code.
    int ctl(std::vector<std::string> words) {
        words.insert(words.begin(), kProgramDir + "/keyvane-ctl");
        return ChildProcess(words, env()).wait().value_or(-1);
    }
    // A window with WM_CLASS "klass\0klass\0", as an application makes it.
    xcb_window_t window(const std::string& klass) {
        const xcb_window_t w = xcb_generate_id(wm_);
        xcb_create_window(wm_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string value = klass + '\0' + klass + '\0';
        xcb_change_property(wm_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(value.size()), value.data());
        xcb_flush(wm_);
        return w;
    }
    // What a window manager does when window comes to the front.
    void activate(xcb_window_t w) {
        xcb_change_property(wm_, XCB_PROP_MODE_REPLACE, root_, activeAtom_, XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_flush(wm_);
    }
    int waitForProfile(int profile) {
        return waitForKeyboard([&](const KeyboardMemory& m) { return m.activeProfile() == profile; }, 20000)
            .activeProfile();
    }

    xcb_connection_t* wm_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t activeAtom_ = 0;
};

TEST_F(AppProfileFlows, TheWindowInFrontPicksTheProfileAndRuleChangesCountAtOnce) {
    ASSERT_EQ(ctl({"apps", "add", "steam_app_570", "3"}), 0);
    ASSERT_EQ(ctl({"apps", "add", "Firefox", "2"}), 0);
    ASSERT_EQ(ctl({"apps", "default", "1"}), 0);
    startWithKeyboard();
    ASSERT_TRUE(waitForLog("focus watcher X11 (_NET_ACTIVE_WINDOW on " + display + ")")) << log();
    const xcb_window_t game = window("steam_app_570"), browser = window("firefox"), term = window("XTerm");

    activate(game);
    EXPECT_EQ(waitForProfile(2), 2) << log();
    activate(browser);  // the class is compared without regard to case
    EXPECT_EQ(waitForProfile(1), 1) << log();
    activate(term);     // no rule: the default
    EXPECT_EQ(waitForProfile(0), 0) << log();

    // A rule added while the program runs counts for the next change of focus.
    ASSERT_EQ(ctl({"apps", "add", "xterm", "3"}), 0);
    ASSERT_TRUE(waitForLog("application rules 3 on")) << log();
    activate(browser);
    EXPECT_EQ(waitForProfile(1), 1) << log();
    activate(term);
    EXPECT_EQ(waitForProfile(2), 2) << log();

    // Switched off: the profile stays whatever comes to the front.
    ASSERT_EQ(ctl({"apps", "off"}), 0);
    ASSERT_TRUE(waitForLog("application rules 3 off")) << log();
    const int settled = logCount("application profile stays");
    activate(browser);
    ASSERT_TRUE(waitForLog("application profile stays", 10000, settled + 1)) << log();
    EXPECT_EQ(keyboard().activeProfile(), 2);  // the terminal's
    ASSERT_EQ(ctl({"apps", "on"}), 0);  // on again: the window in front counts
    EXPECT_EQ(waitForProfile(1), 1) << log();
}

TEST_F(AppProfileFlows, AnOpenKeyDialogHoldsTheSwitchUntilItCloses) {
    ASSERT_EQ(ctl({"apps", "add", "steam_app_570", "2"}), 0);
    startWithKeyboard();
    const std::optional<DesktopWindow> editor = openKeyEditor(1058, 0x1E);  // the A key
    ASSERT_TRUE(editor) << log();
    activate(window("steam_app_570"));
    ASSERT_TRUE(waitForLog("application profile waits 1")) << log();
    EXPECT_EQ(keyboard().activeProfile(), 0);
    ASSERT_TRUE(clickPlacement(*editor, "Skins/Composite.ini", "CONTROL_CANCEL"));
    ASSERT_TRUE(waitUntilClosed(*editor)) << log();
    EXPECT_EQ(waitForProfile(1), 1) << log();
}

#else

TEST(AppProfileFlows, NeedsXcb) {
    GTEST_SKIP() << "the tests need xcb to stand for the window manager";
}

#endif

}  // namespace
}  // namespace keyvane::test

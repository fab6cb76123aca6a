#include "platform/desktop_shortcuts.h"

#include <gtest/gtest.h>

namespace keyvane::test {
namespace {

// X11 holds the keys with its grab; XWayland only from other X clients; native Wayland only
// while the compositor says its inhibitor is active; no desktop, nothing to take them.
TEST(DesktopShortcuts, TheDesktopMayTakeWindowsKeysUnlessAGrabOrAnActiveInhibitorHoldsThem) {
    const DisplaySession x11{"", "", ":0", "x11"}, xwayland{"", "wayland-0", ":0", "wayland"},
        xwaylandTypeOnly{"", "", ":1", "wayland"}, native{"wayland", "wayland-0", "", "wayland"};
    using enum ShortcutsInhibit;
    struct Case {
        const char* platform;
        DisplaySession session;
        ShortcutsInhibit inhibit;
        bool mayTake;
    } cases[] = {
        {"xcb", x11, None, false},           {"xcb", xwayland, None, true},
        {"xcb", xwaylandTypeOnly, None, true}, {"wayland", native, None, true},
        {"wayland", native, Requested, true},  {"wayland", native, Active, false},
        {"wayland", native, Inactive, true},   {"wayland-egl", native, Active, false},
        {"offscreen", xwayland, None, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopMayTakeWindowsKeys(c.platform, c.session, c.inhibit), c.mayTake)
            << c.platform << " " << c.session.waylandDisplay << " " << ShortcutsInhibitName(c.inhibit);
    }
}

}  // namespace
}  // namespace keyvane::test

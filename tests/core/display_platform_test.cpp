#include "platform/display_platform.h"

#include <gtest/gtest.h>

namespace keyvane::test {
namespace {

TEST(DisplayPlatform, XWaylandWhereItExistsNativeWaylandWhereNotAndTheUsersChoiceAlways) {
    struct Case {
        DisplaySession session;
        const char* platform;
    } cases[] = {
        {{"", "", ":0", "x11"}, ""},                   // X11: Qt's own choice, xcb
        {{"", "wayland-0", ":0", "wayland"}, "xcb"},   // Wayland with XWayland
        {{"", "", ":1", "wayland"}, "xcb"},            // a session type without a socket name yet
        {{"", "wayland-0", "", "wayland"}, "wayland"}, // no XWayland
        {{"wayland", "wayland-0", ":0", "wayland"}, ""},  // overridden: left to Qt
        {{"xcb", "", ":0", ""}, ""},
        {{"", "", "", ""}, ""},                        // no display at all: Qt says so
    };
    for (const Case& c : cases) {
        const DisplayPlatformChoice choice = ChooseDisplayPlatform(c.session);
        EXPECT_EQ(choice.platform, c.platform) << c.session.qtPlatform << "|" << c.session.waylandDisplay << "|"
                                               << c.session.display << "|" << c.session.sessionType;
        EXPECT_FALSE(choice.reason.empty());
    }
}

}  // namespace
}  // namespace keyvane::test

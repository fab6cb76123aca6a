// The windows seen lately: newest first, each once, a window naming nothing left out, and no
// more than the list keeps.
#include <gtest/gtest.h>

#include "model/recent_windows.h"

namespace keyvane {
namespace {

TEST(RecentWindowsTest, KeepsEachWindowOnceNewestFirstAndNoMoreThanItHolds) {
    RecentWindows recent;
    recent.add({"Firefox", "firefox", "News", 10});
    recent.add({"", "", "", 11});  // a desktop without a window in front
    recent.add({"XTerm", "xterm", "bash", 12});
    recent.add({"Firefox", "firefox", "News", 13});  // seen again: to the front, once
    ASSERT_EQ(recent.windows().size(), 2u);
    EXPECT_EQ(recent.windows()[0].appId, "Firefox");
    EXPECT_EQ(recent.windows()[0].pid, 13);
    EXPECT_EQ(recent.windows()[1].appId, "XTerm");

    for (int i = 0; i < 30; ++i) recent.add({"app" + std::to_string(i), "", "", 0});
    ASSERT_EQ(recent.windows().size(), RecentWindows::kKept);
    EXPECT_EQ(recent.windows().front().appId, "app29");
}

}  // namespace
}  // namespace keyvane

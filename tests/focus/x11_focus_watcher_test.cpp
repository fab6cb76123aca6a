// The X11 focus watcher under an Xvfb of its own. The test stands for the window manager: it makes
// windows with chosen WM_CLASS and titles and names the active one in the root window's
// _NET_ACTIVE_WINDOW, as a window manager does; the watcher must report each change from the
// X events alone.
#include "platform/x11/x11_focus_watcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/x11_window_manager.h"
#include "support/xvfb_display.h"

namespace keyvane {

void PrintTo(const FocusedWindow& w, std::ostream* out) {
    *out << '{' << w.appId << ", " << w.instance << ", " << w.title << ", " << w.pid << '}';
}

namespace {

class X11FocusWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string number;
        xvfb_ = test::StartXvfb("320x240x24", &number);
        if (number.empty()) GTEST_SKIP() << "Xvfb could not be started";
        display_ = ":" + number;
        wm_ = std::make_unique<test::X11WindowManager>(display_);
        ASSERT_TRUE(wm_->ready());
        std::string why;
        watcher_ = OpenX11FocusWatcher(display_.c_str(), &why);
        ASSERT_TRUE(watcher_) << why;
        watcher_->onFocus = [this](const FocusedWindow& w) { reports_.push_back(w); };
    }
    void TearDown() override {
        watcher_.reset();
        wm_.reset();
        stopServer();
    }
    void stopServer() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
    }

    xcb_atom_t atom(const char* name) { return wm_->atom(name); }
    void setText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& bytes) {
        wm_->setText(w, property, type, bytes);
    }
    xcb_window_t window(const std::string& instance, const std::string& klass) { return wm_->window(instance, klass); }
    void activate(xcb_window_t w) { wm_->activate(w); }
    // Runs the watcher on its descriptor's readiness until the last report is want.
    bool waitForReport(const FocusedWindow& want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reports_.empty() || !(reports_.back() == want)) {
            if (std::chrono::steady_clock::now() > end || watcher_->fd() < 0) return false;
            pollfd p{watcher_->fd(), POLLIN, 0};
            if (poll(&p, 1, 200) > 0) watcher_->dispatch();
        }
        return true;
    }

    pid_t xvfb_ = -1;
    std::string display_;
    std::unique_ptr<test::X11WindowManager> wm_;
    std::unique_ptr<FocusWatcher> watcher_;
    std::vector<FocusedWindow> reports_;
};

TEST_F(X11FocusWatcherTest, ReportsTheActiveWindowsClassAndTitleAsTheWindowManagerChangesIt) {
    const xcb_window_t browser = window("Navigator", "firefox");
    const xcb_window_t game = window("steam_app_570", "steam_app_570");
    const xcb_window_t bare = window("", "");
    setText(browser, atom("_NET_WM_NAME"), atom("UTF8_STRING"), "Łódź – YouTube");
    setText(browser, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "old name");
    setText(game, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Dota \xE9");  // Latin-1, no _NET_WM_NAME
    wm_->setPid(browser, 4242);

    EXPECT_TRUE(watcher_->dispatch());  // the first call reports what is in front: nothing
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], FocusedWindow{});

    activate(browser);
    EXPECT_TRUE(waitForReport({"firefox", "Navigator", "Łódź – YouTube", 4242}));
    setText(browser, atom("_NET_WM_NAME"), atom("UTF8_STRING"), "News");  // a tab changes the title
    EXPECT_TRUE(waitForReport({"firefox", "Navigator", "News", 4242}));
    activate(game);
    EXPECT_TRUE(waitForReport({"steam_app_570", "steam_app_570", "Dota é"}));
    setText(browser, atom("_NET_WM_NAME"), atom("UTF8_STRING"), "Behind");  // not in front: no report
    activate(bare);
    EXPECT_TRUE(waitForReport({}));
    for (const FocusedWindow& r : reports_) EXPECT_NE(r.title, "Behind");

    // A window that is gone by the time it is read reads as one without class or title.
    activate(game);
    EXPECT_TRUE(waitForReport({"steam_app_570", "steam_app_570", "Dota é"}));
    wm_->destroy(browser);
    activate(browser);
    EXPECT_TRUE(waitForReport({}));
}

TEST_F(X11FocusWatcherTest, AFloodOfChangesEndsOnTheLastWindowWithoutABacklog) {
    const xcb_window_t a = window("a", "Alpha"), b = window("b", "Beta");
    watcher_->dispatch();
    for (int i = 0; i < 200; ++i) activate(i % 2 ? a : b);
    EXPECT_TRUE(waitForReport({"Alpha", "a", ""}));
    // Nothing left over: the server has no more news for the watcher.
    const size_t seen = reports_.size();
    pollfd p{watcher_->fd(), POLLIN, 0};
    if (poll(&p, 1, 300) > 0) watcher_->dispatch();
    EXPECT_EQ(reports_.size(), seen);
}

TEST_F(X11FocusWatcherTest, AServerThatGoesAwayEndsTheWatchAndKeepsTheLastReport) {
    activate(window("term", "XTerm"));
    watcher_->dispatch();
    EXPECT_TRUE(waitForReport({"XTerm", "term", ""}));
    stopServer();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (watcher_->dispatch() && std::chrono::steady_clock::now() < end) {
        pollfd p{watcher_->fd(), POLLIN, 0};
        poll(&p, 1, 200);
    }
    EXPECT_EQ(watcher_->fd(), -1);
    EXPECT_EQ(reports_.back(), (FocusedWindow{"XTerm", "term", ""}));

    std::string why;
    EXPECT_FALSE(OpenX11FocusWatcher(display_.c_str(), &why));
    EXPECT_NE(why.find(display_), std::string::npos) << why;
}

}  // namespace
}  // namespace keyvane

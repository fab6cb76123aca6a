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

#include "platform/focus/reconnecting_focus_watcher.h"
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
        FocusWatchProblem why;
        watcher_ = OpenX11FocusWatcher(display_.c_str(), &why);
        ASSERT_TRUE(watcher_) << Describe(why);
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
    bool waitForReport(const FocusedWindow& want) { return waitForReport(*watcher_, want); }
    bool waitForReport(FocusWatcher& watcher, const FocusedWindow& want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reports_.empty() || !(reports_.back() == want)) {
            if (std::chrono::steady_clock::now() > end || watcher.fd() < 0) return false;
            pollfd p{watcher.fd(), POLLIN, 0};
            if (poll(&p, 1, 200) > 0) watcher.dispatch();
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

    // The report says when the window manager made the change, on the steady clock (the
    // server counts whole milliseconds).
    std::optional<std::chrono::steady_clock::time_point> changedAt;
    watcher_->onFocus = [&](const FocusedWindow& w) {
        reports_.push_back(w);
        changedAt = watcher_->changedAt();
    };
    const auto before = std::chrono::steady_clock::now();
    activate(browser);
    EXPECT_TRUE(waitForReport({"firefox", "Navigator", "Łódź – YouTube", 4242}));
    ASSERT_TRUE(changedAt);
    EXPECT_GE(*changedAt, before - std::chrono::milliseconds(1));
    EXPECT_LE(*changedAt, std::chrono::steady_clock::now());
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

    FocusWatchProblem why;
    EXPECT_FALSE(OpenX11FocusWatcher(display_.c_str(), &why));
    EXPECT_EQ(why, (FocusWatchProblem{FocusWatchFailure::XDisplayUnreachable, display_})) << Describe(why);
}

TEST_F(X11FocusWatcherTest, AServerStartedAgainOnTheDisplayIsWatchedAgainAndTheLastReportStaysMeanwhile) {
    const std::optional<std::filesystem::path> socket = X11DisplaySocket(display_);
    ASSERT_TRUE(socket) << display_;
    std::unique_ptr<FocusWatcher> watcher = KeepReconnecting(
        std::move(watcher_), [d = display_](FocusWatchProblem* why) { return OpenX11FocusWatcher(d.c_str(), why); },
        *socket);
    std::vector<std::string> statuses;
    watcher->onFocus = [this](const FocusedWindow& w) { reports_.push_back(w); };
    watcher->onStatus = [&](const std::string& s) { statuses.push_back(s); };
    activate(window("term", "XTerm"));
    ASSERT_TRUE(waitForReport(*watcher, {"XTerm", "term", ""}));

    // The server ends: the watcher says so, reports nothing and keeps its descriptor.
    wm_.reset();
    stopServer();
    const int fd = watcher->fd();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (statuses.empty() && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) > 0) watcher->dispatch();
    }
    ASSERT_EQ(statuses, std::vector<std::string>{"lost X11 (_NET_ACTIVE_WINDOW on " + display_ + ")"});
    EXPECT_EQ(watcher->fd(), fd);
    EXPECT_EQ(reports_.back(), (FocusedWindow{"XTerm", "term", ""}));
    EXPECT_NE(watcher->description().find("waiting for " + socket->string()), std::string::npos);
    EXPECT_EQ(watcher->source(), (FocusWatchSource{FocusWatchKind::X11, display_, true}));

    // A new server on the same display: the watcher connects by itself and follows its windows.
    std::string number;
    xvfb_ = test::StartXvfb("320x240x24", &number, display_.c_str());
    ASSERT_EQ(":" + number, display_) << "Xvfb could not be started again on " << display_;
    wm_ = std::make_unique<test::X11WindowManager>(display_);
    ASSERT_TRUE(wm_->ready());
    activate(window("Navigator", "firefox"));
    EXPECT_TRUE(waitForReport(*watcher, {"firefox", "Navigator", ""}));
    EXPECT_EQ(statuses.back(), "back: X11 (_NET_ACTIVE_WINDOW on " + display_ + ")");
    EXPECT_EQ(watcher->source(), (FocusWatchSource{FocusWatchKind::X11, display_, false}));
    EXPECT_EQ(watcher->fd(), fd);
}

TEST(X11DisplaySocket, NamesTheSocketOfLocalDisplaysOnly) {
    EXPECT_EQ(X11DisplaySocket(":0"), std::filesystem::path("/tmp/.X11-unix/X0"));
    EXPECT_EQ(X11DisplaySocket(":12.1"), std::filesystem::path("/tmp/.X11-unix/X12"));
    EXPECT_EQ(X11DisplaySocket("unix:3"), std::filesystem::path("/tmp/.X11-unix/X3"));
    for (const char* remote : {"localhost:10.0", "host:0", "", ":", ":x", "/tmp/launch-1/org.x:0"})
        EXPECT_EQ(X11DisplaySocket(remote), std::nullopt) << remote;
}

}  // namespace
}  // namespace keyvane

// The wlroots focus watcher itself against a headless sway (wayland_session.h): native Wayland
// windows of chosen app ids (keyvane-test-window) come, change their title and go; the watcher,
// run on its descriptor's readiness alone, must report the activated one each time.
#include "platform/wayland/wlr_focus_watcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ostream>

#include "support/temp_folder.h"
#include "wayland_session.h"

namespace keyvane {

void PrintTo(const FocusedWindow& w, std::ostream* out) { *out << '{' << w.appId << ", " << w.title << '}'; }

namespace test {
namespace {

using wayland::kProgramDir;
using wayland::ReadFile;

class WlrFocusWatcherTest : public WaylandSession {
protected:
    void SetUp() override {
        WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        FocusWatchProblem why;
        watcher_ = OpenWlrFocusWatcher((home() / "run" / "wayland-1").c_str(), &why);
        ASSERT_TRUE(watcher_) << Describe(why);
        watcher_->onFocus = [this](const FocusedWindow& w) { reports_.push_back(w); };
    }
    void TearDown() override {
        watcher_.reset();
        endAll(windows_);
        WaylandSession::TearDown();
    }
    ChildProcess& open(std::vector<std::string> args) {
        args.insert(args.begin(), kProgramDir + "/keyvane-test-window");
        windows_.push_back(start(std::move(args)));
        return *windows_.back();
    }
    bool waitForReport(const FocusedWindow& want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reports_.empty() || !(reports_.back() == want)) {
            if (std::chrono::steady_clock::now() > end || watcher_->fd() < 0) return false;
            pollfd p{watcher_->fd(), POLLIN, 0};
            if (poll(&p, 1, 200) > 0 && !watcher_->dispatch()) return false;
        }
        return true;
    }

    std::unique_ptr<FocusWatcher> watcher_;
    std::vector<FocusedWindow> reports_;
    std::vector<std::unique_ptr<ChildProcess>> windows_;
};

TEST_F(WlrFocusWatcherTest, ReportsTheActivatedWindowAsWindowsComeChangeTheirTitleAndGo) {
    EXPECT_TRUE(watcher_->dispatch());  // the first call reports what is in front: nothing
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], FocusedWindow{});
    EXPECT_EQ(watcher_->description(), "wlroots (zwlr_foreign_toplevel_manager_v1 on " +
                                           (home() / "run" / "wayland-1").string() + ")");

    // sway activates each new window; this one names itself anew once it is.
    open({"game.example", "Loading", "Łódź – level 1"});
    EXPECT_TRUE(waitForReport({"game.example", "", "Łódź – level 1"})) << ReadFile(home() / "sway.log");
    ChildProcess& editor = open({"editor.example", "notes.txt"});
    EXPECT_TRUE(waitForReport({"editor.example", "", "notes.txt"}));
    ASSERT_TRUE(swaymsg("[app_id=\"game.example\"] focus"));
    EXPECT_TRUE(waitForReport({"game.example", "", "Łódź – level 1"}));
    ASSERT_TRUE(swaymsg("[app_id=\"editor.example\"] focus"));
    EXPECT_TRUE(waitForReport({"editor.example", "", "notes.txt"}));

    // The editor ends: sway activates the game again.
    editor.signal(SIGTERM);
    EXPECT_TRUE(editor.wait());
    EXPECT_TRUE(waitForReport({"game.example", "", "Łódź – level 1"}));
    // Every report is a change: no window twice in a row.
    for (size_t i = 1; i < reports_.size(); ++i) EXPECT_FALSE(reports_[i] == reports_[i - 1]) << i;
}

TEST_F(WlrFocusWatcherTest, ACompositorThatEndsEndsTheWatchAndKeepsTheLastReport) {
    open({"term.example", "shell"});
    watcher_->dispatch();
    ASSERT_TRUE(waitForReport({"term.example", "", "shell"}));
    sway_->signal(SIGTERM);
    sway_->wait(std::chrono::seconds(10));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (watcher_->fd() >= 0 && std::chrono::steady_clock::now() < end) {
        pollfd p{watcher_->fd(), POLLIN, 0};
        if (poll(&p, 1, 200) > 0) watcher_->dispatch();
    }
    EXPECT_EQ(watcher_->fd(), -1);
    EXPECT_FALSE(watcher_->dispatch());
    EXPECT_EQ(reports_.back(), (FocusedWindow{"term.example", "", "shell"}));
    FocusWatchProblem why;
    EXPECT_FALSE(OpenWlrFocusWatcher((home() / "run" / "wayland-1").c_str(), &why));
    EXPECT_EQ(why.failure, FocusWatchFailure::WaylandUnreachable) << Describe(why);
    EXPECT_NE(Describe(why).find("cannot connect to the Wayland display"), std::string::npos) << Describe(why);
}

// A socket whose server takes the connection but never answers (a compositor still starting, or
// hung): the watcher gives up after its time limit instead of waiting for ever.
TEST(WlrFocusWatcher, ACompositorThatNeverAnswersIsGivenUpOn) {
    TempFolder folder;
    const std::string path = (folder.path() / "wayland-silent").string();
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    FocusWatchProblem why;
    EXPECT_FALSE(OpenWlrFocusWatcher(path.c_str(), &why));
    EXPECT_EQ(why, (FocusWatchProblem{FocusWatchFailure::CompositorSilent, path}));
    EXPECT_EQ(Describe(why), "the compositor did not answer (" + path + ")");
    ::close(server);
}

}  // namespace
}  // namespace test
}  // namespace keyvane

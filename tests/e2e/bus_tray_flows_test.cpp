// The tray icon on a D-Bus notification area (StatusNotifierItem), as desktops host it today: a
// session bus of the test's own and a panel's watcher written here (sni_host.h), the real
// keyvane on a virtual X display with no X11 tray.
#include <QCoreApplication>

#include "desktop_session.h"
#include "sni_host.h"

namespace keyvane::test {
namespace {

class BusTrayFlows : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startSessionBus();
    }
    void TearDown() override {
        DesktopSession::TearDown();
        host.reset();
    }
    // A panel that hosts D-Bus tray icons, started now.
    void startHost() {
        host = std::make_unique<SniHost>(busAddress);
        ASSERT_TRUE(host->error().isEmpty()) << host->error().toStdString();
    }
    // The program's icon, once it registered with the panel.
    QString waitForIcon() {
        EXPECT_TRUE(WaitUntil([&] { return !host->firstItem().isEmpty(); })) << log();
        return host->firstItem();
    }
    // A panel, a keyboard, and the program started at log-in ("/Start"); its icon once it is
    // there and the keyboard's profile is read.
    QString startInTray() {
        startHost();
        plugKeyboard();
        startKeyvane({"/Start"});
        EXPECT_TRUE(waitForLog("profile 0")) << log();
        return waitForIcon();
    }

    std::unique_ptr<SniHost> host;
};

TEST_F(BusTrayFlows, ClickingTheIconOpensTheWindowAgainAndAgain) {
    const QString icon = startInTray();
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_FALSE(mainWindow()) << "/Start keeps the window in the tray";

    ASSERT_TRUE(host->activate(icon)) << host->error().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(clickControl(2));  // Cancel puts it back in the tray
    ASSERT_TRUE(WaitUntil([&] { return !mainWindow(); })) << log();
    ASSERT_TRUE(host->activate(icon)) << host->error().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
}

}  // namespace
}  // namespace keyvane::test

int main(int argc, char** argv) {
    // Qt's D-Bus needs an application object; the tests' waits do not run its loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The tray icon on a D-Bus notification area (StatusNotifierItem), as desktops host it today: a
// session bus of the test's own and a panel's watcher written here (sni_host.h), the real
// keyvane on a virtual X display with no X11 tray, and on native Wayland (a headless sway).
#include <QCoreApplication>
#include <QRegularExpression>

#include <fcntl.h>

#include "desktop_session.h"
#include "sni_host.h"
#include "support/xvfb_display.h"
#include "wayland_session.h"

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

// The menu's items, depth first, without the root.
void Flatten(const DBusMenuNode& node, std::vector<const DBusMenuNode*>& out) {
    for (const DBusMenuNode& child : node.children) {
        out.push_back(&child);
        Flatten(child, out);
    }
}

// A label as the menu shows it: without the mnemonic marks ("&Open", "_Open").
QString Plain(QString label) { return label.remove(QRegularExpression("[&_]")); }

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

TEST_F(BusTrayFlows, TheFirstMenuLayoutHoldsEveryTextAndTheProfileItemsKeepTheirIds) {
    const QString icon = startInTray();
    ASSERT_FALSE(icon.isEmpty());

    // Asked as a panel asks when the icon appears, before anything said the menu will show.
    const DBusMenuNode first = host->layout(icon);
    ASSERT_NE(first.id, -1) << host->error().toStdString();
    std::vector<const DBusMenuNode*> items;
    Flatten(first, items);
    QStringList labels;
    int checkable = 0;
    for (const DBusMenuNode* item : items) {
        if (item->separator()) continue;
        EXPECT_FALSE(item->label().isEmpty()) << "item " << item->id << " has no text";
        labels << Plain(item->label());
        checkable += item->properties.contains("toggle-type") ? 1 : 0;
    }
    for (const char* key : {"MENU_11", "MENU_22", "MENU_33", "TRAY_LANGUAGE", "MENU_AUTOSTART"})
        EXPECT_TRUE(labels.contains(Plain(QString::fromStdString(languageText(key))))) << key << ": "
                                                                                     << labels.join(" | ").toStdString();
    // The default profile and the three profiles, the two languages and Start at log-in.
    EXPECT_GE(checkable, 7) << labels.join(" | ").toStdString();

    // Opened twice more: the same items under the same ids.
    for (int opening = 0; opening < 2; ++opening) {
        const DBusMenuNode again = host->layout(icon, true);
        std::vector<const DBusMenuNode*> now;
        Flatten(again, now);
        ASSERT_EQ(now.size(), items.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i]->id, items[i]->id) << Plain(now[i]->label()).toStdString();
            EXPECT_EQ(now[i]->label(), items[i]->label());
        }
    }
}

// A language chosen in the panel's menu renames every item at once, the profile items too.
TEST_F(BusTrayFlows, ALanguageChosenInTheMenuRenamesEveryItemAtOnce) {
    const QString icon = startInTray();
    ASSERT_FALSE(icon.isEmpty());
    auto labels = [&] {
        std::vector<const DBusMenuNode*> items;
        const DBusMenuNode menu = host->layout(icon, true);
        Flatten(menu, items);
        QStringList out;
        for (const DBusMenuNode* item : items) out << Plain(item->label());
        return std::pair{out, menu};
    };
    const auto [english, menu] = labels();
    std::vector<const DBusMenuNode*> items;
    Flatten(menu, items);
    const QString polski = Plain(QString::fromStdString(languageText("LANGUAGE_NAME_0415")));
    const auto entry = std::find_if(items.begin(), items.end(), [&](const DBusMenuNode* n) { return Plain(n->label()) == polski; });
    ASSERT_NE(entry, items.end()) << english.join(" | ").toStdString();
    ASSERT_TRUE(host->click(icon, (*entry)->id)) << host->error().toStdString();
    ASSERT_TRUE(waitForLog("language 1045")) << log();

    const QStringList polish = labels().first;
    for (const char* key : {"MENU_11", "MENU_33", "TRAY_LANGUAGE", "PROFILE_1", "PROFILE_2", "PROFILE_3"}) {
        const QString now = Plain(QString::fromStdString(languageText(key, true)));
        const QString before = Plain(QString::fromStdString(languageText(key)));
        EXPECT_TRUE(polish.contains(now)) << key << ": " << polish.join(" | ").toStdString();
        if (now != before) {
            EXPECT_FALSE(polish.contains(before)) << key << " is still in English";
        }
    }
}

TEST_F(BusTrayFlows, APanelStartedAfterTheProgramGetsTheIcon) {
    startKeyvane();
    ASSERT_TRUE(waitForLog("initialised")) << log();
    EXPECT_FALSE(waitForLog("tray icon shown", 0)) << "no notification area yet";
    startHost();
    EXPECT_FALSE(waitForIcon().isEmpty());
    EXPECT_TRUE(waitForLog("tray icon shown")) << log();
}

// On native Wayland, with the panel's watcher on a bus that the session's user may reach: the
// bus runs as the test's user, so it listens on an abstract socket and lets every user in.
class WaylandBusTrayFlows : public WaylandSession {
protected:
    void SetUp() override {
        WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::ofstream(root / "bus.conf") << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:abstract=)" << root.path().filename().string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::fcntl(fds[1], F_SETFD, 0);
        bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--config-file=" + (root / "bus.conf").string(), "--nofork", "--nopidfile",
            "--print-address=" + std::to_string(fds[1])});
        ::close(fds[1]);
        busAddress = ReadDisplayNumber(fds[0]);
        ASSERT_FALSE(busAddress.empty()) << "dbus-daemon did not start";
        host = std::make_unique<SniHost>(busAddress);
        ASSERT_TRUE(host->error().isEmpty()) << host->error().toStdString();
    }
    void TearDown() override {
        WaylandSession::TearDown();
        host.reset();
        if (bus_) bus_->signal(SIGTERM);
    }
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<SniHost> host;
};

TEST_F(WaylandBusTrayFlows, TheIconRegistersOnNativeWaylandAndAClickOpensTheWindow) {
    plugKeyboard();
    startKeyvane({"/Start"});
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    ASSERT_TRUE(WaitUntil([&] { return !host->firstItem().isEmpty(); })) << log() << wayland::ReadFile(home() / "sway.log");
    EXPECT_TRUE(waitForLog("tray icon shown")) << log();
    ASSERT_TRUE(host->activate(host->firstItem())) << host->error().toStdString();
    EXPECT_TRUE(waitForLog("shown")) << log();
    EXPECT_EQ(log().find("no tray"), std::string::npos) << log();
}

}  // namespace
}  // namespace keyvane::test

int main(int argc, char** argv) {
    // Qt's D-Bus needs an application object; the tests' waits do not run its loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Profiles by the application in front inside the running main window: the switch goes through
// the window's profile command (the profile buttons follow), the tray item turns it on and off,
// and the tooltip says why a switch waits. The focus reports are handed in as a watcher would
// report them; the watchers themselves are tested against a real X server elsewhere.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "app/app_profile_switching.h"
#include "app/dbus_service.h"
#include "app/tray_icon.h"
#include "device/active_profile.h"
#include "model/edit_state.h"
#include "model/lang_text.h"
#include "model/text_format.h"
#include "main_window_fixture.h"
#include "ui/app_profiles_dlg.h"
#include "ui/control_ids/app_profiles.h"
#include "ui/profile_bar.h"

namespace keyvane::test {
namespace {

class AppProfileSwitchingTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(StoreAppRuleList({{"game", "", 2}}));
        switching = new AppProfileSwitching(*dlg);
        dlg->onTrayCreated = [this](CTrayIcon& icon) { switching->attachTray(icon); };
        dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
        tray = dlg->trayIcon();
    }
    void TearDown() override {
        // After the window and its dialogs are gone: a dialog left open gives its count back.
        MainWindowTest::TearDown();
        ResetEditState();
    }
    QAction* trayItem() {
        tray->prepareMenu();
        for (QAction* a : tray->menu()->actions())
            if (a->text().toStdString() == LangText("MENU_APP_PROFILES", CurrentLanguageIndex())) return a;
        return nullptr;
    }

    ScopedEnv noDisplay{"DISPLAY", std::nullopt};  // no watcher: the test reports the focus itself
    AppProfileSwitching* switching = nullptr;
    CTrayIcon* tray = nullptr;
};

TEST_F(AppProfileSwitchingTest, TheWindowInFrontSwitchesTheKeyboardThroughTheMainWindow) {
    EXPECT_EQ(switching->watcherDescription().rfind("none: ", 0), 0u) << switching->watcherDescription();
    switching->switcher().focusChanged({"game", "game", "Level 1"});
    ASSERT_TRUE(QTest::qWaitFor([] { return GetActiveProfile() == 2; }, 10000));
    EXPECT_EQ(Device().activeProfile.load(), 2);
    // The window follows, as after a click on a profile button.
    EXPECT_TRUE(dlg->profileBar()->profileMenu()->actions().back()->isChecked());
}

TEST_F(AppProfileSwitchingTest, TheTrayItemTurnsSwitchingOnAndOff) {
    QAction* item = trayItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());  // on when nothing is stored
    item->trigger();
    EXPECT_FALSE(LoadAppRules().enabled);
    EXPECT_FALSE(trayItem()->isChecked());

    switching->switcher().focusChanged({"game", "game", ""});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switching->switcher().deadline(); }, 10000));  // settled
    EXPECT_EQ(GetActiveProfile(), 0) << "off: no switch";
    trayItem()->trigger();
    EXPECT_TRUE(trayItem()->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([] { return GetActiveProfile() == 2; }, 10000)) << "on: the window in front counts";
}

TEST_F(AppProfileSwitchingTest, TheTooltipSaysWhyASwitchWaitsInTheLanguageInForce) {
    const QString plain = tray->toolTip();
    Edits().profileManagerOpenCount = 1;
    switching->switcher().focusChanged({"game", "game", ""});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->toolTip() != plain; }, 10000));
    EXPECT_EQ(tray->toolTip().toStdString(),
              plain.toStdString() + "\n" + LangText("APPS_WAIT_PROFILE_MANAGER", CurrentLanguageIndex()));
    EXPECT_EQ(GetActiveProfile(), 0);

    tray->prepareMenu();
    for (QAction* a : tray->menu()->actions())
        if (a->menu()) a->menu()->actions()[1]->trigger();  // Polski
    EXPECT_NE(tray->toolTip().toStdString().find(LangText("APPS_WAIT_PROFILE_MANAGER", 1)), std::string::npos)
        << tray->toolTip().toStdString();

    ResetEditState();
    ASSERT_TRUE(QTest::qWaitFor([] { return GetActiveProfile() == 2; }, 10000));
    EXPECT_EQ(tray->toolTip().count('\n'), 0) << tray->toolTip().toStdString();
}

TEST_F(AppProfileSwitchingTest, TheTrayAndTheButtonMenuOpenTheApplicationProfiles) {
    const QString caption = QString::fromStdString(LangText("MENU_APP_RULES", CurrentLanguageIndex()));
    tray->prepareMenu();
    QAction* item = nullptr;
    for (QAction* a : tray->menu()->actions())
        if (a->text() == caption && a->isVisible()) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_NE(dlg->appProfilesDialog(), nullptr);
    EXPECT_TRUE(dlg->appProfilesDialog()->isVisible());
    EXPECT_EQ(dlg->appProfilesDialog()->rules().rules, (std::vector<AppRule>{{"game", "", 2}}));
    dlg->appProfilesDialog()->OnOK();

    bool offered = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            if (a->data().toInt() != CKeyvaneDlg::CMD_APP_PROFILES) continue;
            offered = a->text() == caption;
            menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    dlg->show();  // the main window, where the Button menu is
    QApplication::processEvents();
    click(1139);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(dlg->appProfilesDialog()->isVisible());
}

TEST_F(AppProfileSwitchingTest, WhileTheApplicationProfilesAreOpenSwitchingWaitsAndTheTooltipSaysSo) {
    const QString plain = tray->toolTip();
    dlg->onCommand(CKeyvaneDlg::CMD_APP_PROFILES);
    switching->switcher().focusChanged({"game", "game", ""});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->toolTip() != plain; }, 10000));
    EXPECT_EQ(tray->toolTip().toStdString(),
              plain.toStdString() + "\n" + LangText("APPS_WAIT_APP_PROFILES", CurrentLanguageIndex()));
    EXPECT_EQ(GetActiveProfile(), 0);
    dlg->appProfilesDialog()->OnOK();
    ASSERT_TRUE(QTest::qWaitFor([] { return GetActiveProfile() == 2; }, 10000));
    EXPECT_EQ(tray->toolTip(), plain);
}

// On GNOME on Wayland a shell extension's first report takes over from the X11 watcher (here from
// no watcher at all): the application profiles, open meanwhile, say so at once.
TEST_F(AppProfileSwitchingTest, TheOpenApplicationProfilesSayWhenAShellExtensionTakesOver) {
    ScopedEnv wayland("WAYLAND_DISPLAY", std::string("keyvane-test-none"));
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string("GNOME"));
    auto* gnome = new AppProfileSwitching(*dlg);
    auto* service = new DBusService(*dlg);
    gnome->attachBus(*service);
    EXPECT_EQ(gnome->watch().source.kind, FocusWatchKind::None);
    EXPECT_EQ(gnome->watch().x11.failure, FocusWatchFailure::NoXDisplay);
    CAppProfilesDlg* apps = gnome->openDialog();
    const int lang = CurrentLanguageIndex();
    const auto note = [&] { return apps->noteText(app_profiles_ids::kWatchNote).toStdString(); };
    EXPECT_NE(note().find(LangText("APPS_WATCH_NONE_NO_DISPLAY", lang)), std::string::npos) << note();

    service->onWindowReport("steam_app_570", "Dota 2");
    EXPECT_EQ(gnome->watch().source.kind, FocusWatchKind::ShellExtension);
    EXPECT_EQ(gnome->watcherDescription(), "GNOME Shell extension (ReportActiveWindow on the session bus)");
    const std::string active = FormatTextWithString(LangText("APPS_WATCH_ACTIVE", lang), LangText("APPS_WATCH_SHELL", lang));
    EXPECT_NE(note().find(active), std::string::npos) << note();
    EXPECT_EQ(note().find(LangText("APPS_WATCH_NONE_NO_DISPLAY", lang)), std::string::npos) << note();
    // The dialog asks the switching for the watcher: it goes first.
    delete apps;
    delete gnome;
}

}  // namespace
}  // namespace keyvane::test

// The tray icon: it opens the window from any state, its menu offers the window's profiles, and
// its log-in item writes and removes the autostart entry.
#include <QMenu>

#include "app/tray_icon.h"
#include "main_window_shell_fixture.h"
#include "model/lang_text.h"
#include "platform/autostart.h"
#include "support/temp_folder.h"

namespace keyvane::test {
namespace {

// Plays the desktop's part towards the tray icon: activate() gets the click reasons a tray
// reports, and prepareMenu() is called by hand where the menu has to be brought up to date. The
// tests start with MSG_INIT, and the first one expects the window to be hidden after it. Menu
// contents and check marks are read after prepareMenu(), because that call takes in the current
// profiles and the current state of the autostart entry.
TEST_F(MainWindowShellTest, OpenFromTheTrayBringsTheWindowBackFromAnyState) {
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    CTrayIcon* tray = dlg->trayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(dlg->isVisible()) << "start-up ends hidden";

    tray->activate(QSystemTrayIcon::Context);
    EXPECT_FALSE(dlg->isVisible()) << "the menu's click does not open";
    tray->activate(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dlg->isVisible()) << "a click opens, as a D-Bus tray reports it";
    dlg->hide();
    tray->activate(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(dlg->isVisible());

    // Hiding a minimized window does not clear its minimized state, so a plain show() could bring
    // it back still minimized. Opening has to clear that state as well.
    dlg->showMinimized();
    dlg->hide();
    tray->activate(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
    EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::Tool)) << "an opened window has a taskbar button";
}

TEST_F(MainWindowShellTest, TheTrayMenuShowsTheProfilesTheWindowOffers) {
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    CTrayIcon* tray = dlg->trayIcon();
    QMenu profiles;
    profiles.addAction("Default");
    profiles.addAction("Shooter");
    // The callback hands out a menu on this test's stack, so the tray only borrows it and its two
    // actions.
    tray->profileMenu = [&] { return &profiles; };
    tray->prepareMenu();
    const auto actions = tray->menu()->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[1]->text(), "Default") << "right under Open";
    EXPECT_EQ(actions[2]->text(), "Shooter");
    tray->prepareMenu();
    EXPECT_EQ(tray->menu()->actions().size(), actions.size()) << "taken afresh, not added twice";
    tray->profileMenu = [] { return nullptr; };
    tray->prepareMenu();
    // Without a profile menu the two borrowed actions must be gone: a menu of n items shrinks to n
    // - 2.
    EXPECT_EQ(tray->menu()->actions().size(), actions.size() - 2);
}

TEST_F(MainWindowShellTest, TheTrayMenuWritesAndRemovesTheLogInEntry) {
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    CTrayIcon* tray = dlg->trayIcon();
    tray->prepareMenu();
    // The pointer found here is used again after later prepareMenu() calls, so refreshing the menu
    // must keep this action rather than replace it.
    QAction* item = nullptr;
    for (QAction* a : tray->menu()->actions())
        if (a->text().toStdString() == LangText("MENU_AUTOSTART", CurrentLanguageIndex())) item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(AutostartEnabled());
    EXPECT_NE(ReadBytes(AutostartEntryPath()).find("/Start"), std::string::npos);
    tray->prepareMenu();
    EXPECT_TRUE(item->isChecked()) << "checked while the entry is there";

    item->trigger();
    EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath()));
    tray->prepareMenu();
    EXPECT_FALSE(item->isChecked());
}

}  // namespace
}  // namespace keyvane::test

// The language chosen in the tray menu: every screen, the tray menu and tooltips switch to it,
// and so do Qt's own texts and the backup dialogs' file filters.
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/tray_icon.h"
#include "device/profile_select.h"
#include "main_window_shell_fixture.h"
#include "model/key_button_map.h"
#include "model/key_captions.h"
#include "model/lang_text.h"
#include "model/working_config.h"
#include "ui/about_dlg.h"
#include "ui/backup_files.h"
#include "ui/control_ids/main.h"
#include "ui/key_buttons.h"
#include "ui/key_panel.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// Drives the switch through the tray menu's own actions and goes both ways: id 1033 is text index
// 0, id 1045 is index 1. The about dialog is opened first so that an already built window has to
// change its title too.
TEST_F(MainWindowShellTest, TheTrayMenuSwitchesTheLanguageOfEveryScreen) {
    StoreLanguageId(1033);
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    CTrayIcon* tray = dlg->trayIcon();
    tray->prepareMenu();
    QMenu* languages = nullptr;
    // The language submenu is recognised as the action that carries a menu of its own; with
    // several such actions the last one would win.
    for (QAction* a : tray->menu()->actions())
        if (a->menu()) languages = a->menu();
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->actions().size(), 2);
    EXPECT_EQ(languages->actions()[0]->text(), "English");
    EXPECT_EQ(languages->actions()[1]->text(), "Polski");
    EXPECT_TRUE(languages->actions()[0]->isChecked());
    EXPECT_EQ(tray->menu()->actions()[0]->text().toStdString(), LangText("MENU_11", 0));

    // Key A reassigned: its tooltip names what it does, in the language in force.
    {
        // The working configuration is shared, so it is changed under workingLock; the inner block
        // releases the lock before the captions are refreshed.
        std::lock_guard lock(workingLock);
        Working().image->entries[0x1E] = KeyEntry{KindMultimedia, 0, 1, 0, 0};
    }
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();
    // The profile items shown in the tray menu, as the menu holds them now.
    auto trayProfileItems = [tray] {
        std::vector<std::string> texts;
        // Profile items are told apart by the number in their data; an action without data reads
        // as 0.
        for (QAction* a : tray->menu()->actions())
            if (a->data().toInt() >= kProfileMenuDefault && a->data().toInt() <= kProfileMenuLast)
                texts.push_back(a->text().toStdString());
        return texts;
    };
    ASSERT_EQ(trayProfileItems().size(), 4u);

    // No prepareMenu() follows before the profile items are compared, so the switch itself has to
    // rename the items already in the menu.
    languages->actions()[1]->trigger();
    EXPECT_EQ(CurrentLanguageId(), 1045u) << "kept for the next start";
    EXPECT_EQ(button(kProfile1)->text().toStdString(), LangText("PROFILE_1", 1));
    EXPECT_EQ(dlg->aboutDialog()->windowTitle().toStdString(), LangText("LANG_ABOUT_TITLE", 1));
    EXPECT_EQ(button(kProfileName)->text().toStdString(), LangText("PROFILE_1", 1)) << "the profile-name button";
    EXPECT_EQ(button(kProfileName)->toolTip().toStdString(), LangText("PROFILE_TIP", 1) + LangText("PROFILE_1", 1));
    EXPECT_EQ(button(KeyButtonControlId(0x1E))->toolTip().toStdString(),
              KeyCaption(0x1E, KeyEntry{KindMultimedia, 0, 1, 0, 0}, {}, 1)) << "key A's tooltip";
    EXPECT_EQ(trayProfileItems(), (std::vector<std::string>{LangText("DEFAULT_PROFILE_NAME", 1), LangText("PROFILE_1", 1),
                                                            LangText("PROFILE_2", 1), LangText("PROFILE_3", 1)}));
    // The check marks are read after another prepareMenu(), through the same submenu pointer, so
    // preparing the menu must keep the submenu object alive.
    tray->prepareMenu();
    EXPECT_TRUE(languages->actions()[1]->isChecked());
    EXPECT_EQ(tray->menu()->actions()[0]->text().toStdString(), LangText("MENU_11", 1));

    languages->actions()[0]->trigger();
    EXPECT_EQ(CurrentLanguageId(), 1033u);
    EXPECT_EQ(button(kProfile1)->text().toStdString(), LangText("PROFILE_1", 0));
}

// Qt's own texts follow the language: message-box buttons and the file dialogs' words; the
// backup dialogs' filters name each pattern once.
TEST_F(MainWindowShellTest, QtsOwnTextsAndTheFileFiltersFollowTheLanguage) {
    // Builds a new box on each call, so the button text is looked up under the language in force
    // at that moment.
    auto yes = [] {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    // translate() hands back its source text when no translator knows it, so "Look in:" is the
    // result for English even with no catalogue loaded.
    auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    // The English button text is remembered rather than spelled out, and serves below to prove
    // that switching back restores it.
    const QString englishYes = yes();
    EXPECT_EQ(lookIn(), "Look in:");
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 1);
    EXPECT_EQ(yes(), "&Tak");
    EXPECT_NE(lookIn(), "Look in:");
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    EXPECT_EQ(yes(), englishYes);
    EXPECT_EQ(lookIn(), "Look in:");

    for (int language : {0, 1}) {
        const QString filter = BackupFileFilter(language);
        EXPECT_EQ(filter.toStdString(), LangText("FILE_FILTER_BACKUP", language) + " (*.fwc);;" +
                                            LangText("FILE_FILTER_ALL", language) + " (*)");
        // QFileDialog splits the filter at ";;", giving two entries. A label that already
        // contained "*.fwc" would make the count 2 once the pattern is appended.
        QFileDialog dialog(nullptr, QString(), QString(), filter);
        ASSERT_EQ(dialog.nameFilters().size(), 2);
        EXPECT_EQ(dialog.nameFilters()[0].count(QStringLiteral("*.fwc")), 1) << dialog.nameFilters()[0].toStdString();
    }
}

}  // namespace
}  // namespace keyvane::test

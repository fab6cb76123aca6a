// Backup and Restore in the main window: a backup file written and read back, a restore that
// does not reach the keyboard or reads an invalid file, an earlier configuration sent back, and
// the button menu that offers them.
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "main_keys_fixture.h"
#include "model/config_history.h"
#include "model/profile_store.h"
#include "ui/backup_menu.h"
#include "ui/control_ids/main.h"
#include "ui/key_panel.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// Configurations travel here from the working copy to a file and back, and from there to the
// keyboard without a click on Apply. Tests that go through the file commands install a chooser
// that returns a path in place of the file dialog. They then damage the working copy, the file or
// the connection before restoring, so that the result shows where the data came from. A restore
// that fails to reach the keyboard leaves Apply enabled.
TEST_F(MainKeysTest, AnEarlierConfigurationGoesBackToTheKeyboardAfterAsking) {
    const KeyActionTable factory = keyboard.memory().keyActions[0];
    reassignA(0);
    click(kApply);
    // Unless Apply really changed the table, finding the factory table later would prove nothing.
    ASSERT_NE(keyboard.memory().keyActions[0], factory);
    const std::vector<HistoryEntry> history = ListHistory();
    ASSERT_FALSE(history.empty()) << "the configuration before Apply was kept";

    answers = {IDNO};
    // Only one Apply has run, so the front entry has to be the configuration from before it.
    dlg->backupMenu()->RestoreEarlierConfiguration(history.front().file, history.front().label);
    EXPECT_NE(keyboard.memory().keyActions[0], factory) << "No changes nothing";
    answers = {IDYES};
    dlg->backupMenu()->RestoreEarlierConfiguration(history.front().file, history.front().label);
    EXPECT_EQ(keyboard.memory().keyActions[0], factory);
    EXPECT_NE(boxes.back().find(history.front().label), std::string::npos) << "the question names the date";
}

TEST_F(MainKeysTest, BackupThenRestoreRoundTripsThroughAFile) {
    const std::filesystem::path file = home / "backup.fwc";
    SetBackupFileChooser([&](BackupDialog) { return QString::fromStdString(file.string()); });
    // Profile 1 is edited, not the active profile 0, so that the restore can show that it writes
    // more than the active one.
    reassignA(1);
    {
        std::lock_guard lock(workingLock);
        ReplaceMacroTable({NewMacro(std::string_view("Combo"), 3)});
    }
    dlg->onCommand(CKeyvaneDlg::CMD_BACKUP);
    ASSERT_EQ(ValidateProfileFile(file), 1);
    // Each says it went through.
    std::string saved = text("MAIN_BACKUP_DONE");
    // The box text carries the path in place of its two-character %s.
    saved.replace(saved.find("%s"), 2, file.string());
    EXPECT_EQ(boxes, std::vector<std::string>{saved});
    boxes.clear();

    {
        std::lock_guard lock(workingLock);
        // Edit and macro are wiped from memory, so finding them again after the restore means they
        // came from the file.
        entry(1, 0x1E) = KeyEntry{};
        FreeMacroTable();
    }
    dlg->onCommand(CKeyvaneDlg::CMD_RESTORE_BACKUP);
    EXPECT_EQ(boxes, std::vector<std::string>{text("MAIN_RESTORE_DONE")});
    EXPECT_EQ(entry(1, 0x1E).kind, KindKey);
    EXPECT_EQ(Working().macros.macroCount(), 1);
    EXPECT_EQ(keyboard.memory().keyActions[1], FactoryTableWithAAsB()) << "Restore writes every profile";
    EXPECT_FALSE(enabled(kApply));
}

TEST_F(MainKeysTest, ABackupThatDoesNotReachTheKeyboardStaysPending) {
    const std::filesystem::path file = home / "backup.fwc";
    SetBackupFileChooser([&](BackupDialog) { return QString::fromStdString(file.string()); });
    reassignA(0);
    dlg->onCommand(CKeyvaneDlg::CMD_BACKUP);
    // Clears the state the edit left behind, so that Apply can only be enabled at the end because
    // of the failed restore.
    dlg->keyPanel()->setApplyEnabled(false);
    keyboard.unplug();
    boxes.clear();
    dlg->onCommand(CKeyvaneDlg::CMD_RESTORE_BACKUP);
    EXPECT_TRUE(boxes.empty()) << "the file is a valid backup, and it did not reach the keyboard";
    EXPECT_EQ(entry(0, 0x1E).kind, KindKey);
    EXPECT_TRUE(enabled(kApply)) << "Apply can still send it";
}

TEST_F(MainKeysTest, RestoringAnInvalidFileSaysSoAndChangesNothing) {
    const std::filesystem::path file = home / "broken.fwc";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the restore opens it.
    std::ofstream(file, std::ios::binary) << std::string(40000, 'x');
    SetBackupFileChooser([&](BackupDialog kind) {
        return kind == BackupDialog::Open ? QString::fromStdString(file.string()) : QString();
    });
    // With an edit pending, "changes nothing" can be seen: the entry must stay KindKey and Apply
    // enabled, where a reset would lose both.
    reassignA(0);
    dlg->onCommand(CKeyvaneDlg::CMD_RESTORE_BACKUP);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), text("MAIN_PROMPT_INPORT"));
    EXPECT_EQ(entry(0, 0x1E).kind, KindKey);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    EXPECT_TRUE(enabled(kApply));
}

TEST_F(MainKeysTest, TheButtonMenuOffersRestoreAndBackup) {
    const std::filesystem::path file = home / "menu.fwc";
    SetBackupFileChooser([&](BackupDialog kind) {
        // A path is given for Save only, so the file can appear only through the Backup item.
        return kind == BackupDialog::Save ? QString::fromStdString(file.string()) : QString();
    });
    QStringList items;
    // Has to be started before the click, which does not return while the menu is open; the timer
    // fires inside the menu's own event loop.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a menu the list stays empty and the comparison below fails.
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            items << a->text();
            // The item is found by its command number, so the choice does not depend on the
            // language or the order of the menu.
            if (a->data().toInt() == CKeyvaneDlg::CMD_BACKUP) menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    click(kButtonMenu);
    EXPECT_EQ(items, QStringList({QString::fromStdString(text("MENU_1")), QString::fromStdString(text("MENU_2")),
                                  QString::fromStdString(text("MENU_HISTORY"))}));
    EXPECT_EQ(ValidateProfileFile(file), 1) << "the Backup item wrote the file";
}

}  // namespace
}  // namespace keyvane::test

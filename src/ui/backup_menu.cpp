/*
 * Builds the window's button menu anew at each opening and carries out backup and restore. The
 * three command entries hold a command number that leaves through commandChosen, while an earlier
 * configuration is restored directly from its own menu entry. Both restore paths end in
 * RestoreFromFile, where a result of 1 is success and anything else raises restoreNotApplied.
 */
#include "ui/backup_menu.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>

#include "controls/base_dialog.h"
#include "device/keyboard_copy.h"
#include "model/config_history.h"
#include "model/lang_text.h"
#include "model/profile_store.h"
#include "model/text_format.h"
#include "ui/automation_log.h"
#include "ui/backup_files.h"
#include "ui/control_ids/main.h"
#include "ui/message_box.h"

namespace keyvane {

// The menu button is looked up once, here, so the window must have registered its controls before
// this object is made.
BackupMenu::BackupMenu(CBaseDialog& window, int restoreCommand, int backupCommand, int appProfilesCommand)
    : QObject(&window),
      window_(window),
      restoreCommand_(restoreCommand),
      backupCommand_(backupCommand),
      appProfilesCommand_(appProfilesCommand) {
    connect(qobject_cast<QAbstractButton*>(window_.Control(main_ids::kButtonMenu)), &QAbstractButton::clicked, this,
            [this] { ShowButtonMenu(); });
}

void BackupMenu::ShowButtonMenu() {
    QMenu menu(&window_);
    const int lang = CurrentLanguageIndex();
    QAction* restore = menu.addAction(QString::fromStdString(LangText("MENU_1", lang)));
    restore->setData(restoreCommand_);
    QAction* backup = menu.addAction(QString::fromStdString(LangText("MENU_2", lang)));
    backup->setData(backupCommand_);
    // Newest first, by the date each was kept.
    QMenu* earlier = menu.addMenu(QString::fromStdString(LangText("MENU_HISTORY", lang)));
    const std::vector<HistoryEntry> history = ListHistory();
    for (const HistoryEntry& entry : history) {
        QAction* item = earlier->addAction(QString::fromStdString(entry.label));
        // The entry is captured by value because the handler needs both its file and its label,
        // and the list it comes from is local to this call.
        connect(item, &QAction::triggered, this, [this, entry] { RestoreEarlierConfiguration(entry.file, entry.label); });
    }
    if (history.empty()) earlier->addAction(QString::fromStdString(LangText("HISTORY_EMPTY", lang)))->setEnabled(false);
    if (offersAppProfiles && offersAppProfiles())
        menu.addAction(QString::fromStdString(LangText("MENU_APP_RULES", lang)))->setData(appProfilesCommand_);
    QAction* chosen = menu.exec(QCursor::pos());
    // Earlier configurations carry no data and have acted through their own connection, so they
    // are passed over here; a menu closed without a choice gives null.
    if (chosen && chosen->data().isValid()) Q_EMIT commandChosen(chosen->data().toInt());
}

void BackupMenu::RestoreEarlierConfiguration(const std::filesystem::path& file, const std::string& label) {
    const std::string question = FormatTextWithString(LangText("HISTORY_RESTORE_PROMPT", CurrentLanguageIndex()), label);
    // An answer other than Yes leaves before the file is read.
    if (ShowMessageBox(question, {MessageBoxButtons::YesNo, true, false}) != IDYES) return;
    const int restored = RestoreFromFile(file);
    AutomationLog("history restore " + std::to_string(restored));
    if (restored != 1) Q_EMIT restoreNotApplied();
}

void BackupMenu::BackupToFile() {
    const BackupOutcome backup = BackupToChosenFile(&window_);
    if (backup.path.isEmpty()) return;
    // Logged before the box is shown, since the box may wait for a person.
    AutomationLog(std::string("backup ") + (backup.written ? "written" : "failed"));
    ShowMessageBox(FormatTextWithString(
        LangText(backup.written ? "MAIN_BACKUP_DONE" : "MAIN_BACKUP_FAILED", CurrentLanguageIndex()),
        backup.path.toStdString()));
}

// Has three ends after a file is chosen: an invalid file gives a message and no signal, a result
// of 1 gives the success message, and another result gives the signal alone.
void BackupMenu::RestoreFromBackup() {
    const QString path = ChooseBackupFile(&window_, BackupDialog::Open);
    if (path.isEmpty()) return;
    const std::filesystem::path file = path.toStdString();
    // The import message is for a file that is no backup; a backup that loaded but did not reach
    // the keyboard is pending like an Apply that failed.
    if (ValidateProfileFile(file) <= 0) {
        AutomationLog("restore invalid");
        ShowMessageBox(LangText("MAIN_PROMPT_INPORT", CurrentLanguageIndex()));
        return;
    }
    const int restored = RestoreFromFile(file);
    AutomationLog("restore " + std::to_string(restored));
    if (restored != 1) Q_EMIT restoreNotApplied();
    // Failures have been told by the upload; a success is told too.
    if (restored == 1) ShowMessageBox(LangText("MAIN_RESTORE_DONE", CurrentLanguageIndex()));
}

}  // namespace keyvane

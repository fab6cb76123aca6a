// The main window's button menu: Backup to and Restore from a ".fwc" file, the earlier
// configurations kept before each write to the keyboard, and the application profiles.
#include <QCursor>
#include <QMenu>
#include <filesystem>
#include <mutex>

#include "app/automation_log.h"
#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "device/keyboard_copy.h"
#include "model/config_history.h"
#include "model/lang_text.h"
#include "model/profile_store.h"
#include "model/text_format.h"
#include "model/working_config.h"
#include "ui/backup_files.h"
#include "ui/key_buttons.h"

namespace keyvane {

void CKeyvaneDlg::ShowButtonMenu() {
    QMenu menu(this);
    const int lang = CurrentLanguageIndex();
    QAction* restore = menu.addAction(QString::fromStdString(LangText("MENU_1", lang)));
    restore->setData(CMD_RESTORE_BACKUP);
    QAction* backup = menu.addAction(QString::fromStdString(LangText("MENU_2", lang)));
    backup->setData(CMD_BACKUP);
    // Newest first, by the date each was kept.
    QMenu* earlier = menu.addMenu(QString::fromStdString(LangText("MENU_HISTORY", lang)));
    const std::vector<HistoryEntry> history = ListHistory();
    for (const HistoryEntry& entry : history) {
        QAction* item = earlier->addAction(QString::fromStdString(entry.label));
        connect(item, &QAction::triggered, this, [this, entry] { RestoreEarlierConfiguration(entry.file, entry.label); });
    }
    if (history.empty()) earlier->addAction(QString::fromStdString(LangText("HISTORY_EMPTY", lang)))->setEnabled(false);
    if (openAppProfiles) menu.addAction(QString::fromStdString(LangText("MENU_APP_RULES", lang)))->setData(CMD_APP_PROFILES);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen && chosen->data().isValid()) onCommand(chosen->data().toInt());
}

void CKeyvaneDlg::RestoreEarlierConfiguration(const std::filesystem::path& file, const std::string& label) {
    const std::string question = FormatTextWithString(LangText("HISTORY_RESTORE_PROMPT", CurrentLanguageIndex()), label);
    if (bridge_->messageBox(question, "", {MessageBoxButtons::YesNo, true, false}) != IDYES) return;
    const int restored = RestoreFromFile(file);
    AutomationLog("history restore " + std::to_string(restored));
    if (restored != 1) ConfigurationChanged();
}

void CKeyvaneDlg::BackupToFile() {
    const BackupOutcome backup = BackupToChosenFile(this);
    if (backup.path.isEmpty()) return;
    AutomationLog(std::string("backup ") + (backup.written ? "written" : "failed"));
    bridge_->messageBox(FormatTextWithString(LangText(backup.written ? "MAIN_BACKUP_DONE" : "MAIN_BACKUP_FAILED",
                                                      CurrentLanguageIndex()),
                                             backup.path.toStdString()),
                        "", {});
}

void CKeyvaneDlg::RestoreFromBackup() {
    const QString path = ChooseBackupFile(this, BackupDialog::Open);
    if (path.isEmpty()) return;
    const std::filesystem::path file = path.toStdString();
    // The import message is for a file that is no backup; a backup that loaded but did not reach
    // the keyboard is pending like an Apply that failed.
    if (ValidateProfileFile(file) <= 0) {
        AutomationLog("restore invalid");
        bridge_->messageBox(LangText("MAIN_PROMPT_INPORT", CurrentLanguageIndex()), "", {});
        return;
    }
    const int restored = RestoreFromFile(file);
    AutomationLog("restore " + std::to_string(restored));
    if (restored != 1) ConfigurationChanged();
    // Failures have been told by the upload; a success is told too.
    if (restored == 1) bridge_->messageBox(LangText("MAIN_RESTORE_DONE", CurrentLanguageIndex()), "", {});
}

}  // namespace keyvane

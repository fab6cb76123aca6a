// The main window's button menu: Backup to and Restore from a ".fwc" file.
#include <QCursor>
#include <QMenu>
#include <filesystem>
#include <mutex>

#include "app/automation_log.h"
#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "device/keyboard_copy.h"
#include "model/lang_text.h"
#include "model/profile_store.h"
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
    if (QAction* chosen = menu.exec(QCursor::pos())) onCommand(chosen->data().toInt());
}

void CKeyvaneDlg::BackupToFile() {
    const QString path = ChooseBackupFile(this, BackupDialog::Save);
    if (path.isEmpty()) return;
    std::lock_guard lock(workingLock);
    const bool written = SaveConfigToFile(false, path.toStdString());
    AutomationLog(std::string("backup ") + (written ? "written" : "failed"));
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
}

}  // namespace keyvane

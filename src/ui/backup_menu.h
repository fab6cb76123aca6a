#pragma once
// The main window's button menu: Backup to and Restore from a ".fwc" file, and the earlier
// configurations kept before each write to the keyboard.
#include <QObject>
#include <filesystem>
#include <string>

namespace keyvane {

class CBaseDialog;

class BackupMenu : public QObject {
    Q_OBJECT
public:
    // The menu opens from window's menu button; Restore and Backup carry the window commands
    // restoreCommand and backupCommand.
    BackupMenu(CBaseDialog& window, int restoreCommand, int backupCommand);

    // Shows the menu at the pointer; a chosen Restore or Backup is emitted as its command.
    void ShowButtonMenu();
    void BackupToFile();
    void RestoreFromBackup();
    // Writes an earlier configuration (a copy kept before a write) back, after asking.
    void RestoreEarlierConfiguration(const std::filesystem::path& file, const std::string& label);

Q_SIGNALS:
    void commandChosen(int command);
    // What was restored did not reach the keyboard: it waits for Apply like any other edit.
    void restoreNotApplied();

private:
    CBaseDialog& window_;
    int restoreCommand_;
    int backupCommand_;
};

}  // namespace keyvane

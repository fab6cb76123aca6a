#pragma once
// The main window's button menu: Backup to and Restore from a ".fwc" file, the earlier
// configurations kept before each write to the keyboard, and the application profiles.
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

namespace keyvane {

class CBaseDialog;

class BackupMenu : public QObject {
    Q_OBJECT
public:
    // The menu opens from window's menu button; Restore, Backup and Application profiles carry
    // the window commands restoreCommand, backupCommand and appProfilesCommand.
    BackupMenu(CBaseDialog& window, int restoreCommand, int backupCommand, int appProfilesCommand);

    // Whether the menu offers the application profiles (the program watches the window in
    // front); not offered while unset.
    std::function<bool()> offersAppProfiles;

    // Shows the menu at the pointer; a chosen Restore, Backup or Application profiles is emitted
    // as its command.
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
    int appProfilesCommand_;
};

}  // namespace keyvane

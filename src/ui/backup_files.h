#pragma once
// The file dialogs of profile files: Backup and Restore (".fwc" backups) and the profile
// manager's Add and Load. Tests choose the file through a seam instead of a dialog.
#include <QString>
#include <functional>

class QWidget;

namespace keyvane {

enum class BackupDialog { Save, Open };

// Asks for a backup file: a save dialog (prompting before overwriting) or an open dialog, with
// the ".fwc" filter and all files. An empty string when the user cancelled.
QString ChooseBackupFile(QWidget* parent, BackupDialog kind);
// The same, starting at start: a full path opens its folder and proposes its name (which may be
// the pattern "*.fwc"); a bare name ("*.fwc" above) starts in the current folder.
QString ChooseBackupFile(QWidget* parent, BackupDialog kind, const QString& start);

// Backup: asks for a file and writes the working configuration there. path is empty when the
// user cancelled; written tells whether the file was written.
struct BackupOutcome {
    QString path;
    bool written = false;
};
BackupOutcome BackupToChosenFile(QWidget* parent);

// The dialogs' filters in language index language: backups ("*.fwc"), then all files.
QString BackupFileFilter(int language);

// Replaces the dialogs: chooser gets the kind and returns the path (empty: cancelled). nullptr
// restores the dialogs.
using BackupFileChooser = std::function<QString(BackupDialog kind)>;
void SetBackupFileChooser(BackupFileChooser chooser);
// The same for choosers that also see where the dialog would start; it takes precedence.
using StartedFileChooser = std::function<QString(BackupDialog kind, const QString& start)>;
void SetStartedFileChooser(StartedFileChooser chooser);

}  // namespace keyvane

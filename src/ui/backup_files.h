#pragma once
// The file dialogs of Backup and Restore (".fwc" backups). Tests choose the file through a seam
// instead of a dialog.
#include <QString>
#include <functional>

class QWidget;

namespace keyvane {

enum class BackupDialog { Save, Open };

// Asks for a backup file: a save dialog (prompting before overwriting) or an open dialog, with
// the ".fwc" filter and all files. An empty string when the user cancelled.
QString ChooseBackupFile(QWidget* parent, BackupDialog kind);

// Replaces the dialogs: chooser gets the kind and returns the path (empty: cancelled). nullptr
// restores the dialogs.
using BackupFileChooser = std::function<QString(BackupDialog kind)>;
void SetBackupFileChooser(BackupFileChooser chooser);

}  // namespace keyvane

/*
 * Finds the path of a backup file and, for a backup, writes the working configuration to it.
 * BackupToChosenFile and the short ChooseBackupFile both end in the overload with a start, which
 * asks an installed chooser first and opens a Qt dialog when there is none. An empty path means
 * cancelled and is handed up unchanged.
 */
#include "ui/backup_files.h"

#include <QFileDialog>
#include <QFileInfo>

#include "model/lang_text.h"
#include "model/profile_store.h"

namespace keyvane {

namespace {
BackupFileChooser chooser;
StartedFileChooser startedChooser;
}  // namespace

void SetBackupFileChooser(BackupFileChooser c) { chooser = std::move(c); }
void SetStartedFileChooser(StartedFileChooser c) { startedChooser = std::move(c); }

QString BackupFileFilter(int language) {
    // Qt shows each filter as it stands: a name, then its pattern once.
    return QString::fromStdString(LangText("FILE_FILTER_BACKUP", language)) + QStringLiteral(" (*.fwc);;") +
           QString::fromStdString(LangText("FILE_FILTER_ALL", language)) + QStringLiteral(" (*)");
}

QString ChooseBackupFile(QWidget* parent, BackupDialog kind) {
    return ChooseBackupFile(parent, kind, QStringLiteral("*.fwc"));
}

BackupOutcome BackupToChosenFile(QWidget* parent) {
    BackupOutcome outcome{ChooseBackupFile(parent, BackupDialog::Save)};
    if (outcome.path.isEmpty()) return outcome;
    outcome.written = SaveConfigToFile(true, outcome.path.toStdString());
    return outcome;
}

QString ChooseBackupFile(QWidget* parent, BackupDialog kind, const QString& start) {
    if (startedChooser) return startedChooser(kind, start);
    if (chooser) return chooser(kind);
    QFileDialog dialog(parent, QString(), QString(), BackupFileFilter(CurrentLanguageIndex()));
    // A name typed without a suffix gets this one: "mine" comes back as "mine.fwc".
    dialog.setDefaultSuffix(QStringLiteral("fwc"));
    const QFileInfo startInfo(start);
    // "/data/x.fwc" opens /data and proposes x.fwc; "*.fwc" is not absolute, so the folder is left
    // alone and the pattern becomes the proposed name.
    if (startInfo.isAbsolute()) dialog.setDirectory(startInfo.absolutePath());
    dialog.selectFile(startInfo.fileName());
    if (kind == BackupDialog::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);  // asks before overwriting
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace keyvane

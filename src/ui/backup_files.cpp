#include "ui/backup_files.h"

#include <QFileDialog>

namespace keyvane {

namespace {
BackupFileChooser chooser;
}  // namespace

void SetBackupFileChooser(BackupFileChooser c) { chooser = std::move(c); }

QString ChooseBackupFile(QWidget* parent, BackupDialog kind) {
    if (chooser) return chooser(kind);
    QFileDialog dialog(parent, QString(), QString(), QStringLiteral("(*.fwc) (*.fwc);;(*.*) (*)"));
    dialog.setDefaultSuffix(QStringLiteral("fwc"));
    dialog.selectFile(QStringLiteral("*.fwc"));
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

#include "ui/update_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "ui/automation_log.h"
#include "controls/color_static.h"
#include "controls/png_button.h"
#include "controls/skin_placement.h"
#include "device/firmware_update.h"
#include "model/lang_text.h"
#include "model/profile_store.h"
#include "model/skin_layout.h"
#include "model/working_config.h"
#include "platform/paths.h"
#include "platform/ui_bridge.h"
#include "platform/updater_folder.h"
#include "ui/backup_files.h"
#include "ui/message_box.h"

namespace keyvane {

using namespace update_ids;

namespace {

// One chooser shared by all instances of the dialog, created on first use. While it is empty,
// ChooseUpdater shows the Qt file dialog.
CKeyvane_DlgUpdate::UpdaterChooser& Chooser() {
    static CKeyvane_DlgUpdate::UpdaterChooser chooser;
    return chooser;
}

// The open-file dialog of Open: program files, starting in startFolder.
QString ChooseUpdater(QWidget* parent, const QString& startFolder) {
    // A chooser that has been set replaces the file dialog entirely and gets just the start
    // folder, so the choice needs no window.
    if (Chooser()) return Chooser()(startFolder);
    QFileDialog dialog(parent, QString(), startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Programs are told by their execute permission, not by a name's extension.
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    // Dismissing the dialog gives an empty string, which OnOpenUpdater takes as the new choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// The user's own Package folder, or the one installed for every user (platform/updater_folder.h).
std::filesystem::path PackageFolder() { return UpdaterFolder(); }

}  // namespace

// Takes effect for every update dialog, including one already open; an empty chooser brings the
// file dialog back.
void CKeyvane_DlgUpdate::SetUpdaterChooser(UpdaterChooser chooser) { Chooser() = std::move(chooser); }

CKeyvane_DlgUpdate::CKeyvane_DlgUpdate(QWidget* parent)
    : CBaseDialog(149, parent, DataFolder() / kUpdateLayout, (DataFolder() / kUpdateLayout).parent_path()),
      title_(new ColorStatic(this, kTitle)),
      status_(new ColorStatic(this, kStatus)),
      combo_(new QComboBox(this)) {
    for (ColorStatic* text : {title_, status_}) {
        text->SetTextColour(0xE4E4E4);
        RegisterControl(text->controlId(), text);
    }
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSize(11);
    title_->setFont(heading);
    // A long path shows its end, the program's name.
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_->setContentsMargins(6, 0, 6, 0);
    // Placed by the layout, empty and hidden: it takes no part.
    combo_->hide();
    RegisterControl(kCombo, combo_);
    for (int id : {kCancelUpdate, kUpdate, kOpen, kBackup}) {
        auto* b = new CPngButton(this, id);
        b->SetDialogCaptionStyle();
        RegisterControl(id, b);
    }
    connect(button(kOpen), &QAbstractButton::clicked, this, [this] { OnOpenUpdater(); });
    connect(button(kUpdate), &QAbstractButton::clicked, this, [this] { OnStartUpdate(); });
    connect(button(kCancelUpdate), &QAbstractButton::clicked, this, [this] { OnCancelUpdate(); });
    connect(button(kBackup), &QAbstractButton::clicked, this, [this] { OnBackup(); });
    connect(this, &QDialog::finished, this, [] { AutomationLog("update closed"); });
    OnInitHidden();
    placeControls();
    applyLanguage(CurrentLanguageIndex());
}

// Null for ids whose control is no CPngButton, such as kCombo or kTitle.
CPngButton* CKeyvane_DlgUpdate::button(int id) const { return qobject_cast<CPngButton*>(Control(id)); }

// Uses show() with application modality instead of exec(), so the call returns at once and the
// caller must keep the dialog alive. Raising and activating bring a dialog that is already showing
// back to the front.
void CKeyvane_DlgUpdate::Open() {
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    AutomationLog("update dialog");
}

// Decoding the pictures is put off until the dialog is shown; the constructor only prepares the
// set and hands out its slots.
bool CKeyvane_DlgUpdate::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    pictures_.Render();
    return true;
}

void CKeyvane_DlgUpdate::placeControls() {
    // Every button has the normal picture for its normal state and the hover picture for all
    // the others.
    pictures_.Prepare(DataFolder(), state_files::kUpdate, size());
    const QPixmap* normal = pictures_.slot(kSlotNormal);
    const QPixmap* hover = pictures_.slot(kSlotHover);
    PlaceControl(title_, layout(), "BUTTONINFO", "UPDATE_TITLE");
    PlaceControl(status_, layout(), "BUTTONINFO", "CONTROL_UPStatic");
    PlaceControl(combo_, layout(), "BUTTONINFO", "CONTROL_UPCombox");
    static constexpr std::pair<int, const char*> buttons[] = {{kCancelUpdate, "CONTROL_CUPButton"},
                                                              {kUpdate, "CONTROL_UPButton"},
                                                              {kOpen, "CONTROL_OPENButton"},
                                                              {kBackup, "CONTROL_BACKUPButton"}};
    for (const auto& [id, key] : buttons)
        PlaceImageButton(button(id), layout(), "BUTTONINFO", key, normal, hover, hover, hover, hover);
}

// The window title and the heading inside the dialog share one text. The message boxes do not use
// this index; they ask for the current language when shown.
void CKeyvane_DlgUpdate::applyLanguage(int index) {
    auto text = [index](const char* key) { return QString::fromStdString(LangText(key, index)); };
    setWindowTitle(text("UPDATE_CAPTION"));
    title_->setText(text("UPDATE_CAPTION"));
    button(kOpen)->setText(text("UPDATE_OPEN"));
    button(kBackup)->setText(text("UPDATE_BACKUP"));
    button(kUpdate)->setText(text("UPDATE_START"));
    button(kCancelUpdate)->setText(text("UPDATE_CANCEL"));
}

void CKeyvane_DlgUpdate::message(UpdateMessage which) {
    const std::string text = UpdateMessageText(which, CurrentLanguageIndex());
    ShowMessageBox(text, {}, LangText("MAIN_CAPTION", CurrentLanguageIndex()));
}

// Stores the choice for StartFirmwareUpdate and shows it in the status label, with the full path
// as tooltip for when the label is too narrow. Dismissing the file dialog stores an empty path,
// which replaces an earlier choice and empties the label.
void CKeyvane_DlgUpdate::OnOpenUpdater() {
    const std::filesystem::path package = PackageFolder();
    const QString chosen = ChooseUpdater(this, QString::fromStdString(package.string()));
    UpdaterPath() = chosen.toStdString();
    // The updater runs in the Package folder, whatever folder it was chosen from: that is where
    // its firmware files are kept.
    std::error_code ignored;
    // Changes the working folder of the whole process, so relative paths used elsewhere resolve
    // there from now on. The overload with an error code does not throw: if the folder cannot be
    // entered, the working folder stays as it was.
    std::filesystem::current_path(package, ignored);
    status_->setText(chosen);
    status_->setToolTip(chosen);
    update();
    AutomationLog("update chosen " + chosen.toStdString());
}

// Each outcome writes its own log line. Only Started closes the dialog; after the others it stays
// open, so the user can choose another updater or try again.
void CKeyvane_DlgUpdate::OnStartUpdate() {
    switch (StartFirmwareUpdate()) {
        case UpdateStart::Started:
            AutomationLog("update started");
            OnCancel();
            break;
        case UpdateStart::NoUpdater:
            AutomationLog("update no updater");
            message(UpdateMessage::ChooseUpdater);
            break;
        case UpdateStart::NoBootMode:
            AutomationLog("update no boot mode");
            message(UpdateMessage::NoBootMode);
            break;
        case UpdateStart::CannotStart:
            AutomationLog("update not started");
            message(UpdateMessage::CannotStart);
            break;
    }
}

// Forgets the chosen updater before closing, unlike the close after a successful start, which
// leaves the path in place.
void CKeyvane_DlgUpdate::OnCancelUpdate() {
    UpdaterPath().clear();
    OnCancel();
}

void CKeyvane_DlgUpdate::OnBackup() {
    const BackupOutcome backup = BackupToChosenFile(this);
    if (backup.path.isEmpty()) return;
    AutomationLog(std::string("update backup ") + (backup.written ? "written" : "failed"));
    message(backup.written ? UpdateMessage::BackupDone : UpdateMessage::BackupFailed);
}

}  // namespace keyvane

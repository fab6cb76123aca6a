#include "ui/profile_dlg.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

#include "controls/color_static.h"
#include "controls/png_button.h"
#include "controls/report_ctrl.h"
#include "controls/skin_placement.h"
#include "device/active_profile.h"
#include "device/command_set.h"
#include "device/keyboard_copy.h"
#include "device/kept_messages.h"
#include "model/edit_state.h"
#include "model/lang_text.h"
#include "model/profile_settings.h"
#include "model/profile_store.h"
#include "model/skin_layout.h"
#include "model/text_format.h"
#include "platform/paths.h"
#include "platform/ui_bridge.h"
#include "ui/backup_files.h"
#include "ui/message_box.h"

namespace keyvane {

using namespace profile_ids;

namespace {

namespace fs = std::filesystem;

struct SkinButton {
    int id;
    const char* skinKey;
    const char* textKey;
};
constexpr SkinButton kButtons[] = {
    {profile_ids::kOk, "CONTROL_OK", "PROFILE_OK"},
    {profile_ids::kCancel, "CONTROL_CANCEL", "PROFILE_CANCLE"},
    {profile_ids::kAdd, "FUNC_ADD", "PROFILE_ADD"},
    {profile_ids::kLoad, "FUNC_LOAD", "PROFILE_LOAD"},
    {profile_ids::kDelete, "FUNC_DELETE", "PROFILE_DELETE"},
    {profile_ids::kApply, "CONTROL2_APPLY", "PROFILE_APPLY"},
};

// Column headers and widths. The name column is wide enough for "Profile 2 — $Profile0"; the
// folder column takes the rest of the list.
struct Column {
    const char* textKey;
    int width;
};
constexpr Column kColumns[] = {{"PROFILE_COLUMN_ACTIVE", 76}, {"PROFILE_COLUMN_NAME", 170}, {"PROFILE_COLUMN_PATH", 214}};

// A row whose file cannot be used: dark red on pale amber (stored colour values, 0x00BBGGRR).
constexpr int64_t kWarningText = 0x0000B0;
// Read from the low byte up: red 0xFF (255), green 0xEB (235), blue 0xCD (205). Written in the
// usual RGB order it would come out pale blue.
constexpr int64_t kWarningBackground = 0xCDEBFF;

// Paths cross between Qt and the file system through encodeName and its counterpart decodeName in
// PathText, so a name picked in a dialog and shown in the list is converted the same way in both
// directions. TextOf is for UTF-8 texts, not for paths.
fs::path PathOf(const QString& chosen) { return fs::path(QFile::encodeName(chosen).toStdString()); }
QString TextOf(const std::string& text) { return QString::fromStdString(text); }
QString PathText(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

CKeyvane_DlgProfile::CKeyvane_DlgProfile(QWidget* parent)
    : CBaseDialog(131, parent, DataFolder() / kProfileLayout, (DataFolder() / kProfileLayout).parent_path()),
      list_(new CReportCtrl(this, kList)),
      title_(new ColorStatic(this)),
      lang_(CurrentLanguageIndex()) {
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    for (const SkinButton& b : kButtons) {
        auto* button = new CPngButton(this, b.id);
        button->SetDialogCaptionStyle();
        RegisterControl(b.id, button);
    }
    auto* test = new QPushButton(QStringLiteral("Test"), this);
    test->setEnabled(false);
    test->hide();
    RegisterControl(kTest, test);
    RegisterControl(kList, list_);
    title_->SetTextColour(0xE4E4E4);
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSize(11);
    title_->setFont(heading);

    for (size_t i = 0; i < std::size(kColumns); ++i)
        list_->InsertColumn(static_cast<int>(i), QString(), ColumnLeft, kColumns[i].width);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->SetGridLines(true);
    list_->SetCheckStyle(CheckSingle);
    list_->SetCheckChangeCallback([this](int, CReportCtrl*) { setApplyEnabled(true); });
    list_->SetOwner(this);
    // The rows keep the order they were put in: the headers do not sort.
    list_->SetHeaderButtons(false);

    connect(button(kAdd), &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(button(kLoad), &QAbstractButton::clicked, this, [this] { OnLoad(); });
    connect(button(kDelete), &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(button(kApply), &QAbstractButton::clicked, this, [this] { OnApply(); });
    connect(button(kOk), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancel), &QAbstractButton::clicked, this, [this] { OnCancel(); });

    OnInitHidden();
    placeControls();
}

// Covers destruction while the dialog is still open, when finish() has not run. finish() clears
// open_, so the count is not lowered twice.
CKeyvane_DlgProfile::~CKeyvane_DlgProfile() {
    if (!open_) return;
    Edits().profileManagerOpenCount.fetch_sub(1);
    Edits().profileManagerApplyEnabled = 0;
}

// Null for an id whose control is not a CPngButton, such as kList or kTest.
CPngButton* CKeyvane_DlgProfile::button(int id) const { return qobject_cast<CPngButton*>(Control(id)); }

int CKeyvane_DlgProfile::Open() { return exec(); }

void CKeyvane_DlgProfile::placeControls() {
    pictures_.Prepare(DataFolder(), state_files::kProfile, size());
    PlaceControl(title_, layout(), "BUTTONINFO", "PROFILE_TITLE");
    for (const SkinButton& b : kButtons) PlaceImageButton(button(b.id), layout(), "BUTTONINFO", b.skinKey, pictures_);
    PlaceControl(list_, layout(), "BUTTONINFO", "PROGRAM_LIST");
}

bool CKeyvane_DlgProfile::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    // The profile pictures are decoded by the first showing only.
    pictures_.Render();
    // The flag makes the shared count rise once per opening, matching the single decrement in
    // finish() or the destructor.
    if (!open_) {
        open_ = true;
        Edits().profileManagerOpenCount.fetch_add(1);
    }
    // Runs before the clearing below, while rows_ and the list still agree from the last showing,
    // because it redraws each existing row.
    applyLanguage(CurrentLanguageIndex());
    list_->DeleteAllItems(StateAll);
    rows_.clear();
    for (ProfileRow& row : InitialProfileRows(kOnBoardProfiles, ReadProfileRows())) appendRow(std::move(row));
    // A negative result means that no row stands for the active profile; then no row is checked.
    const int row = RowOfProfile(rows_, GetActiveProfile());
    if (row >= 0) list_->SetItemStates(row, StateChecked);
    setApplyEnabled(false);
    return true;
}

// lang_ is set first because showRow reads it when the rows are rewritten at the end. The rows
// need this because their name text depends on the language.
void CKeyvane_DlgProfile::applyLanguage(int index) {
    lang_ = index;
    auto text = [index](const char* key) { return TextOf(LangText(key, index)); };
    setWindowTitle(text("PROFILE_MANAGER_TITLE"));
    title_->setText(text("PROFILE_MANAGER_TITLE"));
    for (const SkinButton& b : kButtons) button(b.id)->setText(text(b.textKey));
    for (size_t i = 0; i < std::size(kColumns); ++i)
        list_->Rows()->SetColumnHeader(static_cast<int>(i), text(kColumns[i].textKey));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) showRow(i);
}

void CKeyvane_DlgProfile::setApplyEnabled(bool on) {
    button(kApply)->setEnabled(on);
    Edits().profileManagerApplyEnabled = on ? 1 : 0;
}

// rows_ is filled at the index the list reports, not simply at its end, so the two agree wherever
// the list put the row. If the list refuses the row, rows_ stays unchanged.
void CKeyvane_DlgProfile::appendRow(ProfileRow row) {
    const int index = list_->InsertItem(list_->GetItemCount(StateAll), QString());
    if (index < 0) return;
    rows_.insert(rows_.begin() + index, std::move(row));
    showRow(index);
}

// The row's texts in the language in force, in the warning colour when its file cannot be used.
void CKeyvane_DlgProfile::showRow(int index) {
    const ProfileRow& row = rows_[static_cast<size_t>(index)];
    const LangTexts texts(lang_);
    list_->SetItemText(index, kColumnName, TextOf(RowNameText(row, texts)));
    list_->SetItemText(index, kColumnFolder, PathText(RowFolderText(row)));
    list_->SetItemTextColor(index, -1, row.usable ? -1 : kWarningText);
    list_->SetItemBkColor(index, -1, row.usable ? -1 : kWarningBackground);
    // A row in the warning colour says why its file cannot be used.
    const std::string problem = row.usable ? std::string() : ProfileFileProblem(row.file);
    list_->SetItemToolTip(index, problem.empty() ? QString() : TextOf(texts.Text(problem)));
}

// The file is written at once, before Apply, and Cancel does not remove it; only the row waits for
// Apply to be stored. Closing the file dialog without a choice changes nothing.
void CKeyvane_DlgProfile::OnAdd() {
    EnsureDataFolder();
    const fs::path start = NewProfileStartPath(LangText("PROFILE_NEW", lang_));
    const QString chosen = ChooseBackupFile(this, BackupDialog::Save, PathText(start));
    if (chosen.isEmpty()) return;
    const fs::path file = PathOf(chosen);
    // A file that cannot be written is not reported: its row shows it in the warning colour.
    MakeDefaultImage(file);
    appendRow(MakeProfileRow(file));
    setApplyEnabled(true);
}

void CKeyvane_DlgProfile::OnLoad() {
    EnsureDataFolder();
    const QString chosen = ChooseBackupFile(this, BackupDialog::Open, PathText(UserDataFolder() / "*.fwc"));
    if (chosen.isEmpty()) return;
    appendRow(MakeProfileRow(PathOf(chosen)));
    setApplyEnabled(true);
}

// Acts on the first selected row, not the checked one, and does nothing without a selection. The
// list row and the rows_ entry go together to keep the indexes equal.
void CKeyvane_DlgProfile::OnDelete() {
    const int row = list_->GetNextItem(-1, StateSelected);
    if (row < 0) return;
    list_->DeleteItem(row, true);
    rows_.erase(rows_.begin() + row);
    setApplyEnabled(true);
}

void CKeyvane_DlgProfile::OnApply() {
    // Reading the keyboard back replaces the working configuration: edits not yet applied are
    // applied first or, if the user declines, given up knowingly.
    if (Edits().unsavedChanges && ShowMessageBox(LangText("PROFILE_SELECT_PROMPT", CurrentLanguageIndex()),
                                                 {MessageBoxButtons::YesNo, true, false}) == IDYES)
        Q_EMIT pendingEditsApplyRequested();
    StoreProfileRows(StoredPaths(rows_));
    const int checked = list_->GetNextItem(-1, StateChecked);
    const int profile = ProfileOfRow(rows_, checked);
    // The switch is over and the keyboard lock free: what the keyboard did not keep is told now.
    if (profile >= 0) ShowTopmostMessages(ProfileSwitchMessageKeys(SetActiveProfile(profile)));
    ReloadFromKeyboard(false);
    // A file of the user's is no profile of the keyboard: the list was kept, nothing switched.
    if (checked >= 0 && profile < 0)
        ShowMessageBox(
            FormatTextWithString(LangText("PROFILE_FILE_NOT_ON_KEYBOARD", lang_),
                                 RowNameText(rows_[static_cast<size_t>(checked)], LangTexts(lang_))));
    // The reload wrote the profile cache file: the on-board rows may have become usable.
    for (ProfileRow& row : rows_) row.usable = ProfileFileUsable(row.file);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) showRow(i);
    setApplyEnabled(false);
    Q_EMIT applied();
}

// When no row stands for the profile, all checks are cleared so that the old row does not go on
// looking active. Apply is disabled last, after the check changes that may have enabled it.
void CKeyvane_DlgProfile::ShowActiveProfile(int profile) {
    const int row = RowOfProfile(rows_, profile);
    if (row >= 0) {
        list_->SetItemStates(row, StateChecked);
    } else {
        for (int i = 0; i < list_->GetItemCount(StateAll); ++i) list_->SetItemStates(i, StateUnchecked);
    }
    setApplyEnabled(false);
}

// Applies even when the Apply button is disabled, so OK also stores the rows and reads the
// keyboard back when nothing was changed.
void CKeyvane_DlgProfile::OnOK() {
    if (open_) OnApply();
    finish(true);
}

void CKeyvane_DlgProfile::OnCancel() { finish(false); }

// The single way out for OK and Cancel. The shared state is reset before the base class closes the
// dialog. The base methods are called by qualified name; a plain OnOK() or OnCancel() would come
// back to the overrides here and recurse without end.
void CKeyvane_DlgProfile::finish(bool accepted) {
    setApplyEnabled(false);
    if (open_) {
        open_ = false;
        Edits().profileManagerOpenCount.fetch_sub(1);
    }
    if (accepted) {
        CBaseDialog::OnOK();
    } else {
        CBaseDialog::OnCancel();
    }
}

void CKeyvane_DlgProfile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Q_EMIT helpRequested();
        event->accept();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

}  // namespace keyvane

/*
 * Edits the ordered rules that pick a profile by window. rules_ is the dialog's copy of the store,
 * and showRules rebuilds the list from it, so a row number is also the index of its rule. An
 * editing handler first calls reloadFromStore and gives up if the store has changed; otherwise it
 * alters rules_, writes the change out and, for the list, shows it again. The constructor builds
 * and places the controls once, OnInitDialog loads rules and texts at each showing, and finish
 * ends a running pick and the dialog's entry in the open count.
 */
#include "ui/app_profiles_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "controls/color_static.h"
#include "controls/png_button.h"
#include "controls/report_ctrl.h"
#include "controls/skin_placement.h"
#include "model/edit_state.h"
#include "model/glob_match.h"
#include "model/lang_text.h"
#include "model/skin_layout.h"
#include "model/text_format.h"
#include "platform/paths.h"
#include "platform/ui_bridge.h"
#include "platform/x11/x11_window_picker.h"
#include "ui/message_box.h"
#include "ui/control_ids/app_profiles.h"

namespace keyvane {

using namespace app_profiles_ids;

namespace {

// One row of the table that creates, places and labels the buttons, so a new button needs its row
// in kButtons and a connect in the constructor.
struct SkinButton {
    int id;
    const char* skinKey;
    const char* textKey;  // the caption; an icon button's tooltip
    bool caption;
};
constexpr SkinButton kButtons[] = {
    {kClose, "CONTROL_OK", "APPS_CLOSE", true},
    {kAdd, "APPS_ADD", "APPS_ADD", true},
    {kChange, "APPS_CHANGE", "APPS_CHANGE", true},
    {kRemove, "APPS_REMOVE", "APPS_REMOVE", true},
    {kPick, "APPS_PICK", "APPS_PICK", true},
    {kUp, "APPS_UP", "APPS_UP_TIP", false},
    {kDown, "APPS_DOWN", "APPS_DOWN_TIP", false},
};

// A label beside a field: its place in the skin and its text in the language file.
struct Caption {
    const char* skinKey;
    const char* textKey;
};
constexpr Caption kCaptions[] = {{"APPS_APP_LABEL", "APPS_APP_LABEL"},
                                 {"APPS_TITLE_LABEL", "APPS_TITLE_LABEL"},
                                 {"APPS_PROFILE_LABEL", "APPS_PROFILE_LABEL"},
                                 {"APPS_NOMATCH_LABEL", "APPS_NOMATCH_LABEL"}};

// Column headers and widths; the title column takes what the others leave.
struct Column {
    const char* textKey;
    int width;
};
// The index here is the column number, so the order has to match kColumnApp, kColumnTitle and
// kColumnProfile (0, 1, 2).
constexpr Column kColumns[] = {{"APPS_COLUMN_APP", 190}, {"APPS_COLUMN_TITLE", 250}, {"APPS_COLUMN_PROFILE", 100}};

constexpr int kProfiles = 3;
constexpr int64_t kAnyColour = 0x808080;
const QString kTextStyle = QStringLiteral("color:#E4E4E4;background:transparent");
// Notes that ask for the user's attention: the skin's amber.
const QString kNoticeStyle = QStringLiteral("color:#FFB84D;background:transparent");

QString Text(std::string_view key, int lang) { return QString::fromStdString(LangText(key, lang)); }
// Profiles count from 0 in the rules and from 1 on the screen: profile 2 is shown as number 3.
QString ProfileText(int profile, int lang) {
    return QString::fromStdString(FormatTextWithNumber(LangText("APPS_PROFILE_N", lang), profile + 1));
}

}  // namespace

CAppProfilesDlg::CAppProfilesDlg(QWidget* parent, Desktop desktop)
    : CBaseDialog(170, parent, DataFolder() / kAppProfilesLayout, (DataFolder() / kAppProfilesLayout).parent_path()),
      desktop_(std::move(desktop)),
      list_(new CReportCtrl(this, kList)),
      title_(new ColorStatic(this)),
      appEdit_(new QLineEdit(this)),
      titleEdit_(new QLineEdit(this)),
      profile_(new QComboBox(this)),
      noMatch_(new QComboBox(this)),
      switch_(new QCheckBox(this)),
      pickNote_(new QLabel(this)),
      watchNote_(new QLabel(this)),
      outsideNote_(new QLabel(this)),
      seenMenu_(new QMenu(this)),
      storeWatch_(new QFileSystemWatcher(this)),
      lang_(CurrentLanguageIndex()) {
    // Changing a window flag hides a widget that is already shown, so this is done here, before
    // the first showing.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    for (const SkinButton& b : kButtons) {
        auto* button = new CPngButton(this, b.id);
        if (b.caption) button->SetDialogCaptionStyle();
        RegisterControl(b.id, button);
    }
    for (const Caption& c : kCaptions) {
        auto* label = new QLabel(this);
        label->setStyleSheet(kTextStyle);
        // Labels are kept in the order of kCaptions; placeControls pairs the two by index.
        labels_.emplace_back(label, c.textKey);
    }
    title_->SetTextColour(0xE4E4E4);
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSize(11);
    title_->setFont(heading);
    for (QLabel* note : {pickNote_, watchNote_}) note->setStyleSheet(kTextStyle);
    outsideNote_->setStyleSheet(kNoticeStyle);
    for (QLabel* note : {watchNote_, outsideNote_}) note->setWordWrap(true);
    // The caption in the skin's text colour; the box keeps the style's own look, which shows.
    QPalette light = switch_->palette();
    light.setColor(QPalette::WindowText, QColor(0xE4, 0xE4, 0xE4));
    switch_->setPalette(light);
    // Only empty items are made here, because applyLanguage sets texts with setItemText, which
    // needs the items to exist. The first item added becomes current, so profile_ starts at
    // profile 0.
    for (int p = 0; p < kProfiles; ++p) profile_->addItem(QString());
    // "Leave as it is" first, then the three profiles.
    for (int p = 0; p <= kProfiles; ++p) noMatch_->addItem(QString());
    // Registering gives each control the id by which Control, and through it noteText, finds it.
    RegisterControl(kList, list_);
    RegisterControl(kAppEdit, appEdit_);
    RegisterControl(kTitleEdit, titleEdit_);
    RegisterControl(kProfile, profile_);
    RegisterControl(kNoMatch, noMatch_);
    RegisterControl(kSwitch, switch_);
    RegisterControl(kPickNote, pickNote_);
    RegisterControl(kWatchNote, watchNote_);
    RegisterControl(kOutsideNote, outsideNote_);

    for (size_t i = 0; i < std::size(kColumns); ++i)
        list_->InsertColumn(static_cast<int>(i), QString(), ColumnLeft, kColumns[i].width);
    // Qt stretches the last section, here the profile column, over any width left free.
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->SetGridLines(true);
    list_->SetCheckStyle(CheckNone);
    list_->SetOwner(this);
    // The order of the rows is the order the rules are tried in: the headers do not sort.
    list_->SetHeaderButtons(false);
    // The chosen rule goes into the fields, to be changed there.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        // The row can be invalid while the list is being emptied, and rules_ may already be
        // shorter than the rows still shown, so both are checked before indexing.
        if (!now.isValid() || now.row() >= static_cast<int>(rules_.rules.size())) return;
        const AppRule& rule = rules_.rules[static_cast<size_t>(now.row())];
        appEdit_->setText(QString::fromStdString(rule.app));
        titleEdit_->setText(QString::fromStdString(rule.title));
        profile_->setCurrentIndex(rule.profile);
    });

    connect(button(kAdd), &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(button(kChange), &QAbstractButton::clicked, this, [this] { OnChange(); });
    connect(button(kRemove), &QAbstractButton::clicked, this, [this] { OnRemove(); });
    connect(button(kUp), &QAbstractButton::clicked, this, [this] { OnUp(); });
    connect(button(kDown), &QAbstractButton::clicked, this, [this] { OnDown(); });
    connect(button(kPick), &QAbstractButton::clicked, this, [this] { OnPick(); });
    connect(button(kClose), &QAbstractButton::clicked, this, [this] { OnOK(); });
    // The clicked signal comes from the user only, not from the setChecked in showRules, so
    // showing the rules never writes them back.
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
        // If the store had changed, showRules has already set the box back to the stored state and
        // the click is dropped.
        if (reloadFromStore()) return;
        rules_.enabled = on;
        StoreAppSwitching(on);
    });
    // As with the switch, activated is not sent by setCurrentIndex, so filling the box in
    // showRules stores nothing.
    connect(noMatch_, &QComboBox::activated, this, [this](int item) {
        if (reloadFromStore()) return;
        // Item 0 stands for no profile, and the others are one above their profile: item 3 gives
        // profile 2. showRules does the reverse.
        rules_.noMatchProfile = item == 0 ? std::nullopt : std::optional<int>(item - 1);
        StoreNoMatchProfile(rules_.noMatchProfile);
    });
    // The store is replaced whole on every write, so its folder is watched, not the file.
    connect(storeWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A hidden dialog can ignore the change, since OnInitDialog loads the rules anew at the
        // next showing.
        if (isVisible()) reloadFromStore();
    });

    // OnInitHidden goes first because placeControls prepares the pictures for size(). Texts and
    // rules wait for OnInitDialog.
    OnInitHidden();
    placeControls();
}

// Covers a dialog destroyed while still open, without finish having run; otherwise the count would
// stay raised. The destructor is defined here also because the header only declares
// X11WindowPicker, and deleting picker_ needs the full type.
CAppProfilesDlg::~CAppProfilesDlg() {
    if (open_) Edits().appProfilesOpenCount.fetch_sub(1);
}

// Null when id has no registered button of this kind. The callers use the result unchecked, so the
// ids they pass must be in kButtons.
CPngButton* CAppProfilesDlg::button(int id) const { return qobject_cast<CPngButton*>(Control(id)); }

void CAppProfilesDlg::placeControls() {
    pictures_.Prepare(DataFolder(), state_files::kAppProfiles, size());
    PlaceControl(title_, layout(), "BUTTONINFO", "APPS_TITLE");
    for (const SkinButton& b : kButtons) PlaceImageButton(button(b.id), layout(), "BUTTONINFO", b.skinKey, pictures_);
    for (size_t i = 0; i < std::size(kCaptions); ++i)
        PlaceControl(labels_[i].first, layout(), "BUTTONINFO", kCaptions[i].skinKey);
    PlaceControl(list_, layout(), "BUTTONINFO", "APPS_LIST");
    PlaceControl(appEdit_, layout(), "BUTTONINFO", "APPS_APP_EDIT");
    PlaceControl(titleEdit_, layout(), "BUTTONINFO", "APPS_TITLE_EDIT");
    PlaceControl(profile_, layout(), "BUTTONINFO", "APPS_PROFILE_COMBO");
    PlaceControl(noMatch_, layout(), "BUTTONINFO", "APPS_NOMATCH_COMBO");
    PlaceControl(switch_, layout(), "BUTTONINFO", "APPS_SWITCH");
    PlaceControl(pickNote_, layout(), "BUTTONINFO", "APPS_PICK_NOTE");
    PlaceControl(watchNote_, layout(), "BUTTONINFO", "APPS_WATCH_NOTE");
    PlaceControl(outsideNote_, layout(), "BUTTONINFO", "APPS_OUTSIDE_NOTE");
}

bool CAppProfilesDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    pictures_.Render();
    // open_ records that this dialog is in the count, so another run of OnInitDialog before finish
    // does not count it twice.
    if (!open_) {
        open_ = true;
        Edits().appProfilesOpenCount.fetch_add(1);
    }
    // The folder must exist before it can be watched. A failure lands in ec instead of being
    // thrown, and the dialog opens all the same.
    std::error_code ec;
    std::filesystem::create_directories(UserConfigFolder(), ec);
    // The watch outlives a closing of the dialog, so the path is added only when none is set.
    if (storeWatch_->directories().isEmpty())
        storeWatch_->addPath(QString::fromStdString(UserConfigFolder().string()));
    rules_ = LoadAppRules();
    // The notes of the last showing are cleared before applyLanguage, which would otherwise
    // translate the old outside note and show the old pick again.
    outsideNote_->clear();
    pickNoteKey_ = nullptr;
    pickedText_.clear();
    applyLanguage(CurrentLanguageIndex());
    // The first rule starts out chosen; -1 chooses none when the list is empty.
    showRules(rules_.rules.empty() ? -1 : 0);
    return true;
}

void CAppProfilesDlg::applyLanguage(int index) {
    // Set first, because the note methods and showRules below take their language from lang_.
    lang_ = index;
    setWindowTitle(Text("APPS_TITLE", index));
    title_->setText(Text("APPS_TITLE", index));
    for (const SkinButton& b : kButtons) {
        if (b.caption) button(b.id)->setText(Text(b.textKey, index));
        else button(b.id)->SetToolTipText(Text(b.textKey, index));
    }
    for (const auto& [label, key] : labels_) label->setText(Text(key, index));
    for (size_t i = 0; i < std::size(kColumns); ++i)
        list_->Rows()->SetColumnHeader(static_cast<int>(i), Text(kColumns[i].textKey, index));
    for (int p = 0; p < kProfiles; ++p) {
        profile_->setItemText(p, ProfileText(p, index));
        // Shifted by one, as item 0 is the "leave as it is" entry set after the loop.
        noMatch_->setItemText(p + 1, ProfileText(p, index));
    }
    noMatch_->setItemText(0, Text("APPS_LEAVE_AS_IT_IS", index));
    switch_->setText(Text("MENU_APP_PROFILES", index));
    appEdit_->setPlaceholderText(Text("APPS_APP_PLACEHOLDER", index));
    titleEdit_->setPlaceholderText(Text("APPS_TITLE_PLACEHOLDER", index));
    // The note is translated only if it is showing, so a change of language cannot raise it.
    if (!outsideNote_->text().isEmpty()) outsideNote_->setText(Text("APPS_CHANGED_OUTSIDE", index));
    showPickNote();
    showWatchNote();
    // The list holds translated words for "any" and the profiles, so it is rebuilt, with the same
    // row chosen.
    showRules(chosenRow());
}

// Empty both for a note without text and for an id that is not a label.
QString CAppProfilesDlg::noteText(int id) const {
    auto* label = qobject_cast<QLabel*>(Control(id));
    return label ? label->text() : QString();
}

// Rebuilds the rows from rules_ and chooses row select; a value outside the list, such as -1,
// chooses none. It also brings the switch, the "no match" box and the buttons into line, so
// callers update rules_ first.
void CAppProfilesDlg::showRules(int select) {
    list_->DeleteAllItems(StateAll);
    for (const AppRule& rule : rules_.rules) {
        // The current count is the index after the last row, so each rule is appended and the rows
        // keep the order of rules_.
        const int row = list_->InsertItem(list_->GetItemCount(StateAll), QString());
        list_->SetItemText(row, kColumnApp,
                           rule.app.empty() ? Text("APPS_ANY_APP", lang_) : QString::fromStdString(rule.app));
        list_->SetItemText(row, kColumnTitle,
                           rule.title.empty() ? Text("APPS_ANY_TITLE", lang_) : QString::fromStdString(rule.title));
        // "Any" in grey, so that it does not read as a pattern.
        if (rule.app.empty()) list_->SetItemTextColor(row, kColumnApp, kAnyColour);
        if (rule.title.empty()) list_->SetItemTextColor(row, kColumnTitle, kAnyColour);
        list_->SetItemText(row, kColumnProfile, ProfileText(rule.profile, lang_));
    }
    if (select >= 0 && select < list_->GetItemCount(StateAll)) list_->SetItemStates(select, StateSelected | StateFocused);
    switch_->setChecked(rules_.enabled);
    noMatch_->setCurrentIndex(rules_.noMatchProfile ? *rules_.noMatchProfile + 1 : 0);
    // Asked of the list after the selection is made, so the four buttons that act on a chosen rule
    // are off when there is none.
    const bool chosen = chosenRow() >= 0;
    for (int id : {kChange, kRemove, kUp, kDown}) button(id)->setEnabled(chosen);
}

// A negative result means that no row is chosen; the callers test for it before indexing rules_.
int CAppProfilesDlg::chosenRow() const { return list_->GetNextItem(-1, StateSelected); }

bool CAppProfilesDlg::reloadFromStore() {
    AppRules stored = LoadAppRules();
    // The folder watch also wakes for the dialog's own writes. rules_ already holds the change by
    // then, so an equal load ends here without a note.
    if (stored == rules_) return false;
    const int row = chosenRow();
    rules_ = std::move(stored);
    // The rules were changed elsewhere (keyvane-ctl apps, the tray menu): the list shows them as
    // they are, and an action the user meant for the list as it was is not carried out on the new
    // one.
    outsideNote_->setText(Text("APPS_CHANGED_OUTSIDE", lang_));
    // The choice is kept by row number, not by rule: with row 1 chosen and a rule put in above it,
    // the rule formerly at row 0 is now chosen. If the new list is too short, nothing is.
    showRules(row);
    return true;
}

// Tests run from the particular to the general, and the first problem found picks the message. One
// empty pattern is allowed and matches anything, but not both. Spaces at the ends are cut before
// the tests, so a field of blanks counts as empty.
std::optional<AppRule> CAppProfilesDlg::typedRule() {
    AppRule rule{appEdit_->text().trimmed().toStdString(), titleEdit_->text().trimmed().toStdString(),
                 profile_->currentIndex()};
    const char* problem = nullptr;
    // The offending pattern, put into the message; it stays empty for problems that concern no
    // single pattern.
    std::string named;
    if (rule.app.empty() && rule.title.empty()) {
        problem = "APPS_EMPTY_RULE";
    } else if (GlobError(rule.app)) {
        problem = "APPS_BAD_APP_PATTERN";
        named = rule.app;
    } else if (GlobError(rule.title)) {
        problem = "APPS_BAD_TITLE_PATTERN";
        named = rule.title;
    }
    // The core's own check, for whatever else it may refuse.
    if (!problem && AppRuleError(rule)) problem = "APPS_BAD_RULE";
    if (!problem) return rule;
    ShowMessageBox(FormatTextWithString(LangText(problem, lang_), named));
    return std::nullopt;
}

// Expects rules_ to be changed already; select is a row of the new list.
void CAppProfilesDlg::storeRules(int select) {
    StoreAppRuleList(rules_.rules);
    showRules(select);
}

void CAppProfilesDlg::OnAdd() {
    if (reloadFromStore()) return;
    const std::optional<AppRule> rule = typedRule();
    if (!rule) return;
    // A new rule goes to the end, so it is tried after all the others.
    rules_.rules.push_back(*rule);
    storeRules(static_cast<int>(rules_.rules.size()) - 1);
}

void CAppProfilesDlg::OnChange() {
    if (reloadFromStore()) return;
    // Read after the reload check, so that the row belongs to the list now in rules_. Testing it
    // before typedRule also avoids a message about the fields when there is nothing to change.
    const int row = chosenRow();
    if (row < 0) return;
    const std::optional<AppRule> rule = typedRule();
    if (!rule) return;
    rules_.rules[static_cast<size_t>(row)] = *rule;
    storeRules(row);
}

void CAppProfilesDlg::OnRemove() {
    if (reloadFromStore()) return;
    const int row = chosenRow();
    if (row < 0) return;
    rules_.rules.erase(rules_.rules.begin() + row);
    // The rule that moved up into the gap is chosen, or the new last one: removing row 2 of three
    // leaves two, and min(2, 1) chooses row 1. Removing the only rule gives -1. The size is cast
    // to int before the subtraction, since an unsigned 0 - 1 would wrap.
    storeRules(std::min(row, static_cast<int>(rules_.rules.size()) - 1));
}

void CAppProfilesDlg::OnUp() {
    if (reloadFromStore()) return;
    const int row = chosenRow();
    // Stops both when nothing is chosen (negative) and at the top row (0), which has no rule above
    // it.
    if (row <= 0) return;
    std::swap(rules_.rules[static_cast<size_t>(row)], rules_.rules[static_cast<size_t>(row - 1)]);
    // The choice follows the rule: with A, B, C and row 2 chosen, the list becomes A, C, B with
    // row 1 chosen, so repeated clicks carry C to the top.
    storeRules(row - 1);
}

void CAppProfilesDlg::OnDown() {
    if (reloadFromStore()) return;
    const int row = chosenRow();
    // With three rules, row 2 stops here because 2 + 1 reaches the size and there is no rule below
    // to swap with.
    if (row < 0 || row + 1 >= static_cast<int>(rules_.rules.size())) return;
    std::swap(rules_.rules[static_cast<size_t>(row)], rules_.rules[static_cast<size_t>(row + 1)]);
    storeRules(row + 1);
}

void CAppProfilesDlg::OnOK() { finish(true); }
void CAppProfilesDlg::OnCancel() { finish(false); }

// The common end of OnOK and OnCancel. endX11Pick may be called with no pick running, and open_
// keeps a second call, or the destructor afterwards, from lowering the count again.
void CAppProfilesDlg::finish(bool accepted) {
    endX11Pick();
    seenMenu_->hide();
    if (open_) {
        open_ = false;
        Edits().appProfilesOpenCount.fetch_sub(1);
    }
    if (accepted) CBaseDialog::OnOK();
    else CBaseDialog::OnCancel();
}

void CAppProfilesDlg::keyPressEvent(QKeyEvent* event) {
    // While a window is being picked, Escape ends the pick, not the dialog.
    if (event->key() == Qt::Key_Escape && picking()) {
        // Returning after this keeps the key from the base class; a second Escape, with no pick
        // running, goes there.
        endX11Pick();
        pickNoteKey_ = "APPS_PICK_CANCELLED";
        showPickNote();
        event->accept();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

}  // namespace keyvane

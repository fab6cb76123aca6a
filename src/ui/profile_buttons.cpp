// The main window's profile buttons, the profile menu and the profile-name button.
#include <QAction>
#include <QMenu>

#include "ui/automation_log.h"
#include "app/keyvane_dlg.h"
#include "controls/png_button.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "model/edit_state.h"
#include "model/lang_text.h"
#include "ui/control_ids/main.h"
#include "ui/key_buttons.h"
#include "ui/lighting_panel.h"
#include "ui/profile_dlg.h"

namespace keyvane {

using namespace main_ids;

void CKeyvaneDlg::OnProfileButton(int k) {
    if (Device().activeProfile.load() == k) {
        showProfileLighting(k);
        return;
    }
    if (SelectProfile(k) != 1) return;
    ShowSwitchedProfile();
    AutomationLog("profile button " + std::to_string(k));
}

void CKeyvaneDlg::OnProfileMenuCommand(int command) {
    // The default item switches nothing: nothing to show again.
    if (SelectProfile(command - kProfileMenuFirst) != 1 || command == kProfileMenuDefault) return;
    ShowSwitchedProfile();
}

void CKeyvaneDlg::ShowSwitchedProfile() {
    // Whichever way the profile changed, the window shows the keyboard's profile in force: its
    // button, its name, its keys and its lighting, so that the next change is written there.
    const int active = Device().activeProfile.load();
    showProfileButtons(active);
    if (active >= 0 && active < kOnBoardProfiles) showProfileLighting(active);
    else if (lighting_) lighting_->Refresh();
    Edits().colourMode = 0;
    updateSwitchCaption();
    keys_->RedrawKeyButtons();
    BuildProfileMenu(false);
    if (onProfileShown) onProfileShown();
}

CKeyvane_DlgProfile* CKeyvaneDlg::profileManager() {
    if (!profileManager_) {
        CKeyvane_DlgProfile::Hooks hooks;
        hooks.onHelp = [this] { onHelp(); };
        hooks.onApplied = [this] {
            setApplyEnabled(false);
            ShowSwitchedProfile();
            AutomationLog("profilemanager applied " + std::to_string(Device().activeProfile.load()));
        };
        profileManager_ = new CKeyvane_DlgProfile(this, std::move(hooks));
    }
    return profileManager_;
}

// The check keeps a second request from running the same modal dialog again while it is open.
void CKeyvaneDlg::OpenProfileManager() {
    CKeyvane_DlgProfile* dialog = profileManager();
    if (dialog->isOpen()) return;
    AutomationLog("profilemanager");
    dialog->Open();
}

// Tests the pointer directly instead of calling profileManager(), so that a profile switch does
// not create the dialog.
void CKeyvaneDlg::ShowActiveProfileInManager(int profile) {
    if (profileManager_ && profileManager_->isOpen()) profileManager_->ShowActiveProfile(profile);
}

void CKeyvaneDlg::showProfileButtons(int active) {
    if (active < 0 || active > 2) return;
    for (int i = 0; i < 3; ++i)
        if (CPngButton* b = button(kProfile1 + i)) b->SetChecked(i == active);
}

void CKeyvaneDlg::showProfileLighting(int k) {
    if (!lighting_) return;
    lighting_->SetProfile(k);
    lighting_->SwitchKeyLightEditorOff();
}

namespace {

// True when the menu already holds the model's items (texts and commands), so that only the
// check mark has to move, as on every profile switch.
bool MenuHoldsItems(const QMenu& menu, const ProfileMenuModel& model) {
    const QList<QAction*> actions = menu.actions();
    // Equal sizes make the indexing below valid for both lists.
    if (actions.size() != static_cast<qsizetype>(model.items.size())) return false;
    for (size_t i = 0; i < model.items.size(); ++i) {
        const ProfileMenuItem& item = model.items[i];
        const QAction* action = actions[static_cast<qsizetype>(i)];
        // Command 0 marks a separator in the model, so such an item must meet a separator; any
        // other must meet an action with the same command and text. A change of language alters
        // the texts and so forces a refill.
        if (item.command == 0 ? !action->isSeparator()
                              : action->isSeparator() || action->data().toInt() != item.command ||
                                    action->text() != QString::fromStdString(item.text))
            return false;
    }
    return true;
}

}  // namespace

void CKeyvaneDlg::BuildProfileMenu(bool first, int language) {
    const LangTexts texts(language < 0 ? CurrentLanguageIndex() : language);
    const ProfileMenuModel model = BuildProfileMenuModel(Device().activeProfile.load(), texts);
    if (first || !profileMenu_) {
        profileMenu_ = new QMenu(this);
        connect(profileMenu_, &QMenu::triggered, this, [this](QAction* a) { onCommand(a->data().toInt()); });
    } else if (!MenuHoldsItems(*profileMenu_, model)) {
        profileMenu_->clear();
    }
    if (profileMenu_->isEmpty()) {
        for (const ProfileMenuItem& item : model.items) {
            if (item.command == 0) {
                profileMenu_->addSeparator();
                continue;
            }
            QAction* action = profileMenu_->addAction(QString::fromStdString(item.text));
            action->setData(item.command);
            action->setCheckable(true);
        }
    }
    const QList<QAction*> actions = profileMenu_->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (!actions[i]->isSeparator()) actions[i]->setChecked(i == model.checkedPosition);
    const QString name = QString::fromStdString(model.checkedText());
    if (CPngButton* b = button(kProfileName)) {
        b->setText(name);
        b->SetToolTipText(QString::fromStdString(texts.Text("PROFILE_TIP")) + name);
    }
}

}  // namespace keyvane

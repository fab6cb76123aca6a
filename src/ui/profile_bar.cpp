#include "ui/profile_bar.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

#include "controls/base_dialog.h"
#include "controls/png_button.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "model/lang_text.h"
#include "ui/automation_log.h"
#include "ui/control_ids/main.h"
#include "ui/profile_dlg.h"

namespace keyvane {

using namespace main_ids;

namespace {

CPngButton* Button(const CBaseDialog& window, int id) { return qobject_cast<CPngButton*>(window.Control(id)); }

// True when the menu already holds the model's items (texts and commands), so that only the
// check mark has to move, as on every profile switch.
bool MenuHoldsItems(const QMenu& menu, const ProfileMenuModel& model) {
    const QList<QAction*> actions = menu.actions();
    if (actions.size() != static_cast<qsizetype>(model.items.size())) return false;
    for (size_t i = 0; i < model.items.size(); ++i) {
        const ProfileMenuItem& item = model.items[i];
        const QAction* action = actions[static_cast<qsizetype>(i)];
        if (item.command == 0 ? !action->isSeparator()
                              : action->isSeparator() || action->data().toInt() != item.command ||
                                    action->text() != QString::fromStdString(item.text))
            return false;
    }
    return true;
}

}  // namespace

ProfileBar::ProfileBar(CBaseDialog& window) : QObject(&window), window_(window) {
    for (int k = 0; k < 3; ++k)
        connect(Button(window_, kProfile1 + k), &QAbstractButton::clicked, this, [this, k] { OnProfileButton(k); });
    connect(Button(window_, kProfileName), &QAbstractButton::clicked, this, [this] { OpenProfileManager(); });
    BuildProfileMenu(true);
}

void ProfileBar::OnProfileButton(int k) {
    if (Device().activeProfile.load() == k) {
        Q_EMIT activeProfileClicked(k);
        return;
    }
    if (SelectProfile(k) != 1) return;
    Q_EMIT profileSwitched();
    AutomationLog("profile button " + std::to_string(k));
}

void ProfileBar::OnProfileMenuCommand(int command) {
    // The default item switches nothing: nothing to show again.
    if (SelectProfile(command - kProfileMenuFirst) != 1 || command == kProfileMenuDefault) return;
    Q_EMIT profileSwitched();
}

void ProfileBar::ShowProfileButtons(int active) {
    if (active == kProfileUnknown || active >= kOnBoardProfiles) return;
    for (int i = 0; i < 3; ++i)
        if (CPngButton* b = Button(window_, kProfile1 + i)) b->SetChecked(i == active);
}

CKeyvane_DlgProfile* ProfileBar::profileManager() {
    if (!profileManager_) {
        profileManager_ = new CKeyvane_DlgProfile(&window_);
        connect(profileManager_, &CKeyvane_DlgProfile::helpRequested, this, &ProfileBar::helpRequested);
        connect(profileManager_, &CKeyvane_DlgProfile::pendingEditsApplyRequested, this,
                &ProfileBar::pendingEditsApplyRequested);
        connect(profileManager_, &CKeyvane_DlgProfile::applied, this, [this] {
            Q_EMIT managerApplied();
            AutomationLog("profilemanager applied " + std::to_string(Device().activeProfile.load()));
        });
    }
    return profileManager_;
}

CKeyvane_DlgProfile* ProfileBar::openProfileManager() const {
    return profileManager_ && profileManager_->isOpen() ? profileManager_.data() : nullptr;
}

void ProfileBar::OpenProfileManager() {
    CKeyvane_DlgProfile* dialog = profileManager();
    if (dialog->isOpen()) return;
    AutomationLog("profilemanager");
    dialog->Open();
}

void ProfileBar::ShowActiveProfileInManager(int profile) {
    if (CKeyvane_DlgProfile* manager = openProfileManager()) manager->ShowActiveProfile(profile);
}

void ProfileBar::BuildProfileMenu(bool first, int language) {
    const LangTexts texts(language < 0 ? CurrentLanguageIndex() : language);
    const ProfileMenuModel model = BuildProfileMenuModel(Device().activeProfile.load(), texts);
    if (first || !profileMenu_) {
        profileMenu_ = new QMenu(&window_);
        connect(profileMenu_, &QMenu::triggered, this, [this](QAction* a) { OnProfileMenuCommand(a->data().toInt()); });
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
    if (CPngButton* b = Button(window_, kProfileName)) {
        b->setText(name);
        b->SetToolTipText(QString::fromStdString(texts.Text("PROFILE_TIP")) + name);
    }
}

}  // namespace keyvane

// The main window's screen: its buttons placed from the skin, and the panels that own them,
// created and connected to each other here.
#include <QUrl>

#include "app/external_open.h"
#include "app/keyvane_dlg.h"
#include "controls/bitmap_slider.h"
#include "controls/png_button.h"
#include "controls/skin_placement.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "model/key_button_map.h"
#include "model/skin_layout.h"
#include "platform/paths.h"
#include "platform/window_messages.h"
#include "ui/automation_log.h"
#include "ui/backup_menu.h"
#include "ui/busy_indicator.h"
#include "ui/control_ids/main.h"
#include "ui/key_buttons.h"
#include "ui/key_panel.h"
#include "ui/lighting_panel.h"
#include "ui/main_indicators.h"
#include "ui/profile_bar.h"

namespace keyvane {

using namespace main_ids;

CPngButton* CKeyvaneDlg::addButton(int id, const std::string& skinKey) {
    auto* b = new CPngButton(this, id);
    PlaceImageButton(b, layout(), "BUTTONINFO", skinKey, mainPictures_);
    RegisterControl(id, b);
    return b;
}

CPngButton* CKeyvaneDlg::button(int id) const { return qobject_cast<CPngButton*>(Control(id)); }

void CKeyvaneDlg::buildScreen() {
    screenBuilt_ = true;
    // The buttons' state pictures are decoded when the window is first shown or painted: the
    // program mostly starts hidden in the tray.
    mainPictures_.Prepare(DataFolder(), state_files::kMain, size());
    for (const KeyButton& key : KeyButtonMap) addButton(key.controlId, KeySkinKey(SlotFromCode(key.code)));
    for (size_t n = 0; n < GButtonControlIds.size(); ++n)
        addButton(GButtonControlIds[n], GButtonSkinKey(static_cast<int>(n) + 1));
    addButton(FnButtonControlId, "KEY_FN");
    struct Command {
        int id;
        const char* skinKey;
    };
    static constexpr Command commands[] = {
        {kProfile1, "FUNC_PROFILE1"},    {kProfile2, "FUNC_PROFILE2"},
        {kProfile3, "FUNC_PROFILE3"},    {kProfileName, "FUNC_PROFILES"},
        {kMacro, "FUNC_MACRO"},          {kRestoreDefaults, "FUNC_DEFAULT"},
        {kApply, "CONTROL2_APPLY"},      {kOk, "CONTROL_OK"},
        {kCancel, "CONTROL_CANCEL"},     {kHelp, "CONTROL_HELP"},
        {kMinimize, "CONTROL_MINIMIZE"}, {kClose, "CONTROL_CLOSE"},
        {kButtonMenu, "CONTROL_MENU"},   {kSwitch, "FUNC_SWITCH"},
    };
    for (const Command& c : commands) {
        CPngButton* b = addButton(c.id, c.skinKey);
        b->SetDialogCaptionStyle();
    }
    connect(button(kOk), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancel), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(button(kHelp), &QAbstractButton::clicked, this, [this] { onHelp(); });
    connect(button(kMinimize), &QAbstractButton::clicked, this, [this] { showMinimized(); });
    connect(button(kClose), &QAbstractButton::clicked, this, [this] { onCommand(CMD_EXIT); });
    button(kApply)->setEnabled(false);  // nothing to apply yet
    lighting_ = std::make_unique<LightingPanel>(*this, mainPictures_);
    // The sliders post their moves to the hub.
    for (int id : {kBrightnessSlider, kSpeedSlider}) {
        connect(qobject_cast<CBitmapSlider*>(Control(id)), &CBitmapSlider::sliderMessage, this,
                [this](int control, int position) { handleMessage(MSG_SLIDER, static_cast<uintptr_t>(control), position); },
                Qt::QueuedConnection);
    }
    // The Flip strip creates D1-D6 and enables or disables them and F1-F4 (which exist by now);
    // the key panel then routes the D buttons' clicks.
    indicators_ = new MainIndicators(this, mainPictures_);
    buildPanels();

    // The web links: each opens its address from the skin, which is also its tooltip; a link
    // whose skin names no address is not shown, as it would lead nowhere.
    static constexpr std::tuple<int, const char*, SkinLink> links[] = {
        {kHomeLink, "VORLIK_LINK", SkinLink::Home},
        {kCommunityLink, "FACEBOOK_LINK", SkinLink::Community},
        {kNewsLink, "TWITTER_LINK", SkinLink::News}};
    for (const auto& [id, skinKey, which] : links) {
        const QString address = QString::fromStdString(ReadSkinLink(layout(), which));
        CPngButton* b = addButton(id, skinKey);
        b->setVisible(!address.isEmpty());
        b->SetToolTipText(address);
        connect(b, &QAbstractButton::clicked, this, [address] { OpenExternal(QUrl(address)); });
    }
}

void CKeyvaneDlg::showAssignedGButtons() {
    // The nine G buttons show the keys of the bank in force.
    keyPanel_->keyButtons().RefreshGButtons();
    int assigned = 0;
    for (int id : GButtonControlIds)
        if (CPngButton* b = button(id)) assigned += b->IsChecked() ? 1 : 0;
    AutomationLog("gbuttons " + std::to_string(assigned));
}

void CKeyvaneDlg::buildPanels() {
    busy_ = new BusyIndicator(this, (DataFolder() / kMainLayout).parent_path(),
                              [this] { startHubTimer(TIMER_BUSY_ANIMATION, 50); },
                              [this] { stopHubTimer(TIMER_BUSY_ANIMATION); });
    PlaceControl(busy_, layout(), "BUTTONINFO", "CONTROL_JDTStatic");
    RegisterControl(kBusyIndicator, busy_);

    keyPanel_ = new KeyPanel(*this, mainPictures_, *busy_);
    // While the key lighting editor is on, a key click paints or erases the key's light, and
    // Restore defaults restores the default lighting too.
    keyPanel_->takesKeyClick = [this](int id) { return lighting_->TakeKeyClick(id); };
    connect(keyPanel_, &KeyPanel::defaultsRestored, this, [this] {
        if (lighting_->KeyLightEditorOn()) lighting_->RestoreDefaultLighting();
    });
    connect(keyPanel_, &KeyPanel::helpRequested, this, [this] { onHelp(); });

    profileBar_ = new ProfileBar(*this);
    connect(profileBar_, &ProfileBar::profileSwitched, this, [this] { ShowSwitchedProfile(); });
    connect(profileBar_, &ProfileBar::activeProfileClicked, this, [this](int k) { showProfileLighting(k); });
    connect(profileBar_, &ProfileBar::managerApplied, this, [this] {
        keyPanel_->setApplyEnabled(false);
        ShowSwitchedProfile();
    });
    connect(profileBar_, &ProfileBar::pendingEditsApplyRequested, keyPanel_, &KeyPanel::ApplyNow);
    connect(profileBar_, &ProfileBar::helpRequested, this, [this] { onHelp(); });

    backupMenu_ = new BackupMenu(*this, CMD_RESTORE_BACKUP, CMD_BACKUP, CMD_APP_PROFILES);
    backupMenu_->offersAppProfiles = [this] { return static_cast<bool>(openAppProfiles); };
    connect(backupMenu_, &BackupMenu::commandChosen, this, [this](int id) { onCommand(id); });
    connect(backupMenu_, &BackupMenu::restoreNotApplied, keyPanel_, &KeyPanel::ConfigurationChanged);
}

void CKeyvaneDlg::ShowSwitchedProfile() {
    // Whichever way the profile changed, the window shows the keyboard's profile in force: its
    // button, its name, its keys and its lighting, so that the next change is written there.
    const int active = Device().activeProfile.load();
    profileBar_->ShowProfileButtons(active);
    if (active != kProfileUnknown && active < kOnBoardProfiles) showProfileLighting(active);
    else if (lighting_) lighting_->Refresh();
    keyPanel_->ShowProfile();
    profileBar_->BuildProfileMenu(false);
    if (onProfileShown) onProfileShown();
}

void CKeyvaneDlg::showProfileLighting(int k) {
    if (!lighting_) return;
    lighting_->SetProfile(k);
    lighting_->SwitchKeyLightEditorOff();
}

}  // namespace keyvane

#include "app/keyvane_dlg.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <malloc.h>

#include "ui/automation_log.h"
#include "app/clock_watch.h"
#include "app/external_open.h"
#include "app/main_key_filter.h"
#include "app/program_icons.h"
#include "app/qt_translations.h"
#include "app/qt_ui_bridge.h"
#include "app/screenshot_series.h"
#include "app/tray_icon.h"
#include "app/window_place.h"
#include "controls/png_button.h"
#include "device/active_profile.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "model/edit_state.h"
#include "device/keyboard_copy.h"
#include "device/transport.h"
#include "model/lang_text.h"
#include "model/text_format.h"
#include "platform/help_page.h"
#include "platform/keyboard_access.h"
#include "platform/paths.h"
#include "platform/window_messages.h"
#include "ui/lighting_panel.h"
#include "ui/busy_indicator.h"
#include "ui/backup_menu.h"
#include "ui/key_panel.h"
#include "ui/profile_bar.h"
#include "ui/about_dlg.h"
#include "ui/control_ids/main.h"
#include "ui/app_profiles_dlg.h"
#include "ui/composite_dlg.h"
#include "ui/update_dlg.h"
#include "ui/main_indicators.h"
#include "ui/profile_dlg.h"

namespace keyvane {

using namespace main_ids;

CKeyvaneDlg::CKeyvaneDlg()
    : CBaseDialog(102, nullptr, DataFolder() / kMainLayout, (DataFolder() / kMainLayout).parent_path()),
      bridge_(std::make_unique<QtUiBridge>(this)) {
    // No taskbar button until Open gives it one.
    setWindowFlag(Qt::Tool, true);
    setWindowIcon(ProgramIcon(ICON_NO_KEYBOARD));
    new WindowPlaceKeeper(this);
    new MainKeyFilter(this, [this] { onHelp(); });
    // A new time of day may change what the configuration means to the keyboard: apply it.
    new ClockWatch(this, [this] { onCommand(kApply); });
}

CKeyvaneDlg::~CKeyvaneDlg() = default;

intptr_t CKeyvaneDlg::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case MSG_OPEN:
            if (wParam == CODE_OPEN) onOpen();
            break;
        case MSG_KILL:
            if (wParam == CODE_KILL) onExit();
            break;
        case MSG_INIT:
            if (wParam == CODE_INIT) completeStartup();
            break;
        case MSG_PROFILE:
            if (wParam == CODE_PROFILE) onKeyboardProfile();
            break;
        case MSG_BANK:
            if (wParam == CODE_BANK) showAssignedGButtons();
            break;
        case MSG_LANGUAGE:
            if (wParam == CODE_LANGUAGE) applyLanguage(static_cast<int>(lParam));
            break;
        case MSG_SLIDER:
            if (lighting_) lighting_->OnSlider(static_cast<int>(wParam), static_cast<int>(lParam));
            break;
        case MSG_COMMAND:
            onCommand(static_cast<int>(wParam));
            break;
        case MSG_DEVICE_REMOVED:
            closeSecondaryDialogs();
            setFocus();
            break;
        default:
            break;
    }
    return 0;
}

void CKeyvaneDlg::onCommand(int id) {
    switch (id) {
        case CMD_OPEN: onOpen(); break;
        case CMD_ABOUT: onAbout(); break;
        case CMD_EXIT:
            if (confirmExit()) onExit();
            break;
        case CMD_RESTORE_BACKUP:
            if (backupMenu_) backupMenu_->RestoreFromBackup();
            break;
        case CMD_BACKUP:
            if (backupMenu_) backupMenu_->BackupToFile();
            break;
        case CMD_FIRMWARE_UPDATE: onFirmwareUpdate(); break;
        case CMD_APP_PROFILES:
            if (openAppProfiles) appProfiles_ = openAppProfiles();
            break;
        case kApply:
            if (keyPanel_) keyPanel_->ApplyNow();
            break;
        default:
            if (id >= kProfileMenuDefault && id <= kProfileMenuLast && profileBar_) profileBar_->OnProfileMenuCommand(id);
            break;
    }
}

void CKeyvaneDlg::onOpen() {
    // Without a notification area the window is the program: it opens without a keyboard too.
    if (Device().connectedCount.load() == 0 && !withoutTray()) {
        // A keyboard that is attached but may not be opened gets the command that gives it to
        // this user, in place of "no keyboard".
        std::string fix;
        const int lang = CurrentLanguageIndex();
        bridge_->messageBox(KeyboardAttachedButUnreachable(&fix)
                                ? FormatTextWithString(LangText("MAIN_NO_ACCESS_PROMPT", lang), fix)
                                : LangText("MAIN_NO_DEVICE_PROMPT", lang),
                            "", {});
        return;
    }
    showWindow();
}

void CKeyvaneDlg::writeScreenshotIfAsked() {
    if (const QString folder = ScreenshotSeriesFolder(); !folder.isEmpty() && !screenshotSeries_) {
        screenshotSeries_ = true;
        // The key dialog of G1, its macro page (the macro-edit button), the profile manager, the
        // update dialog, About and the application profiles.
        auto composite = [] { return static_cast<QWidget*>(OpenCompositeDialogInstance()); };
        WriteScreenshotSeries(
            this, folder,
            {{"main", nullptr, [this] { return static_cast<QWidget*>(this); }, nullptr},
             {"composite", [this] { keyPanel_->OpenKeyEditor(GButtonControlIds.front()); }, composite, CloseCompositeDialog},
             {"macro", [this] { keyPanel_->OpenKeyEditor(kMacro); }, composite, CloseCompositeDialog},
             {"profiles", [this] { profileBar_->OpenProfileManager(); },
              [this] { return static_cast<QWidget*>(profileBar_->profileManager()); },
              [this] { profileBar_->profileManager()->OnCancel(); }},
             {"update", [this] { onFirmwareUpdate(); }, [this] { return static_cast<QWidget*>(updateDialog()); },
              [this] { updateDialog()->OnCancel(); }},
             {"about", [this] { onAbout(); }, [this] { return aboutDialog(); }, nullptr},
             {"apps", [this] { onCommand(CMD_APP_PROFILES); },
              [this] { return static_cast<QWidget*>(appProfilesDialog()); }, [this] { appProfilesDialog()->OnCancel(); }}},
            [this] { onExit(); });
    }
    // Without a display (scripts/run offscreen) the window is written to a picture instead.
    const char* file = std::getenv("KEYVANE_SCREENSHOT");
    if (!file || !*file) return;
    const QString path = QString::fromLocal8Bit(file);
    QTimer::singleShot(300, this, [this, path] {
        if (grab().save(path)) {
            AutomationLog("screenshot " + path.toStdString());
            std::printf("Keyvane's window: %s\n", path.toLocal8Bit().constData());
            std::fflush(stdout);
        }
    });
}

bool CKeyvaneDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    if (!screenBuilt_) buildScreen();
    return true;
}

bool CKeyvaneDlg::OnInitHidden() {
    CBaseDialog::OnInitHidden();
    if (!screenBuilt_) buildScreen();
    return true;
}

void CKeyvaneDlg::showEvent(QShowEvent* event) {
    mainPictures_.Render();
    CBaseDialog::showEvent(event);
}

void CKeyvaneDlg::paintEvent(QPaintEvent* event) {
    // A grab of the hidden window paints without showing it.
    mainPictures_.Render();
    CBaseDialog::paintEvent(event);
    if (paintPending_) {
        paintPending_ = false;
        AutomationLog("painted");
    }
}

void CKeyvaneDlg::OnOK() {
    if (keyPanel_) keyPanel_->ApplyNow();
    putAway();
}

void CKeyvaneDlg::OnCancel() { putAway(); }

void CKeyvaneDlg::onExit() {
    hideWindow();
    ShutdownSequence();
    AutomationLog("exit");
    if (onEnded) onEnded(2);
}

bool CKeyvaneDlg::confirmExit() {
    // Unapplied edits are asked about as a profile switch asks; Cancel keeps the program. An
    // Apply that did not go through keeps it too: the edits are still there to try again.
    if (!Edits().unsavedChanges) return true;
    const int answer = bridge_->messageBox(LangText("MAIN_EXIT_PROMPT", CurrentLanguageIndex()), "",
                                           {MessageBoxButtons::YesNoCancel, false, false});
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && keyPanel_) keyPanel_->ApplyNow();
    return answer == IDNO || !Edits().unsavedChanges;
}

void CKeyvaneDlg::onAbout() {
    // Modeless and at most one: a second About brings the open one to the front.
    if (!aboutDialog_) aboutDialog_ = new CAboutDlg(this, [this] { onHelp(); });
    aboutDialog_->show();
    aboutDialog_->raise();
    aboutDialog_->activateWindow();
    AutomationLog("about");
}

CAboutDlg* CKeyvaneDlg::aboutDialog() const { return aboutDialog_.data(); }

void CKeyvaneDlg::onFirmwareUpdate() {
    // One dialog, kept: a second request brings the open one to the front.
    if (!updateDialog_) updateDialog_ = new CKeyvane_DlgUpdate(this);
    updateDialog_->Open();
}

void CKeyvaneDlg::onKeyboardProfile() {
    // The keyboard's configuration becomes the working configuration, Apply left disabled.
    ReloadFromKeyboard(false);
    ShowSwitchedProfile();
    AutomationLog("profile " + std::to_string(Device().activeProfile.load()));
}

void CKeyvaneDlg::hideWindow() {
    if (!isVisible()) return;
    hide();
    AutomationLog("hidden");
    // What the shown window needed is given back to the system: the program lives on in the
    // tray, mostly for hours.
    QTimer::singleShot(0, this, [] { malloc_trim(0); });
}

void CKeyvaneDlg::showGBank(int bank) {
    if (indicators_) indicators_->showGBank(bank);
    AutomationLog(bank ? "bank B" : "bank A");
}

void CKeyvaneDlg::onHelp() {
    const std::string page = HelpPagePath(DataFolder(), CurrentLanguageId()).string();
    if (OpenExternal(QUrl::fromLocalFile(QString::fromStdString(page)))) return;
    // Nothing could show it (no xdg-open, no browser): the user is told where the page is.
    bridge_->messageBox(FormatTextWithString(LangText("HELP_NOT_OPENED", CurrentLanguageIndex()), page), "", {});
}

void CKeyvaneDlg::completeStartup() {
    trayIconNumber_ = ICON_NO_KEYBOARD;
    createTrayIcon();
    initialised_ = true;
    hide();
    // Opening from the tray should only have to show the window: its pictures are decoded now,
    // while nobody waits for them.
    mainPictures_.DecodeAhead();
    AutomationLog("initialised");
}

void CKeyvaneDlg::applyLanguage(int index) {
    UseQtTranslations(index);
    if (aboutDialog_) aboutDialog_->applyLanguage(index);
    if (updateDialog_) updateDialog_->applyLanguage(index);
    if (CKeyvane_DlgProfile* manager = profileBar_ ? profileBar_->openProfileManager() : nullptr)
        manager->applyLanguage(index);
    if (appProfiles_) appProfiles_->applyLanguage(index);
    auto text = [index](const char* key) { return QString::fromStdString(LangText(key, index)); };
    setWindowTitle(text("MAIN_CAPTION"));
    static constexpr std::pair<int, const char*> captions[] = {
        {kProfile1, "PROFILE_1"},
        {kProfile2, "PROFILE_2"},
        {kProfile3, "PROFILE_3"},
        {kMacro, "PROFILE_MACRO"},
        {kRestoreDefaults, "PROFILE_DEFAULT"},
        {kOk, "PROFILE_OK"},
        {kCancel, "PROFILE_CANCLE"},
        {kApply, "PROFILE_APPLY"},
    };
    for (const auto& [id, key] : captions)
        if (CPngButton* b = button(id)) b->setText(text(key));
    static constexpr std::pair<int, const char*> tips[] = {{kHelp, "MAIN_HELP_PROMPT"},
                                                           {kMinimize, "MAIN_MINIMIZE_PROMPT"},
                                                           {kButtonMenu, "MAIN_MENU_PROMPT"},
                                                           {kClose, "MAIN_CLOSE_PROMPT"}};
    for (const auto& [id, key] : tips)
        if (CPngButton* b = button(id)) b->SetToolTipText(text(key));
    refreshTrayToolTip(index);
    if (trayIcon_) trayIcon_->prepareMenu();
    if (lighting_) lighting_->ApplyLanguage(index);
    if (Keyvane_DlgComposite* composite = OpenCompositeDialogInstance()) composite->applyLanguage(index);
    // The profile menu (and the profile-name button), the Switch caption, the key tooltips, and
    // the tray menu that shows the profile menu's items: nothing keeps the old language until it
    // is rebuilt.
    if (screenBuilt_) {
        profileBar_->BuildProfileMenu(false, index);
        keyPanel_->ApplyLanguage(index);
    }
    if (trayIcon_) trayIcon_->prepareMenu();
}

void CKeyvaneDlg::createTrayIcon() {
    // Where the desktop has no notification area yet, the icon waits for one.
    if (!trayIcon_) {
        trayIcon_ = new CTrayIcon(this);
        trayIcon_->onCommand = [this](int id) { onCommand(id); };
        trayIcon_->onLanguage = [this](int index) { chooseLanguage(index); };
        trayIcon_->profileMenu = [this] { return profileBar_ ? profileBar_->profileMenu() : nullptr; };
        trayIcon_->onAbsent = [this] { showWithoutTray(); };
        // A keyboard plugged in (or in again, after its access was fixed) adds a node there.
        auto* nodes = new QFileSystemWatcher(this);
        nodes->addPath(QString::fromStdString(DeviceNodeFolder().string()));
        connect(nodes, &QFileSystemWatcher::directoryChanged, this,
                [this] { refreshTrayToolTip(CurrentLanguageIndex()); });
        if (onTrayCreated) onTrayCreated(*trayIcon_);
    }
    trayIcon_->show(ProgramIcon(ICON_NO_KEYBOARD), trayToolTip(CurrentLanguageIndex()));
}

QString CKeyvaneDlg::trayToolTip(int language) const {
    const bool noAccess = trayIconNumber_ == ICON_NO_KEYBOARD && KeyboardAttachedButUnreachable();
    return QString::fromStdString(LangText(noAccess ? "IDS_TrayTip_NoAccess" : "KEYBOARD_TRAY_DESC", language));
}

void CKeyvaneDlg::refreshTrayToolTip(int language) {
    if (trayIcon_) trayIcon_->setToolTip(trayToolTip(language));
}

void CKeyvaneDlg::chooseLanguage(int index) {
    // Kept for the next start, and shown at once by every screen that is open.
    StoreLanguageId(LanguageIds[index == 0 ? 0 : 1]);
    BroadcastLanguage(index);
    AutomationLog("language " + std::to_string(LanguageIds[index == 0 ? 0 : 1]));
}

void CKeyvaneDlg::SetTrayIcon(int number) {
    if (number == trayIconNumber_) return;
    trayIconNumber_ = number;
    if (trayIcon_) trayIcon_->setIcon(ProgramIcon(number));
    refreshTrayToolTip(CurrentLanguageIndex());
    AutomationLog("tray " + std::to_string(number));
    if (onTrayIconChanged) onTrayIconChanged();
}

void CKeyvaneDlg::startHubTimer(uint32_t id, uint32_t periodMs) {
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { onTimer(id); });
    }
    timer->start(static_cast<int>(periodMs));
}

void CKeyvaneDlg::stopHubTimer(uint32_t id) {
    if (auto it = timers_.find(id); it != timers_.end()) it->second->stop();
}

void CKeyvaneDlg::onTimer(uint32_t id) {
    if (id == TIMER_BUSY_ANIMATION) {
        if (busy_) busy_->step();
    } else if (id == TIMER_LIGHTING_REFRESH) {
        stopHubTimer(id);
        // The keyboard's own profile key signals a lighting change too: a new profile is shown
        // as every other switch shows it.
        if (ActiveProfileChangedOnKeyboard()) {
            ShowSwitchedProfile();
            AutomationLog("keyboard profile " + std::to_string(Device().activeProfile.load()));
        } else if (lighting_) {
            lighting_->Refresh();
        }
    }
}

CAppProfilesDlg* CKeyvaneDlg::appProfilesDialog() const { return appProfiles_; }

void CKeyvaneDlg::closeSecondaryDialogs() {
    if (aboutDialog_) aboutDialog_->close();
    CloseCompositeDialog();
    if (CKeyvane_DlgProfile* manager = profileBar_ ? profileBar_->openProfileManager() : nullptr) manager->OnCancel();
    if (appProfiles_ && appProfiles_->isVisible()) appProfiles_->OnCancel();
}

int CKeyvaneDlg::ShutdownSequence() {
    // Threads of the device link may be waiting for this thread; from here on the bridge answers
    // them at once, so that stopping them cannot wait on a wait.
    bridge_->beginShutdown();
    StopDeviceLink();
    closeSecondaryDialogs();
    if (trayIcon_) trayIcon_->remove();
    trayIconNumber_ = 0;
    return 1;
}

}  // namespace keyvane

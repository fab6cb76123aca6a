#pragma once
// CKeyvaneDlg, the main dialog: the composition root of the main window, which places the
// skin's buttons and creates and connects the panels that own them (src/app/main_screen.cpp);
// the hub through which other threads and another instance reach the screens (the custom
// messages, each checked against its four-letter code); the owner of the tray icon and of the two
// timers, and the Open, About, Exit and Help commands.
#include <QPointer>
#include <filesystem>
#include <string>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "controls/base_dialog.h"
#include "controls/skin_image_set.h"

namespace keyvane {

class QtUiBridge;

class BackupMenu;
class BusyIndicator;
class CAboutDlg;
class CAppProfilesDlg;
class CKeyvane_DlgUpdate;
class CPngButton;
class CTrayIcon;
class KeyPanel;
class LightingPanel;
class MainIndicators;
class ProfileBar;

class CKeyvaneDlg : public CBaseDialog {
public:
    CKeyvaneDlg();
    ~CKeyvaneDlg() override;

    // The message hub. Returns the handler's result (always 0, as every handler does).
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // Window commands.
    enum : int {
        CMD_OPEN = 32771,
        CMD_ABOUT = 32773,
        CMD_EXIT = 32774,
        CMD_RESTORE_BACKUP = 32776,
        CMD_BACKUP = 32777,
        CMD_FIRMWARE_UPDATE = 32780,
        CMD_APP_PROFILES = 32782,
    };
    void onCommand(int id);
    // Opens the help page of the language in force (or the English one) with the desktop's
    // handler.
    void onHelp();
    // The firmware update dialog; reached only by a command message from outside (another
    // instance started with "/Update").
    void onFirmwareUpdate();
    // The firmware update dialog, once it has been opened; nullptr before.
    CKeyvane_DlgUpdate* updateDialog() const { return updateDialog_; }
    // The tray icon (its menu, its language choice); the About dialog while it is open.
    CTrayIcon* trayIcon() const { return trayIcon_; }
    CAboutDlg* aboutDialog() const;
    MainIndicators* indicators() const { return indicators_; }

    // Replaces the tray picture with icon 128, 141 or 142; nothing when it is already shown.
    void SetTrayIcon(int number);
    int trayIconNumber() const { return trayIconNumber_; }

    void startHubTimer(uint32_t id, uint32_t periodMs);
    void stopHubTimer(uint32_t id);

    bool initialised() const { return initialised_; }

    // The skin and the screen: background, shape, and every key, G and command button placed
    // and pictured from Skins/Main.ini. Built once; later showings only renew the skin.
    bool OnInitDialog() override;
    // At start, while the window stays hidden: the screen built and sized, its pictures left to
    // the first showing.
    bool OnInitHidden() override;
    // OK and Cancel hide the window: the program lives on in the tray. Where the desktop has no
    // notification area they minimise it, and the first time say how it is reached again.
    void OnOK() override;
    void OnCancel() override;
    CPngButton* button(int id) const;

    // Runs when the program is about to end (Exit, MSG_KILL): closes the secondary dialogs,
    // removes the tray icon and frees the configuration. Returns 1.
    int ShutdownSequence();

    // Shows the application profiles dialog (CMD_APP_PROFILES: the tray and the Button menu),
    // which the profile switching by application keeps; unset, there is no such command.
    std::function<CAppProfilesDlg*()> openAppProfiles;
    CAppProfilesDlg* appProfilesDialog() const;

    // Called with the result code when the dialog's run ends.
    std::function<void(int)> onEnded;
    // Called once the tray icon has been made (its menu may then be extended).
    std::function<void(CTrayIcon&)> onTrayCreated;
    // Called after the window showed a switched profile, and after the tray picture changed (the
    // keyboard came or went).
    std::function<void()> onProfileShown;
    std::function<void()> onTrayIconChanged;

    QtUiBridge* bridge() const { return bridge_.get(); }

    // The device link's requests: the G bank in force (0 A, 1 B), the keyboard went away.
    void showGBank(int bank);
    void hideWindow();

    // The panels, created with the screen (nullptr before): the key panel (keys, Switch, Restore
    // defaults, Apply), the profile bar (profile buttons, menu, manager), the button menu
    // (Backup, Restore, earlier configurations), the lighting panel and the indicators.
    KeyPanel* keyPanel() const { return keyPanel_; }
    ProfileBar* profileBar() const { return profileBar_; }
    BackupMenu* backupMenu() const { return backupMenu_; }
    LightingPanel* lighting() { return lighting_.get(); }
    BusyIndicator* busyIndicator() const { return busy_; }

    // After every switch of the keyboard's profile (profile buttons, profile menu and tray, the
    // profile manager, the keyboard's own profile key): the window shows the profile in force.
    void ShowSwitchedProfile();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildScreen();
    CPngButton* addButton(int id, const std::string& skinKey);
    void writeScreenshotIfAsked();
    void onOpen();
    // Exit and Close: true when the program may end (asked first about unapplied edits). "/Kill"
    // and the end of the session end it without asking.
    bool confirmExit();
    // Shows the window in front, whatever state it was in (src/app/window_without_tray.cpp).
    void showWindow();
    void onExit();
    // Without a notification area (src/app/window_without_tray.cpp): the window is what the user
    // sees of the program. It shows at start, and OK and Cancel minimise it.
    bool withoutTray() const;
    void showWithoutTray();
    void putAway();
    void completeStartup();
    void onKeyboardProfile();
    void onAbout();
    void showAssignedGButtons();
    void applyLanguage(int index);
    void createTrayIcon();
    // The tray tooltip: the program's name, or, while no keyboard is connected and a real one is
    // attached that may not be opened, what to run. Looked at again when the icon changes, the
    // language changes or device nodes come and go.
    QString trayToolTip(int language) const;
    void refreshTrayToolTip(int language);
    void chooseLanguage(int index);
    void closeSecondaryDialogs();
    void onTimer(uint32_t id);
    // Creates the panels and connects them to each other and to the window.
    void buildPanels();
    // Shows profile k's lighting and switches the key light editor off.
    void showProfileLighting(int k);

    std::unique_ptr<QtUiBridge> bridge_;
    CTrayIcon* trayIcon_ = nullptr;
    MainIndicators* indicators_ = nullptr;
    int trayIconNumber_ = 0;
    bool initialised_ = false;
    std::map<uint32_t, QTimer*> timers_;
    QPointer<CAboutDlg> aboutDialog_;
    CKeyvane_DlgUpdate* updateDialog_ = nullptr;  // made when first opened, kept
    SkinImageSet mainPictures_;
    bool screenBuilt_ = false;
    std::unique_ptr<LightingPanel> lighting_;
    KeyPanel* keyPanel_ = nullptr;
    ProfileBar* profileBar_ = nullptr;
    BackupMenu* backupMenu_ = nullptr;
    BusyIndicator* busy_ = nullptr;
    QPointer<CAppProfilesDlg> appProfiles_;
    // The automation log notes the first painting after each Open.
    bool paintPending_ = false;
    bool screenshotSeries_ = false;  // the help pages' pictures, written once
    bool trayAbsent_ = false;        // no notification area came at start
    bool toldNoTray_ = false;        // said once that the program keeps running
};

}  // namespace keyvane

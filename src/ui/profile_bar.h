#pragma once
// The main window's profile bar: the three profile buttons, the profile menu (shared with the
// tray) and the profile-name button that opens the profile manager.
#include <QObject>
#include <QPointer>

class QMenu;

namespace keyvane {

class CBaseDialog;
class CKeyvane_DlgProfile;

class ProfileBar : public QObject {
    Q_OBJECT
public:
    // Wires the buttons on window (they exist by now) and builds the profile menu.
    explicit ProfileBar(CBaseDialog& window);

    // Profile button k (0..2): the keyboard switches to profile k; the active one's button shows
    // its lighting instead.
    void OnProfileButton(int k);
    // Commands 9000-9200 of the profile menu.
    void OnProfileMenuCommand(int command);
    // Fills the profile menu (created when first) and shows the active profile's name on the
    // profile-name button, in language index language (-1: the language in force).
    void BuildProfileMenu(bool first, int language = -1);
    QMenu* profileMenu() const { return profileMenu_; }
    // Profile button active pressed, the others released.
    void ShowProfileButtons(int active);

    // The profile manager (the profile-name button): opens it modally, created when first needed.
    void OpenProfileManager();
    // The profile manager, created when first needed; it lives as long as the window.
    CKeyvane_DlgProfile* profileManager();
    // The manager while it is open; nullptr otherwise.
    CKeyvane_DlgProfile* openProfileManager() const;
    // The keyboard's active profile changed elsewhere while the profile manager is open.
    void ShowActiveProfileInManager(int profile);

Q_SIGNALS:
    // The keyboard switched profile from a button or the menu: the window shows the new one.
    void profileSwitched();
    // The active profile's button was clicked: its lighting is shown.
    void activeProfileClicked(int profile);
    // The profile manager wants the window's pending edits applied before it reads the keyboard.
    void pendingEditsApplyRequested();
    // The profile manager wrote the keyboard's profiles.
    void managerApplied();
    // F1 in the profile manager.
    void helpRequested();

private:
    CBaseDialog& window_;
    QMenu* profileMenu_ = nullptr;
    QPointer<CKeyvane_DlgProfile> profileManager_;
};

}  // namespace keyvane

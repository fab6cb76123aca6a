#pragma once
// Profiles by the application in front, in the running program: the focus watcher the session
// offers (chosen at start), the rules from the settings store (read again whenever the store
// changes, so "keyvane-ctl apps" takes effect at once) and the debounced switcher, all on the UI
// thread. A switch goes through the main window's profile menu command, as a user's choice does.
// It keeps the application profiles dialog, and the windows the watcher saw lately for it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include "model/app_profile_switcher.h"
#include "model/recent_windows.h"

class QFileSystemWatcher;
class QSocketNotifier;

namespace keyvane {

class CAppProfilesDlg;
class CKeyvaneDlg;
class CTrayIcon;
class FocusWatcher;

class AppProfileSwitching : public QObject {
public:
    explicit AppProfileSwitching(CKeyvaneDlg& dialog);
    ~AppProfileSwitching() override;

    // The tray icon's "Switch profiles by application" item and its tooltip note.
    void attachTray(CTrayIcon& tray);
    // Whether a focus watcher runs, and which ("none: ..." with the reason otherwise).
    const std::string& watcherDescription() const { return watcherDescription_; }
    AppProfileSwitcher& switcher() { return switcher_; }
    // The windows the watcher reported lately, newest first (the program's own left out).
    const RecentWindows& recentWindows() const { return recent_; }
    // Shows the application profiles dialog (made when first needed); the dialog.
    CAppProfilesDlg* openDialog();

    // Switching on or off, stored (the settings watch then takes it in).
    void setEnabled(bool on);
    // Why a switch waits, for the tray tooltip; empty when nothing waits (or only the keyboard).
    QString holdNote(int language) const;

private:
    void openWatcher();
    void reloadRules();
    void reschedule();
    void showHold();

    CKeyvaneDlg& dialog_;
    CTrayIcon* tray_ = nullptr;
    AppProfileSwitcher switcher_;
    std::unique_ptr<FocusWatcher> watcher_;
    QSocketNotifier* notifier_ = nullptr;
    QFileSystemWatcher* settingsWatch_ = nullptr;
    QTimer due_;
    std::string watcherDescription_;
    RecentWindows recent_;
    QPointer<CAppProfilesDlg> dialogWindow_;
};

}  // namespace keyvane

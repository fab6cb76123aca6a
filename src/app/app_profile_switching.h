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
#include "platform/focus_watch.h"

class QFileSystemWatcher;
class QSocketNotifier;

namespace keyvane {

class CAppProfilesDlg;
class CKeyvaneDlg;
class CTrayIcon;
class DBusService;
class FocusWatcher;
class ReportedFocusWatcher;

class AppProfileSwitching : public QObject {
public:
    explicit AppProfileSwitching(CKeyvaneDlg& dialog);
    ~AppProfileSwitching() override;

    // The tray icon's "Switch profiles by application" item and its tooltip note.
    void attachTray(CTrayIcon& tray);
    // The program's bus service, once it is on the bus: where a desktop shell reports the window
    // in front (KDE Plasma's KWin through the script this loads; a GNOME Shell extension).
    void attachBus(DBusService& service);
    // Which focus watcher runs now (it changes on a reconnect, and on GNOME with a shell
    // extension's first report), or why none does.
    FocusWatch watch() const;
    // The same in English ("none: ..." with the reason when none runs).
    std::string watcherDescription() const { return Describe(watch()); }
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
    void useWatcher(std::unique_ptr<FocusWatcher> watcher, const FocusWatch& watch);
    // The dialog, when open, says what watches now.
    void watcherChanged();
    void windowReported(const QString& appId, const QString& title);
    static bool ownAppId(const std::string& appId);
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
    FocusWatch watch_;  // as chosen; the source is the running watcher's own while one runs
    // Reports of the desktop shell: who may send them, and where they go (nullptr until a
    // shell extension's first report on GNOME).
    QString reporterBusName_;
    ReportedFocusWatcher* reported_ = nullptr;
    RecentWindows recent_;
    QPointer<CAppProfilesDlg> dialogWindow_;
};

}  // namespace keyvane

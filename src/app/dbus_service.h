#pragma once
// The running program on the session bus, for desktop shortcuts and scripts: the name
// org.keyvane.Keyvane, one object /org/keyvane/Keyvane with the interface org.keyvane.Keyvane.
// Profiles are numbered 1-3 as the screens number them; 0 means no profile (no keyboard, or
// its profile not read yet). A switch asked here goes through the main window's profile menu
// command on the UI thread, as the tray's profile items do, and is answered once it is done.
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>

namespace keyvane {

class CKeyvaneDlg;

class DBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.keyvane.Keyvane")
    Q_PROPERTY(uint ActiveProfile READ activeProfile)
    Q_PROPERTY(bool Connected READ connected)
public:
    explicit DBusService(CKeyvaneDlg& dialog);

    uint activeProfile() const;
    bool connected() const { return connected_; }
    // Looks at the keyboard's profile and presence again and signals what changed.
    void refresh();

public Q_SLOTS:
    // Refused with org.freedesktop.DBus.Error.InvalidArgs outside 1-3, with
    // org.keyvane.Keyvane.Error.NoKeyboard without a keyboard, and with
    // org.keyvane.Keyvane.Error.NotSwitched when the keyboard is not on that profile afterwards
    // (a key dialog is open, or the keyboard did not take it).
    void SetProfile(uint profile);
    // Shows the window as the tray's Open does (without a keyboard: says that none is there).
    void ShowWindow();
    // The desktop shell's report of the window in front (the KWin script's; a GNOME Shell
    // extension's): its application id or resource class and its title. Refused with
    // org.freedesktop.DBus.Error.AccessDenied unless the focus watcher in use takes such reports
    // and the caller's connection owns the shell's bus name (org.kde.KWin, org.gnome.Shell), so
    // that no other program can pick the profile this way.
    void ReportActiveWindow(const QString& appId, const QString& title);

public:
    // The bus name whose owner may report the window in front; empty: nobody.
    std::function<QString()> windowReporter;
    // A report that was accepted.
    std::function<void(const QString& appId, const QString& title)> onWindowReport;

Q_SIGNALS:
    void ProfileChanged(uint profile);
    void KeyboardConnected(bool connected);

private:
    void propertyChanged(const char* name, const QVariant& value);

    CKeyvaneDlg& dialog_;
    uint signalledProfile_ = 0;
    bool connected_ = false;
};

// Puts the service on the session bus; nullptr, silently, when there is no session bus or
// another program holds the name (the program then runs as it does without one).
DBusService* StartDBusService(CKeyvaneDlg& dialog);

}  // namespace keyvane

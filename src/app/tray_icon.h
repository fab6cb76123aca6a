#pragma once
// The notification-area icon and its menu: Open (the default item, also a click or double
// click on the icon), the keyboard profiles when the main window offers them, the language,
// About, Start at log-in and Exit. Where the desktop's notification area is not there yet (it may
// start after Keyvane, or restart), the icon waits for it and appears as soon as it is, on an
// X11 tray or a D-Bus one (StatusNotifierItem). The menu is kept filled at all times: a D-Bus
// tray reads it before it says that it will show it.
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

class QAction;
class QMenu;

namespace keyvane {

class TrayHostWatch;

class CTrayIcon : public QObject {
public:
    explicit CTrayIcon(QObject* parent);
    ~CTrayIcon() override;

    // A menu command (Open 32771, About 32773, Exit 32774, Application profiles 32782) chosen or
    // double-clicked.
    std::function<void(int command)> onCommand;
    // The language chosen in the menu: its index (0 English, 1 Polish).
    std::function<void(int index)> onLanguage;
    // The profile items the menu shows above the language; nullptr or an empty menu: none.
    std::function<QMenu*()> profileMenu;
    // The checkable "Switch profiles by application" item, shown when set: its state, and the
    // user's choice. With it comes the item that opens the application profiles (command 32782).
    std::function<bool()> appSwitching;
    std::function<void(bool on)> onAppSwitching;
    // A line the tooltip shows below its text when not empty (why profiles do not switch now).
    std::function<QString()> toolTipNote;
    // Called once when no notification area has appeared kAbsentMs after show(): the desktop has
    // none, or none yet. The icon still appears if one comes later.
    std::function<void()> onAbsent;

    // Shows the icon now, or as soon as a notification area exists.
    void show(const QIcon& icon, const QString& toolTip);
    void setIcon(const QIcon& icon);
    void setToolTip(const QString& toolTip);
    // The tooltip as shown: its text and the note.
    QString toolTip() const;
    // Shows the note afresh.
    void refreshToolTip() { setToolTip(toolTip_); }
    // Removes the icon and stops waiting for a notification area.
    void remove();

    // Whether the icon is in a notification area now.
    bool visible() const { return tray_ && tray_->isVisible(); }
    QMenu* menu() const { return menu_; }
    // Fills the menu's texts and checks in the language in force and takes the main window's
    // profile items; done at once, when the language changes, when the profile items change
    // and before the menu pops up.
    void prepareMenu();
    // What the icon does on a click of that kind.
    void activate(QSystemTrayIcon::ActivationReason reason);

    // How soon the icon looks again for a notification area that is not there: after kWatchMs
    // at first, twice as long each time up to kWatchMaxMs.
    static constexpr int kWatchMs = 500;
    static constexpr int kWatchMaxMs = 8000;
    // A panel started with the session usually comes up within this time.
    static constexpr int kAbsentMs = 2000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    void createIcon();
    void takeProfileItems();

    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QAction* profileSeparator_ = nullptr;
    QAction* autostart_ = nullptr;
    QAction* appSwitching_ = nullptr;
    QAction* appRules_ = nullptr;
    QList<QAction*> profileActions_;
    QMenu* watchedProfiles_ = nullptr;
    QTimer watch_;
    QTimer absent_;
    TrayHostWatch* hostWatch_ = nullptr;
    QIcon icon_;
    QString toolTip_;
    bool wanted_ = false;
};

}  // namespace keyvane

#include "app/tray_icon.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>
#include <cstdio>

#include "ui/automation_log.h"
#include "app/tray_host.h"
#include "model/lang_text.h"
#include "platform/autostart.h"

namespace keyvane {
namespace {

enum : int { kOpen = 32771, kAbout = 32773, kExit = 32774, kAppRules = 32782 };

QString Text(const char* key) { return QString::fromStdString(LangText(key, CurrentLanguageIndex())); }

}  // namespace

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent), menu_(new QMenu()) {
    auto command = [this](int id) {
        QAction* action = menu_->addAction(QString());
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] {
            if (onCommand) onCommand(id);
        });
        return action;
    };
    menu_->setDefaultAction(command(kOpen));
    profileSeparator_ = menu_->addSeparator();
    languageMenu_ = menu_->addMenu(QString());
    auto* group = new QActionGroup(languageMenu_);
    group->setExclusive(true);
    for (int index = 0; index < 2; ++index) {
        QAction* action = languageMenu_->addAction(QString());
        action->setCheckable(true);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, index] {
            if (onLanguage) onLanguage(index);
        });
    }
    command(kAbout);
    appSwitching_ = menu_->addAction(QString());
    appSwitching_->setCheckable(true);
    appSwitching_->setVisible(false);
    connect(appSwitching_, &QAction::triggered, this, [this](bool on) {
        if (onAppSwitching) onAppSwitching(on);
        AutomationLog(std::string("application profiles ") + (on ? "on" : "off"));
    });
    appRules_ = command(kAppRules);
    // Start at log-in: the per-user autostart entry, written or removed at once.
    autostart_ = menu_->addAction(QString());
    autostart_->setCheckable(true);
    connect(autostart_, &QAction::triggered, this, [](bool on) {
        SetAutostart(on);
        AutomationLog(std::string("autostart ") + (AutostartEnabled() ? "on" : "off"));
    });
    menu_->addSeparator();
    command(kExit);
    connect(menu_, &QMenu::aboutToShow, this, [this] { prepareMenu(); });
    prepareMenu();

    watch_.setSingleShot(true);
    connect(&watch_, &QTimer::timeout, this, [this] { watch(); });
    absent_.setSingleShot(true);
    absent_.setInterval(kAbsentMs);
    connect(&absent_, &QTimer::timeout, this, [this] {
        if (wanted_ && !tray_ && onAbsent) onAbsent();
    });
    // A D-Bus tray that starts later is told at once, not at the next look.
    hostWatch_ = new TrayHostWatch(this, [this] { watch(); });
}

CTrayIcon::~CTrayIcon() {
    remove();
    // The menu has no parent and a tray icon does not own its context menu, so it is deleted here,
    // after remove() has deleted the icon that refers to it.
    delete menu_;
}

void CTrayIcon::show(const QIcon& icon, const QString& toolTip) {
    icon_ = icon;
    toolTip_ = toolTip;
    wanted_ = true;
    watch_.setInterval(kWatchMs);
    watch();
    // Without a display (the offscreen platform of scripted runs) nobody would see the window.
    if (!tray_ && QGuiApplication::platformName() != QLatin1String("offscreen")) absent_.start();
}

void CTrayIcon::setIcon(const QIcon& icon) {
    icon_ = icon;
    // Before docking there is nothing to update; createIcon() later takes the stored icon.
    if (tray_) tray_->setIcon(icon);
}

void CTrayIcon::setToolTip(const QString& toolTip) {
    toolTip_ = toolTip;
    if (tray_) tray_->setToolTip(this->toolTip());
}

QString CTrayIcon::toolTip() const {
    const QString note = toolTipNote ? toolTipNote() : QString();
    return note.isEmpty() ? toolTip_ : toolTip_ + "\n" + note;
}

void CTrayIcon::remove() {
    wanted_ = false;
    watch_.stop();
    absent_.stop();
    if (tray_) {
        tray_->hide();
        delete tray_;
        tray_ = nullptr;
    }
}

void CTrayIcon::watch() {
    if (!wanted_ || tray_) return;
    // Qt's own availability check is asked only once a host is there (see tray_host.h).
    if (!StatusNotifierHostPresent() && !XEmbedTrayPresent()) {
        // Looked for again, less often the longer there is none: an idle program in a desktop
        // without a notification area wakes up rarely.
        watch_.start(std::min(watch_.interval() * 2, kWatchMaxMs));
        return;
    }
    // Once docked, the icon follows a notification area that restarts by itself.
    watch_.stop();
    createIcon();
    tray_->show();
    AutomationLog("tray icon shown");
}

void CTrayIcon::createIcon() {
    prepareMenu();
    tray_ = new QSystemTrayIcon(icon_, this);
    tray_->setToolTip(toolTip());
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) { activate(r); });
}

void CTrayIcon::activate(QSystemTrayIcon::ActivationReason reason) {
    // A click opens the window: a D-Bus tray reports a click (its Activate) as Trigger, an X11
    // tray a double click as a click followed by DoubleClick, and opening twice is opening once.
    const bool open = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
    if (open && onCommand) onCommand(kOpen);
}

void CTrayIcon::prepareMenu() {
    static constexpr std::pair<int, const char*> captions[] = {
        {kOpen, "MENU_11"}, {kAbout, "MENU_22"}, {kExit, "MENU_33"}, {kAppRules, "MENU_APP_RULES"}};
    for (QAction* action : menu_->actions()) {
        for (const auto& [id, key] : captions)
            if (action->data().toInt() == id && !action->menu()) action->setText(Text(key));
    }
    languageMenu_->setTitle(Text("TRAY_LANGUAGE"));
    const int current = CurrentLanguageIndex();
    const auto languages = languageMenu_->actions();
    for (int index = 0; index < languages.size(); ++index) {
        char key[32];
        std::snprintf(key, sizeof key, "LANGUAGE_NAME_%04X", static_cast<unsigned>(LanguageIds[index]));
        languages[index]->setText(Text(key));
        languages[index]->setChecked(index == current);
    }
    appSwitching_->setVisible(static_cast<bool>(appSwitching));
    appSwitching_->setText(Text("MENU_APP_PROFILES"));
    appSwitching_->setChecked(appSwitching && appSwitching());
    appRules_->setVisible(static_cast<bool>(appSwitching));
    autostart_->setText(Text("MENU_AUTOSTART"));
    autostart_->setChecked(AutostartEnabled());
    takeProfileItems();
}

void CTrayIcon::takeProfileItems() {
    QMenu* profiles = profileMenu ? profileMenu() : nullptr;
    if (profiles != watchedProfiles_) {
        // Items added to or removed from the main window's menu are taken over when they change.
        if (watchedProfiles_) watchedProfiles_->removeEventFilter(this);
        watchedProfiles_ = profiles;
        if (profiles) {
            profiles->installEventFilter(this);
            connect(profiles, &QObject::destroyed, this, [this, profiles] {
                // Its items went with it, out of this menu too.
                if (watchedProfiles_ != profiles) return;
                watchedProfiles_ = nullptr;
                profileActions_.clear();
            });
        }
    }
    // The same items stay in the menu as they are: a D-Bus tray knows them by ids given when
    // they were put in.
    const QList<QAction*> wanted = profiles ? profiles->actions() : QList<QAction*>{};
    if (wanted != profileActions_) {
        for (QAction* action : profileActions_) menu_->removeAction(action);
        profileActions_ = wanted;
        for (QAction* action : profileActions_) menu_->insertAction(profileSeparator_, action);
    }
    profileSeparator_->setVisible(!profileActions_.isEmpty());
}

bool CTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedProfiles_ &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
        // Taken once the main window has finished changing its menu.
        QMetaObject::invokeMethod(this, [this] { takeProfileItems(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace keyvane

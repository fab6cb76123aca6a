#include "app/app_profile_switching.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <filesystem>

#include "app/dbus_service.h"
#include "app/keyvane_dlg.h"
#include "app/kwin_focus_script.h"
#include "app/tray_icon.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "model/lang_text.h"
#include "platform/focus/focus_watcher_choice.h"
#include "platform/focus/reported_focus_watcher.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "ui/automation_log.h"
#include "ui/app_profiles_dlg.h"

namespace keyvane {

AppProfileSwitching::AppProfileSwitching(CKeyvaneDlg& dialog)
    : QObject(&dialog),
      dialog_(dialog),
      // Until the main window is set up and has read the keyboard, there is no profile to switch.
      switcher_({[this] { return dialog_.initialised() ? Device().activeProfile.load() : kProfileUnknown; },
                 [this](int profile) {
                     // The profile menu command's two steps, keyboard then window, with the
                     // keyboard's switch told between them: the window's refresh reads the new
                     // profile's lighting from the keyboard (some twenty reports), which the
                     // switch itself does not wait for.
                     if (SelectProfile(profile) != 1) return;
                     // Written once the keyboard has its new profile (benchmarks time to it).
                     AutomationLog("application profile " + std::to_string(profile + 1) + " for \"" +
                                   switcher_.focusedWindow().appId + "\"");
                     dialog_.ShowSwitchedProfile();
                 }}) {
    due_.setSingleShot(true);
    // A coarse timer may fire 5 % late, which would add up to 7 ms to every switch.
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, [this] {
        const int before = switcher_.switches();
        switcher_.run();
        if (!switcher_.deadline() && switcher_.switches() == before) AutomationLog("application profile stays");
        reschedule();
    });
    switcher_.onHoldChanged = [this](SwitchHold) { showHold(); };

    // The store is replaced whole on every write, so its folder is watched, not the file.
    std::error_code ec;
    std::filesystem::create_directories(UserConfigFolder(), ec);
    settingsWatch_ = new QFileSystemWatcher(this);
    settingsWatch_->addPath(QString::fromStdString(UserConfigFolder().string()));
    connect(settingsWatch_, &QFileSystemWatcher::directoryChanged, this, [this] { reloadRules(); });
    reloadRules();
    openWatcher();
    dialog_.openAppProfiles = [this] { return openDialog(); };
}

AppProfileSwitching::~AppProfileSwitching() = default;

void AppProfileSwitching::openWatcher() {
    FocusWatcherChoice choice = ChooseFocusWatcher();
    reporterBusName_ = QString::fromStdString(choice.reporterBusName);
    reported_ = choice.reported;
    useWatcher(std::move(choice.watcher), choice.watch);
}

FocusWatch AppProfileSwitching::watch() const {
    FocusWatch now = watch_;
    if (watcher_) now.source = watcher_->source();
    return now;
}

void AppProfileSwitching::watcherChanged() {
    if (dialogWindow_) dialogWindow_->showWatchNote();
}

void AppProfileSwitching::useWatcher(std::unique_ptr<FocusWatcher> watcher, const FocusWatch& watch) {
    delete notifier_;
    notifier_ = nullptr;
    watcher_ = std::move(watcher);
    watch_ = watch;
    AutomationLog("focus watcher " + watcherDescription());
    watcherChanged();
    if (!watcher_) return;
    watcher_->onFocus = [this](const FocusedWindow& w) {
        // The program's own windows are where the user edits the profiles: they change none, and
        // the window before them stays the one that counts.
        if (w.pid == ::getpid() || (w.pid == 0 && ownAppId(w.appId))) {
            AutomationLog("application profile ignores its own window");
            return;
        }
        recent_.add(w);
        switcher_.focusChanged(w, watcher_->changedAt());
        reschedule();
    };
    watcher_->onStatus = [this](const std::string& status) {
        AutomationLog("focus watcher " + status);
        watcherChanged();
    };
    notifier_ = new QSocketNotifier(watcher_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // A desktop that went away leaves the last profile in force.
        if (!watcher_->dispatch()) notifier_->setEnabled(false);
    });
    watcher_->dispatch();
}

bool AppProfileSwitching::ownAppId(const std::string& appId) {
    // Where the desktop names no process (a Wayland compositor's list), the program's windows are
    // known by the app id Qt gives them: the desktop file's name, else the program's file name.
    const QString id = QString::fromStdString(appId);
    const QString desktopFile = QGuiApplication::desktopFileName();
    return id.compare(desktopFile.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : desktopFile,
                      Qt::CaseInsensitive) == 0;
}

void AppProfileSwitching::attachBus(DBusService& service) {
    service.windowReporter = [this] { return reporterBusName_; };
    service.onWindowReport = [this](const QString& appId, const QString& title) { windowReported(appId, title); };
    // The script reports to the service, so it is loaded once the service is on the bus.
    if (reported_ && reporterBusName_ == "org.kde.KWin") new KWinFocusScript(QDBusConnection::sessionBus(), this);
}

void AppProfileSwitching::windowReported(const QString& appId, const QString& title) {
    if (!reported_) {
        // GNOME: a shell extension reports every window, where the X11 watcher saw only those of
        // XWayland; its reports count from now on.
        auto watcher = std::make_unique<ReportedFocusWatcher>(FocusWatchKind::ShellExtension);
        reported_ = watcher.get();
        FocusWatch watch = watch_;
        watch.source = watcher->source();
        useWatcher(std::move(watcher), watch);
    }
    reported_->report({appId.toStdString(), {}, title.toStdString(), 0});
}

void AppProfileSwitching::reloadRules() {
    // A folder watch can lose its folder (removed and made again): it is added back.
    if (settingsWatch_->directories().isEmpty())
        settingsWatch_->addPath(QString::fromStdString(UserConfigFolder().string()));
    AppRules rules = LoadAppRules();
    if (rules == switcher_.rules()) return;
    switcher_.setRules(std::move(rules));
    reschedule();
    AutomationLog(std::string("application rules ") + std::to_string(switcher_.rules().rules.size()) +
                  (switcher_.rules().enabled ? " on" : " off"));
}

void AppProfileSwitching::reschedule() {
    const std::optional<AppProfileSwitcher::Clock::time_point> deadline = switcher_.deadline();
    if (!deadline) {
        due_.stop();
        return;
    }
    // The event loop wakes timers up to a millisecond late; started a millisecond early, the timer
    // finds the switch not yet due and is started again at once for the rest (a few turns of the
    // loop), so the switch is made when the focus has stayed put for the debounce, not later.
    const auto wait = std::chrono::floor<std::chrono::milliseconds>(*deadline - AppProfileSwitcher::Clock::now()) -
                      std::chrono::milliseconds(1);
    due_.start(static_cast<int>(std::max<int64_t>(0, wait.count())));
}

void AppProfileSwitching::setEnabled(bool on) {
    StoreAppSwitching(on);
    reloadRules();
}

QString AppProfileSwitching::holdNote(int language) const {
    const char* key = nullptr;
    switch (switcher_.hold()) {
        case SwitchHold::KeyDialog: key = "APPS_WAIT_KEY_DIALOG"; break;
        case SwitchHold::ProfileManager: key = "APPS_WAIT_PROFILE_MANAGER"; break;
        case SwitchHold::UnsavedEdits: key = "APPS_WAIT_UNSAVED"; break;
        case SwitchHold::AppProfiles: key = "APPS_WAIT_APP_PROFILES"; break;
        case SwitchHold::None:
        case SwitchHold::NoKeyboard: return {};
    }
    return QString::fromStdString(LangText(key, language));
}

CAppProfilesDlg* AppProfileSwitching::openDialog() {
    if (!dialogWindow_) {
        // A window is picked with the mouse only where this program talks to an X server of an
        // X11 session; under Wayland the X server sees only XWayland's windows.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb") &&
                         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        dialogWindow_ = new CAppProfilesDlg(
            &dialog_, {[this] { return watch(); }, [this] { return recent_.windows(); }, x11});
    }
    dialogWindow_->show();
    dialogWindow_->raise();
    dialogWindow_->activateWindow();
    return dialogWindow_;
}

void AppProfileSwitching::attachTray(CTrayIcon& tray) {
    tray_ = &tray;
    tray.appSwitching = [this] { return switcher_.rules().enabled; };
    tray.onAppSwitching = [this](bool on) { setEnabled(on); };
    tray.toolTipNote = [this] { return holdNote(CurrentLanguageIndex()); };
    tray.refreshToolTip();
}

void AppProfileSwitching::showHold() {
    if (tray_) tray_->refreshToolTip();
    if (switcher_.hold() != SwitchHold::None)
        AutomationLog("application profile waits " + std::to_string(static_cast<int>(switcher_.hold())));
}

}  // namespace keyvane

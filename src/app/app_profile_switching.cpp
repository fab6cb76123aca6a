#include "app/app_profile_switching.h"

#include <unistd.h>

#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <filesystem>

#include "ui/automation_log.h"
#include "app/keyvane_dlg.h"
#include "ui/profile_bar.h"
#include "app/tray_icon.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "model/lang_text.h"
#include "platform/focus/focus_watcher_choice.h"
#include "platform/paths.h"
#include "platform/settings_store.h"

namespace keyvane {

AppProfileSwitching::AppProfileSwitching(CKeyvaneDlg& dialog)
    : QObject(&dialog),
      dialog_(dialog),
      // Until the main window is set up and has read the keyboard, there is no profile to switch.
      switcher_({[this] { return dialog_.initialised() ? Device().activeProfile.load() : kProfileUnknown; },
                 [this](int profile) {
                     dialog_.profileBar()->OnProfileMenuCommand(kProfileMenuFirst + profile);
                     // Written once the keyboard has its new profile (benchmarks time to it).
                     AutomationLog("application profile " + std::to_string(profile + 1) + " for \"" +
                                   switcher_.focusedWindow().appId + "\"");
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
}

AppProfileSwitching::~AppProfileSwitching() = default;

void AppProfileSwitching::openWatcher() {
    FocusWatcherChoice choice = ChooseFocusWatcher();
    watcher_ = std::move(choice.watcher);
    watcherDescription_ = choice.description;
    AutomationLog("focus watcher " + watcherDescription_);
    if (!watcher_) return;
    watcher_->onFocus = [this](const FocusedWindow& w) {
        // The program's own windows are where the user edits the profiles: they change none, and
        // the window before them stays the one that counts.
        if (w.pid == ::getpid()) {
            AutomationLog("application profile ignores its own window");
            return;
        }
        switcher_.focusChanged(w);
        reschedule();
    };
    notifier_ = new QSocketNotifier(watcher_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // A desktop that went away leaves the last profile in force.
        if (!watcher_->dispatch()) notifier_->setEnabled(false);
    });
    watcher_->dispatch();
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
        case SwitchHold::None:
        case SwitchHold::NoKeyboard: return {};
    }
    return QString::fromStdString(LangText(key, language));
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

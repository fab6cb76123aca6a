#include "app/keyvane_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "app/automation_log.h"
#include "app/program_icons.h"
#include "app/qt_ui_bridge.h"
#include "device/device_state.h"
#include "device/transport.h"
#include "model/lang_text.h"
#include "platform/paths.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {
constexpr int kTrayIconId = 140;
QString Text(const char* key) { return QString::fromStdString(LangText(key, CurrentLanguageIndex())); }
}  // namespace

CKeyvaneDlg::CKeyvaneDlg() : bridge_(std::make_unique<QtUiBridge>(this)) {
    // No taskbar button until Open gives it one.
    setWindowFlag(Qt::Tool, true);
    setWindowIcon(ProgramIcon(ICON_NO_KEYBOARD));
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
        case MSG_LANGUAGE:
            if (wParam == CODE_LANGUAGE) applyLanguage(static_cast<int>(lParam));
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
        case CMD_ABOUT: break;
        case CMD_EXIT: onExit(); break;
        default: break;
    }
}

void CKeyvaneDlg::onOpen() {
    if (Device().connectedCount.load() == 0) {
        bridge_->messageBox(LangText("MAIN_NO_DEVICE_PROMPT", CurrentLanguageIndex()), "", {});
        return;
    }
    // The window gets a taskbar button once the user has opened it.
    setWindowFlag(Qt::Tool, false);
    showNormal();
    raise();
    activateWindow();
    AutomationLog("shown");
}

void CKeyvaneDlg::onExit() {
    hideWindow();
    ShutdownSequence();
    AutomationLog("exit");
    if (onEnded) onEnded(2);
}

void CKeyvaneDlg::hideWindow() {
    if (!isVisible()) return;
    hide();
    AutomationLog("hidden");
}

void CKeyvaneDlg::showGBank(int bank) { AutomationLog(bank ? "bank B" : "bank A"); }

void CKeyvaneDlg::onHelp() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString((ProgramFolder() / "Help" / "index.html").string())));
}

void CKeyvaneDlg::completeStartup() {
    createTrayIcon();
    trayIconNumber_ = ICON_NO_KEYBOARD;
    initialised_ = true;
    hide();
    AutomationLog("initialised");
}

void CKeyvaneDlg::applyLanguage(int index) {
    setWindowTitle(QString::fromStdString(LangText("MAIN_CAPTION", index)));
    if (tray_) tray_->setToolTip(QString::fromStdString(LangText("KEYBOARD_TRAY_DESC", index)));
}

void CKeyvaneDlg::createTrayIcon() {
    // Where the desktop has no notification area the program runs without a tray icon.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(ProgramIcon(ICON_NO_KEYBOARD), this);
    tray_->setToolTip(Text("KEYBOARD_TRAY_DESC"));
    trayMenu_ = new QMenu(this);
    for (int id : {CMD_OPEN, CMD_ABOUT, CMD_EXIT}) {
        QAction* action = trayMenu_->addAction(QString());
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { onCommand(id); });
    }
    trayMenu_->setDefaultAction(trayMenu_->actions().first());
    connect(trayMenu_, &QMenu::aboutToShow, this, [this] { prepareTrayMenu(); });
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) { onTrayActivated(r); });
    tray_->show();
    (void)kTrayIconId;
}

void CKeyvaneDlg::prepareTrayMenu() {
    static const char* const keys[] = {"MENU_11", "MENU_22", "MENU_33"};
    const auto actions = trayMenu_->actions();
    for (int i = 0; i < 3 && i < actions.size(); ++i) actions[i]->setText(Text(keys[i]));
}

void CKeyvaneDlg::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            pendingClick_ = false;
            onCommand(CMD_OPEN);
            break;
        case QSystemTrayIcon::Trigger:
            pendingClick_ = true;  // a single click does nothing by itself
            break;
        default:
            break;
    }
}

void CKeyvaneDlg::SetTrayIcon(int number) {
    if (number == trayIconNumber_) return;
    trayIconNumber_ = number;
    if (tray_) tray_->setIcon(ProgramIcon(number));
    AutomationLog("tray " + std::to_string(number));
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
        busyFrame_ = (busyFrame_ + 1) % 10;
    } else if (id == TIMER_LIGHTING_REFRESH) {
        stopHubTimer(id);
    }
}

void CKeyvaneDlg::closeSecondaryDialogs() {
    if (aboutDialog_) aboutDialog_->close();
}

int CKeyvaneDlg::ShutdownSequence() {
    // Threads of the device link may be waiting for this thread; from here on the bridge answers
    // them at once, so that stopping them cannot wait on a wait.
    bridge_->beginShutdown();
    StopDeviceLink();
    closeSecondaryDialogs();
    if (tray_) {
        tray_->hide();
        delete tray_;
        tray_ = nullptr;
    }
    trayIconNumber_ = 0;
    return 1;
}

void CKeyvaneDlg::closeEvent(QCloseEvent* event) {
    // Closing the window hides it; the program lives on in the tray until Exit.
    event->ignore();
    hideWindow();
}

}  // namespace keyvane

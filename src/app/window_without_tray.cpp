// The main window on a desktop without a notification area (plain GNOME, a bare compositor):
// with no icon to come back by, the window is what the user sees of the program. It shows at
// start, also after "/Start" and without a keyboard; OK and Cancel minimise it in place of
// hiding it, and the first time say that the program keeps running and how to reach it. Once a
// notification area appears the usual tray life resumes.
#include "ui/automation_log.h"
#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "app/tray_icon.h"
#include "model/lang_text.h"

namespace keyvane {

void CKeyvaneDlg::showWindow() {
    // The window gets a taskbar button once the user has opened it.
    if (windowFlags().testFlag(Qt::Tool)) setWindowFlag(Qt::Tool, false);
    // In front whatever it was: hidden, minimised, or minimised and then hidden.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    paintPending_ = true;
    showNormal();
    raise();
    activateWindow();
    AutomationLog("shown");
    writeScreenshotIfAsked();
}

bool CKeyvaneDlg::withoutTray() const { return trayAbsent_ && trayIcon_ && !trayIcon_->visible(); }

void CKeyvaneDlg::showWithoutTray() {
    trayAbsent_ = true;
    AutomationLog("no tray");
    // A window the user already has (and the dialogs over it) keeps its place and the focus.
    if (!isVisible()) showWindow();
}

void CKeyvaneDlg::putAway() {
    if (!withoutTray()) {
        hideWindow();
        return;
    }
    if (!toldNoTray_) {
        // Said before the window goes down, so that the message is not minimised with it.
        toldNoTray_ = true;
        bridge_->messageBox(LangText("MAIN_NO_TRAY_PROMPT", CurrentLanguageIndex()), "", {});
    }
    showMinimized();
    AutomationLog("minimised");
}

}  // namespace keyvane

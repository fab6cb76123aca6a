#include "app/qt_ui_bridge.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <functional>
#include <memory>

#include "ui/automation_log.h"
#include "app/keyvane_dlg.h"
#include "ui/key_buttons.h"
#include "ui/key_panel.h"
#include "ui/profile_bar.h"

namespace keyvane {

QtUiBridge::QtUiBridge(CKeyvaneDlg* hub) : hub_(hub) {}

namespace {

// One call from another thread, shared with the queued function that runs it.
struct UiCall {
    bool done = false;
    bool abandoned = false;  // its caller gave up and returned: fn must not start
};

}  // namespace

void QtUiBridge::runOnUiThread(std::function<void()> fn) {
    if (QThread::currentThread() == hub_->thread()) {
        fn();
        return;
    }
    // Not a blocking queued call: a call queued before the UI thread began the shutdown, which
    // waits for this thread, would then wait for the UI thread for ever.
    auto call = std::make_shared<UiCall>();
    {
        std::lock_guard lock(callMutex_);
        if (shuttingDown_) return;
    }
    QMetaObject::invokeMethod(
        hub_,
        [this, call, fn = std::move(fn)] {
            {
                std::lock_guard lock(callMutex_);
                if (call->abandoned) return;
            }
            fn();
            {
                std::lock_guard lock(callMutex_);
                call->done = true;
            }
            callChanged_.notify_all();
        },
        Qt::QueuedConnection);
    // The shutdown releases a caller also while its function runs: a message box keeps running
    // in a nested event loop, and the shutdown that stops this thread may run inside that loop.
    // The function owns what it writes, so it may finish after its caller has gone.
    std::unique_lock lock(callMutex_);
    callChanged_.wait(lock, [&] { return call->done || shuttingDown_; });
    if (!call->done) call->abandoned = true;
}

void QtUiBridge::beginShutdown() {
    {
        std::lock_guard lock(callMutex_);
        shuttingDown_ = true;
    }
    callChanged_.notify_all();
}

intptr_t QtUiBridge::sendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto result = std::make_shared<intptr_t>(0);
    runOnUiThread([hub = hub_, result, msg, wParam, lParam] { *result = hub->handleMessage(msg, wParam, lParam); });
    return *result;
}

void QtUiBridge::postMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    QMetaObject::invokeMethod(
        hub_, [hub = hub_, msg, wParam, lParam] { hub->handleMessage(msg, wParam, lParam); },
        Qt::QueuedConnection);
}

int QtUiBridge::messageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) {
    const bool cancel = style.buttons == MessageBoxButtons::YesNoCancel;
    const bool yesNo = style.buttons == MessageBoxButtons::YesNo || cancel;
    AutomationLog("box " + text);
    if (boxAnswerer_) return boxAnswerer_(text, style);
    if (AutomationAnswersBoxes()) return yesNo ? (style.defaultNo ? IDNO : IDYES) : IDOK;
    // A box still open when the program ends answers as if dismissed.
    auto result = std::make_shared<int>(cancel ? IDCANCEL : yesNo ? IDNO : IDOK);
    runOnUiThread([hub = hub_, result, text, caption, style, yesNo, cancel] {
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        if (yesNo) buttons = QMessageBox::Yes | QMessageBox::No;
        if (cancel) buttons |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                        hub);
        if (yesNo) box.setDefaultButton(style.defaultNo ? QMessageBox::No : QMessageBox::Yes);
        if (style.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
        const int answer = box.exec();
        *result = !yesNo                          ? IDOK
                  : answer == QMessageBox::Yes    ? IDYES
                  : answer == QMessageBox::No     ? IDNO
                  : cancel                        ? IDCANCEL
                                                  : IDNO;
    });
    return *result;
}

void QtUiBridge::startTimer(uint32_t id, uint32_t periodMs) {
    QMetaObject::invokeMethod(hub_, [hub = hub_, id, periodMs] { hub->startHubTimer(id, periodMs); },
                              Qt::QueuedConnection);
}

void QtUiBridge::stopTimer(uint32_t id) {
    QMetaObject::invokeMethod(hub_, [hub = hub_, id] { hub->stopHubTimer(id); }, Qt::QueuedConnection);
}

void QtUiBridge::setTrayIcon(int number) {
    // The tray workers call this from their own threads; the picture changes on the UI thread.
    QMetaObject::invokeMethod(hub_, [hub = hub_, number] { hub->SetTrayIcon(number); }, Qt::QueuedConnection);
}

bool QtUiBridge::mainDialogInitialised() const { return hub_->initialised(); }

void QtUiBridge::showGBank(int bank) {
    QMetaObject::invokeMethod(hub_, [hub = hub_, bank] { hub->showGBank(bank); }, Qt::QueuedConnection);
}

void QtUiBridge::setApplyEnabled(bool enabled) {
    runOnUiThread([hub = hub_, enabled] {
        if (KeyPanel* keys = hub->keyPanel()) keys->setApplyEnabled(enabled);
    });
}

void QtUiBridge::redrawKeyButtons() {
    // Called with workingLock held: a thread other than the UI thread must not wait for the UI
    // thread here, which may be waiting for the lock.
    auto redraw = [hub = hub_] {
        if (KeyPanel* keys = hub->keyPanel()) keys->keyButtons().RefreshKeyCaptions();
    };
    if (QThread::currentThread() == hub_->thread()) {
        redraw();
        return;
    }
    QMetaObject::invokeMethod(hub_, redraw, Qt::QueuedConnection);
}

void QtUiBridge::applyNow() {
    runOnUiThread([hub = hub_] {
        if (KeyPanel* keys = hub->keyPanel()) keys->ApplyNow();
    });
}

void QtUiBridge::showActiveProfile(int profile) {
    // The profile manager's check mark and the profile menu wait for the UI thread; the keys are
    // redrawn as redrawKeyButtons does.
    runOnUiThread([hub = hub_, profile] {
        if (ProfileBar* bar = hub->profileBar()) bar->ShowActiveProfileInManager(profile);
    });
    redrawKeyButtons();
    runOnUiThread([hub = hub_] {
        if (ProfileBar* bar = hub->profileBar()) bar->BuildProfileMenu(false);
    });
}

void QtUiBridge::hideMainWindow() {
    QMetaObject::invokeMethod(hub_, [hub = hub_] { hub->hideWindow(); }, Qt::QueuedConnection);
}

}  // namespace keyvane

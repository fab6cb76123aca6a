#include "controls/desktop_keyboard_grab.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "controls/qt_key_event.h"

namespace keyvane {

namespace {
constexpr int kGrabTries = 100;
constexpr int kGrabRetryMs = 50;
// Server time from a press handed on to its replay coming back, at most.
constexpr uint64_t kReplayMs = 40;
}  // namespace

DesktopKeyboardGrab::DesktopKeyboardGrab(QWidget* window) : QObject(window), window_(window) {}

DesktopKeyboardGrab::~DesktopKeyboardGrab() { release(); }

void DesktopKeyboardGrab::take() {
    if (held_) return;
    held_ = true;
    // Qt's own grab sends the keys to the window within the program; the X server's grab takes
    // them from the desktop.
    window_->grabKeyboard();
    tryGrab(kGrabTries);
}

void DesktopKeyboardGrab::release() {
    if (!held_) return;
    held_ = false;
    window_->releaseKeyboard();
}

void DesktopKeyboardGrab::tryGrab(int triesLeft) {
    if (!held_ || triesLeft <= 0) return;
    QWindow* handle = window_->windowHandle();
    if (handle && handle->isExposed() && handle->setKeyboardGrabEnabled(true)) return;
    QTimer::singleShot(kGrabRetryMs, this, [this, triesLeft] { tryGrab(triesLeft - 1); });
}

bool DesktopKeyboardGrab::handOn(const QKeyEvent& event) {
    if (!held_ || event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
    const unsigned keycode = event.nativeScanCode();
    const uint64_t time = event.timestamp();
    // When nothing else wants the key, its replay comes back here a moment after the press that
    // was handed on (by the X server's clock) and goes no further. A person presses a key again
    // later than that; a press handed on late (the program was busy) is at worst replayed twice.
    if (keycode == handed_.keycode && time >= handed_.time && time - handed_.time <= kReplayMs) return false;
    if (!HandKeyToDesktop(window_, keycode)) return false;
    handed_ = {keycode, time};
    // Taken back at once, or, while the desktop still holds the key, a moment later.
    tryGrab(kGrabTries);
    return true;
}

}  // namespace keyvane

#include "controls/desktop_keyboard_grab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "controls/wayland_shortcuts_inhibitor.h"

namespace keyvane {

namespace {
constexpr int kGrabTries = 100;
constexpr int kGrabRetryMs = 50;
// Replays seen but not yet asked about; a few at most unless a caller stops asking.
constexpr size_t kReplaysKept = 8;
}  // namespace

DesktopKeyboardGrab::DesktopKeyboardGrab(QWidget* window)
    : QObject(window), window_(window), inhibitor_(new WaylandShortcutsInhibitor(window, this)) {
    connect(inhibitor_, &WaylandShortcutsInhibitor::stateChanged, this, &DesktopKeyboardGrab::shortcutsInhibitChanged);
}

DesktopKeyboardGrab::~DesktopKeyboardGrab() { release(); }

void DesktopKeyboardGrab::take() {
    if (held_) return;
    held_ = true;
    // Qt's own grab sends the keys to the window within the program; the X server's grab takes
    // them from the desktop.
    window_->grabKeyboard();
    QCoreApplication::instance()->installNativeEventFilter(this);
    tryGrab(kGrabTries);
}

void DesktopKeyboardGrab::release() {
    if (!held_) return;
    held_ = false;
    window_->releaseKeyboard();
    inhibitor_->release();
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    replays_.clear();
    handedKeycode_ = 0;
}

ShortcutsInhibit DesktopKeyboardGrab::shortcutsInhibit() const { return inhibitor_->state(); }

void DesktopKeyboardGrab::tryGrab(int triesLeft) {
    if (!held_ || triesLeft <= 0) return;
    QWindow* handle = window_->windowHandle();
    const bool exposed = handle && handle->isExposed();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (exposed && inhibitor_->request()) return;
    } else if (exposed && handle->setKeyboardGrabEnabled(true)) {
        return;
    }
    QTimer::singleShot(kGrabRetryMs, this, [this, triesLeft] { tryGrab(triesLeft - 1); });
}

// Sees each X event before Qt turns it into a key event: a press made by the requests that
// replayed a key is the replay coming back, however soon after it the user presses again.
bool DesktopKeyboardGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (handedKeycode_ == 0) return false;
    const auto press = X11KeyPressFrom(eventType, message);
    if (!press || press->keycode != handedKeycode_ || !handedSpan_.holds(press->sequence)) return false;
    if (replays_.size() == kReplaysKept) replays_.pop_front();
    replays_.push_back({press->keycode, press->time});
    return false;
}

bool DesktopKeyboardGrab::handOn(const QKeyEvent& event) {
    if (!held_ || event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
    const unsigned keycode = event.nativeScanCode();
    const auto time = static_cast<uint32_t>(event.timestamp());
    // The replay of a press handed on earlier goes no further.
    const auto replay = std::find_if(replays_.begin(), replays_.end(),
                                     [&](const Replay& r) { return r.keycode == keycode && r.time == time; });
    if (replay != replays_.end()) {
        replays_.erase(replay);
        return false;
    }
    const auto span = HandKeyToDesktop(window_, keycode);
    if (!span) return false;
    handedKeycode_ = keycode;
    handedSpan_ = *span;
    // Taken back at once, or, while the desktop still holds the key, a moment later.
    tryGrab(kGrabTries);
    return true;
}

}  // namespace keyvane

#include "ui/macro_recorder.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/base_dialog.h"
#include "controls/desktop_keyboard_grab.h"
#include "controls/qt_key_event.h"
#include "model/media_keys.h"

namespace keyvane {

MacroRecorder::MacroRecorder(CBaseDialog* dlg) : QObject(dlg), dlg_(dlg), grab_(new DesktopKeyboardGrab(dlg)) {}

MacroRecorder::~MacroRecorder() { stop(); }

void MacroRecorder::start() {
    if (recording_) return;
    recording_ = true;
    clockKnown_ = false;
    ownClock_ = false;
    tracker_.Reset();
    sinceStart_.start();
    SetDetectableAutoRepeat(true);
    qApp->installEventFilter(this);
    grab_->take();
}

void MacroRecorder::stop() {
    if (!recording_) return;
    recording_ = false;
    if (qApp) qApp->removeEventFilter(this);
    grab_->release();
    SetDetectableAutoRepeat(false);
}

// Delays come from the events' own time stamps (the X server's clock), so a moment the program
// was busy does not stretch or shrink them. That clock's reading at the start is not known; the
// first event places it by the time the program has measured since the start.
uint64_t MacroRecorder::eventTime(uint64_t stamp) {
    if (!clockKnown_) {
        clockKnown_ = true;
        ownClock_ = stamp == 0;  // a platform without time stamps: the program's clock
        const uint64_t elapsed = static_cast<uint64_t>(sinceStart_.elapsed());
        startTimeMs_ = ownClock_ ? 0 : (stamp > elapsed ? stamp - elapsed : 0);
    }
    return ownClock_ ? static_cast<uint64_t>(sinceStart_.elapsed()) : stamp;
}

bool MacroRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // Only keys meant for the dialog: the grab sends them all there.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != dlg_) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Decided without the tracker: an event that goes on is offered again to the parents.
    const KeyMessage plain = KeyMessageFromQt(*keyEvent);
    if (IsMediaKey(plain.code)) return grab_->handOn(*keyEvent);
    if (plain.code == 0) return false;
    const KeyMessage msg = tracker_.Translate(NativeKeyEventFromQt(*keyEvent));
    // Swallowed without recording: a repeat, and what a Windows keyboard does not report (the
    // press of a key that reports only its release).
    if (!msg.reported || (msg.autoRepeat && !msg.release) || msg.code == 0) return true;
    const uint64_t time = eventTime(msg.timeMs);
    if (onKey) onKey(msg.code, msg.release, time);
    return true;
}

}  // namespace keyvane

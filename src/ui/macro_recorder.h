#pragma once
// The macro page's recorder: while it runs, the keys pressed and released in the dialog (the
// Windows and Menu keys too, through a keyboard grab) are handed on with their own time stamps;
// auto-repeats are swallowed, media keys and keys the program does not know go on to the desktop.
#include <QElapsedTimer>
#include <QObject>
#include <functional>

#include "model/key_table.h"
#include "model/key_event.h"

namespace keyvane {

class CBaseDialog;
class DesktopKeyboardGrab;

class MacroRecorder : public QObject {
    Q_OBJECT
  public:
    explicit MacroRecorder(CBaseDialog* dlg);
    ~MacroRecorder() override;

    void start();
    // Ends a recording and releases the keyboard; nothing when none runs.
    void stop();
    bool recording() const { return recording_; }

    // A key event to record: key, release, and its time in ms on the clock of the events (the
    // first event's time stands for the start when it is told through startTimeMs).
    std::function<void(KeyCode key, bool release, uint64_t timeMs)> onKey;
    // The time of the start on the events' clock; valid once the first event came.
    uint64_t startTimeMs() const { return startTimeMs_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    uint64_t eventTime(uint64_t stamp);

    CBaseDialog* dlg_;
    DesktopKeyboardGrab* grab_;
    KeyEventTracker tracker_;
    QElapsedTimer sinceStart_;
    bool recording_ = false;
    bool clockKnown_ = false;
    bool ownClock_ = false;
    uint64_t startTimeMs_ = 0;
};

}  // namespace keyvane

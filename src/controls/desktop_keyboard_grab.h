#pragma once
// The keyboard grab of a key capture (the composite key dialog's single-key page, the macro
// recorder): every key comes to the window, also those the desktop keeps for itself (the
// Windows and Menu keys), except the media keys, which are handed on to the desktop so that
// volume and playback keys keep working while the window listens. On native Wayland no client
// grabs the keyboard: the compositor is asked to keep its shortcuts from the window instead,
// where it offers that.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <deque>

#include "controls/qt_key_event.h"
#include "platform/desktop_shortcuts.h"

class QKeyEvent;
class QWidget;

namespace keyvane {

class WaylandShortcutsInhibitor;

class DesktopKeyboardGrab : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit DesktopKeyboardGrab(QWidget* window);
    ~DesktopKeyboardGrab() override;

    // Takes the grab; while the window is not yet on the screen (a grab needs a viewable window)
    // or another client holds the keyboard, it tries again for a while.
    void take();
    void release();
    bool held() const { return held_; }
    // Whether the compositor keeps its shortcuts from the window (native Wayland only).
    ShortcutsInhibit shortcutsInhibit() const;

    // For a media key event that came through the grab: hands its press on to the desktop and
    // takes the grab back. True when the event was handed on (the caller drops it); false for
    // the key's release and repeats, for the replayed press coming back to the window when
    // nothing else wanted it, and where keys cannot be handed on.
    bool handOn(const QKeyEvent& event);

  Q_SIGNALS:
    void shortcutsInhibitChanged();

  private:
    void tryGrab(int triesLeft);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    QWidget* window_;
    WaylandShortcutsInhibitor* inhibitor_;
    bool held_ = false;
    // The last key handed on and the requests that replayed it.
    unsigned handedKeycode_ = 0;
    ReplaySpan handedSpan_;
    // Replayed presses seen arriving (keycode and server time), waiting for their key events.
    struct Replay {
        unsigned keycode = 0;
        uint32_t time = 0;
    };
    std::deque<Replay> replays_;
};

}  // namespace keyvane

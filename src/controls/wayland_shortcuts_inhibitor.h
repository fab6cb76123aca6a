#pragma once
// On native Wayland, a key capture asks the compositor to keep its own shortcuts (Super+key
// bindings, media keys it binds) from the capturing window while that window has the keyboard:
// the keyboard-shortcuts-inhibit protocol, where the compositor offers it. Qt 6.4 does not ask
// for it when a window grabs the keyboard, so the window's own wl_surface and Qt's wl_seat are
// handed to a request of ours, on an event queue of ours beside Qt's. Elsewhere (X11, XWayland,
// no such protocol) it does nothing and says so.
#include <QObject>

#include "platform/desktop_shortcuts.h"

class QTimer;
class QWidget;

namespace keyvane {

class WaylandShortcutsInhibitor : public QObject {
    Q_OBJECT
  public:
    WaylandShortcutsInhibitor(QWidget* window, QObject* parent);
    ~WaylandShortcutsInhibitor() override;

    // Asks for the inhibitor. False while it cannot be asked yet (the window has no surface
    // before it is shown): call again later. True once asked, or where it cannot be asked at all.
    bool request();
    // Gives it back (nothing when none was asked for).
    void release();
    ShortcutsInhibit state() const { return state_; }
    // The compositor's word on the inhibitor asked for: active or not (now).
    void compositorAnswered(bool active);

  Q_SIGNALS:
    void stateChanged();

  private:
    void setState(ShortcutsInhibit state);
    void poll();

    QWidget* window_;
    ShortcutsInhibit state_ = ShortcutsInhibit::None;
    bool requested_ = false;
    QTimer* poll_;
};

}  // namespace keyvane

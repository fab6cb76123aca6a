#pragma once
// Whether the desktop has a notification area for the tray icon, asked without Qt's own tray
// code: Qt decides once per process whether a D-Bus tray (a StatusNotifierItem host) exists, the
// first time a tray icon is made or its availability asked. Asked through here first, that
// decision is taken only once a host is there, so that a panel started after Keyvane (log-in,
// autostart racing the panel) still gets the icon on D-Bus.
#include <QObject>
#include <functional>

namespace keyvane {

// A StatusNotifierItem host is registered with the session bus's watcher.
bool StatusNotifierHostPresent();
// An X11 system tray (XEmbed) owns its selection on the display; false off X11.
bool XEmbedTrayPresent();

// Calls onChange as soon as a StatusNotifierItem watcher appears on the session bus or a host
// registers with it; nothing when there is no session bus.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    TrayHostWatch(QObject* parent, std::function<void()> onChange);

private Q_SLOTS:
    void changed();

private:
    std::function<void()> onChange_;
};

}  // namespace keyvane

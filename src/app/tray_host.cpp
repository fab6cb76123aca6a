#include "app/tray_host.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>

#include "controls/x11_selection.h"

namespace keyvane {
namespace {

const char* const kWatcherService = "org.kde.StatusNotifierWatcher";
const char* const kWatcherPath = "/StatusNotifierWatcher";

}  // namespace

bool StatusNotifierHostPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService)) return false;
    // The same question Qt asks before it docks an icon on D-Bus.
    QDBusInterface watcher(kWatcherService, kWatcherPath, kWatcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool XEmbedTrayPresent() { return X11ScreenSelectionOwned("_NET_SYSTEM_TRAY_S"); }

TrayHostWatch::TrayHostWatch(QObject* parent, std::function<void()> onChange)
    : QObject(parent), onChange_(std::move(onChange)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::changed);
    // A watcher may come up before the panel that hosts the icons registers with it.
    bus.connect(QString(), kWatcherPath, kWatcherService, "StatusNotifierHostRegistered", this, SLOT(changed()));
}

void TrayHostWatch::changed() {
    if (onChange_) onChange_();
}

}  // namespace keyvane

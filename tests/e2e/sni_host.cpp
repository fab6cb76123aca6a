/*
 * Plays the desktop panel's side of the tray protocol over D-Bus. Programs register their icons
 * with the watcher, which runs on its own thread and notes each caller's bus name; the test takes
 * a name from firstItem() and passes it to activate(), click() or layout(). The last two first ask
 * the icon for its menu's path. The watcher's lists are shared between both threads and guarded by
 * its mutex, while the outgoing calls block the test's thread.
 */
#include "sni_host.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>
#include <atomic>

namespace keyvane::test {
namespace {

// Reads one (id, properties, children) structure. Each child comes wrapped in a variant holding
// another such structure, so it is unwrapped and read by recursion; the reads must follow the wire
// order.
DBusMenuNode ReadNode(const QDBusArgument& arg) {
    DBusMenuNode node;
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        node.children.push_back(ReadNode(qvariant_cast<QDBusArgument>(child.variant())));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

}  // namespace

QStringList StatusNotifierWatcher::registeredItems() const {
    QMutexLocker locked(&lock_);
    return items_;
}

QStringList StatusNotifierWatcher::senders() const {
    QMutexLocker locked(&lock_);
    return senders_;
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    {
        QMutexLocker locked(&lock_);
        items_ << service;
        // message() is valid only while a D-Bus call is being handled. The sender is kept because
        // the service argument may be an object path rather than a bus name.
        senders_ << message().service();
    }
    // Emitted after the lock is released: a directly connected slot that reads the lists would
    // otherwise deadlock.
    Q_EMIT StatusNotifierItemRegistered(service);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

SniHost::SniHost(const std::string& busAddress)
    : name_(QString("sni-host-%1").arg([] {
          static std::atomic<int> n{0};
          return ++n;
      }())),
      bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name_)),
      watcher_(new StatusNotifierWatcher) {
    // The watcher answers on its own thread: the program asks it while the test waits.
    watcher_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, watcher_, &QObject::deleteLater);
    thread_.start();
    if (!bus_.isConnected()) {
        error_ = "no session bus: " + bus_.lastError().message();
        return;
    }
    // Registered from the watcher's thread, where the bus delivers its calls.
    QMetaObject::invokeMethod(
        watcher_,
        [this] {
            // The object is registered before the name, so a program that sees the name appear
            // finds the object there. The blocking call also means error_ is set before the
            // constructor returns.
            bus_.registerObject("/StatusNotifierWatcher", watcher_,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                    QDBusConnection::ExportAllProperties);
            if (!bus_.registerService("org.kde.StatusNotifierWatcher")) error_ = bus_.lastError().message();
        },
        Qt::BlockingQueuedConnection);
}

SniHost::~SniHost() {
    bus_.unregisterService("org.kde.StatusNotifierWatcher");
    bus_.unregisterObject("/StatusNotifierWatcher");
    QDBusConnection::disconnectFromBus(name_);
    // The thread must have ended before its QThread member is destroyed; its finished signal also
    // deletes the watcher.
    thread_.quit();
    thread_.wait();
}

QString SniHost::firstItem() const {
    const QStringList senders = watcher_->senders();
    return senders.isEmpty() ? QString() : senders.front();
}

bool SniHost::activate(const QString& item) {
    QDBusInterface icon(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", bus_);
    const QDBusMessage reply = icon.call("Activate", 0, 0);
    error_ = reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString SniHost::menuPath(const QString& item) {
    QDBusInterface icon(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", bus_);
    const QString path = qvariant_cast<QDBusObjectPath>(icon.property("Menu")).path();
    if (path.isEmpty()) error_ = "the icon names no menu";
    return path;
}

bool SniHost::click(const QString& item, int id) {
    const QString path = menuPath(item);
    if (path.isEmpty()) return false;
    QDBusInterface menu(item, path, "com.canonical.dbusmenu", bus_);
    // Event takes id, event name, a variant and an unsigned timestamp; the QDBusVariant and 0u
    // give the arguments those exact types.
    const QDBusMessage reply =
        menu.call("Event", id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u);
    error_ = reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

DBusMenuNode SniHost::layout(const QString& item, bool aboutToShow) {
    DBusMenuNode failed;
    failed.id = -1;
    const QString path = menuPath(item);
    if (path.isEmpty()) return failed;
    QDBusInterface menu(item, path, "com.canonical.dbusmenu", bus_);
    if (aboutToShow) menu.call("AboutToShow", 0);
    // Parent 0 is the root, depth -1 asks for all levels and the empty list for all properties.
    // The reply holds a revision, then the layout, hence at(1).
    const QDBusMessage reply = menu.call("GetLayout", 0, -1, QStringList());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        error_ = reply.errorMessage();
        return failed;
    }
    return ReadNode(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
}

}  // namespace keyvane::test

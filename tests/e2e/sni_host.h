#pragma once
// A D-Bus notification area of the test's own: the StatusNotifierWatcher a desktop panel
// provides (org.kde.StatusNotifierWatcher, with a host registered), on the test's session bus,
// answering on a thread of its own while the test waits. It notes the tray icons that register
// with it, and the test calls those icons as a panel does (Activate, the menu's GetLayout).
#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <memory>
#include <string>
#include <vector>

namespace keyvane::test {

class StatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const;
    // The bus names of the programs whose icons registered, in order.
    QStringList senders() const;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex lock_;
    QStringList items_;
    QStringList senders_;
};

// An item of a tray menu as com.canonical.dbusmenu lays it out.
struct DBusMenuNode {
    int id = 0;
    QVariantMap properties;
    std::vector<DBusMenuNode> children;
    QString label() const { return properties.value("label").toString(); }
    bool separator() const { return properties.value("type").toString() == "separator"; }
};

class SniHost {
public:
    explicit SniHost(const std::string& busAddress);
    ~SniHost();

    // The bus name of the first program whose icon registered; empty until one has.
    QString firstItem() const;
    // Calls the tray icon of that program: org.kde.StatusNotifierItem.Activate(0, 0) as a click.
    bool activate(const QString& item);
    // The icon's menu as GetLayout gives it (the root with its items); nullopt-like empty root
    // (id -1) when the call fails. aboutToShow first tells the menu that it is about to be shown.
    DBusMenuNode layout(const QString& item, bool aboutToShow = false);
    // Clicks menu item id of the icon's menu, as a panel does: com.canonical.dbusmenu.Event
    // (id, "clicked").
    bool click(const QString& item, int id);
    QString error() const { return error_; }

private:
    QString menuPath(const QString& item);

    QString name_;
    QDBusConnection bus_;
    QThread thread_;
    StatusNotifierWatcher* watcher_;
    QString error_;
};

}  // namespace keyvane::test

#include "app/dbus_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <QVariantMap>

#include "ui/automation_log.h"
#include "app/keyvane_dlg.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {

const char* const kService = "org.keyvane.Keyvane";
const char* const kPath = "/org/keyvane/Keyvane";
const char* const kInterface = "org.keyvane.Keyvane";

// The tray picture is set on the UI thread whenever the keyboard comes or goes, which makes it
// the one record of presence that never runs ahead of what the window has shown.
bool KeyboardIcon(int icon) { return icon == ICON_CONNECTED || icon == ICON_SIGNALLED; }

}  // namespace

DBusService::DBusService(CKeyvaneDlg& dialog)
    : QObject(&dialog),
      dialog_(dialog),
      signalledProfile_(activeProfile()),
      connected_(KeyboardIcon(dialog.trayIconNumber())) {}

uint DBusService::activeProfile() const {
    const int profile = Device().activeProfile.load();
    return profile != kProfileUnknown && profile < kOnBoardProfiles ? static_cast<uint>(profile + 1) : 0;
}

void DBusService::SetProfile(uint profile) {
    if (profile < 1 || profile > kOnBoardProfiles) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QString("profile %1 is out of range: profiles are 1 to %2").arg(profile).arg(kOnBoardProfiles));
        return;
    }
    if (!connected_ || !dialog_.initialised()) {
        sendErrorReply("org.keyvane.Keyvane.Error.NoKeyboard", "no keyboard is connected");
        return;
    }
    // The switch may ask about unapplied edits: it runs from the event loop, not inside the
    // call's dispatch, and the caller is answered once it is over.
    setDelayedReply(true);
    QTimer::singleShot(0, this, [this, call = message(), bus = connection(), profile]() mutable {
        dialog_.onCommand(kProfileMenuFirst + static_cast<int>(profile) - 1);
        const uint now = activeProfile();
        AutomationLog("dbus profile " + std::to_string(profile) + " now " + std::to_string(now));
        bus.send(now == profile ? call.createReply()
                                : call.createErrorReply("org.keyvane.Keyvane.Error.NotSwitched",
                                                        QString("the keyboard stayed on profile %1").arg(now)));
    });
}

void DBusService::ShowWindow() {
    QTimer::singleShot(0, &dialog_, [this] { dialog_.onCommand(CKeyvaneDlg::CMD_OPEN); });
}

void DBusService::ReportActiveWindow(const QString& appId, const QString& title) {
    const QString reporter = windowReporter ? windowReporter() : QString();
    if (reporter.isEmpty()) {
        sendErrorReply(QDBusError::AccessDenied, "the window in front is not reported this way on this desktop");
        return;
    }
    // The caller is who sent the call, by its unique name; the shell's name is asked of the bus.
    const QString owner = connection().interface()->serviceOwner(reporter).value();
    if (owner.isEmpty() || owner != message().service()) {
        AutomationLog("window report refused from " + message().service().toStdString());
        sendErrorReply(QDBusError::AccessDenied, "only " + reporter + " reports the window in front");
        return;
    }
    if (onWindowReport) onWindowReport(appId, title);
}

void DBusService::refresh() {
    if (const uint profile = activeProfile(); profile != signalledProfile_) {
        signalledProfile_ = profile;
        Q_EMIT ProfileChanged(profile);
        propertyChanged("ActiveProfile", profile);
    }
    if (const bool connected = KeyboardIcon(dialog_.trayIconNumber()); connected != connected_) {
        connected_ = connected;
        Q_EMIT KeyboardConnected(connected);
        propertyChanged("Connected", connected);
    }
}

void DBusService::propertyChanged(const char* name, const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QString(kInterface) << QVariantMap{{name, value}} << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

DBusService* StartDBusService(CKeyvaneDlg& dialog) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    auto* service = new DBusService(dialog);
    // The object is there before the name, so that whoever sees the name can call it; a name
    // another program holds is left to it.
    if (!bus.registerObject(kPath, service, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(kService)) {
        bus.unregisterObject(kPath);
        AutomationLog(std::string("dbus service not registered: ") + kService + " is taken");
        delete service;
        return nullptr;
    }
    // Every switch of the profile, whichever way it came, ends in the window showing it; the
    // keyboard's coming and going changes the tray picture.
    dialog.onProfileShown = [service] { service->refresh(); };
    dialog.onTrayIconChanged = [service] { service->refresh(); };
    AutomationLog(std::string("dbus service ") + kService);
    return service;
}

}  // namespace keyvane

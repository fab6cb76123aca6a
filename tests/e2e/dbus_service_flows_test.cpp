// The running program's service on the session bus (org.keyvane.Keyvane), called as a desktop
// shortcut or a script calls it: a session bus of the test's own, the real keyvane with its tray
// icon on a D-Bus panel (sni_host.h) and keyvane-vkbd as the keyboard.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

#include "desktop_session.h"
#include "sni_host.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

const QString kService = "org.keyvane.Keyvane";
const QString kPath = "/org/keyvane/Keyvane";
const QString kInterface = "org.keyvane.Keyvane";

// The program's signals as they arrive: their names and arguments.
class SignalRecord : public QObject {
    Q_OBJECT
public:
    std::vector<QDBusMessage> signals_;
    bool has(const QString& member, const QVariantList& args) const {
        for (const QDBusMessage& m : signals_)
            if (m.member() == member && m.arguments() == args) return true;
        return false;
    }
    // PropertiesChanged naming property with value.
    bool changed(const QString& property, const QVariant& value) const {
        for (const QDBusMessage& m : signals_)
            if (m.member() == "PropertiesChanged" && m.arguments().value(0) == kInterface &&
                qdbus_cast<QVariantMap>(m.arguments().value(1)).value(property) == value)
                return true;
        return false;
    }
public Q_SLOTS:
    void note(const QDBusMessage& m) { signals_.push_back(m); }
};

class DBusServiceFlows : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startSessionBus();
        if (HasFatalFailure()) return;
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromStdString(busAddress), "script"));
        ASSERT_TRUE(bus->isConnected());
    }
    void TearDown() override {
        DesktopSession::TearDown();
        host.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus("script");
    }

    QDBusMessage call(const QString& method, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        m.setArguments(args);
        return bus->call(m, QDBus::Block, 30000);
    }
    QVariant property(const QString& name) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
        m << kInterface << name;
        const QDBusMessage reply = bus->call(m);
        return reply.type() == QDBusMessage::ReplyMessage ? qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant()
                                                          : QVariant();
    }
    // Waits, running the test's event loop so that the signals arrive.
    bool waitFor(const std::function<bool()>& pred) {
        return WaitUntil([&] {
            QCoreApplication::processEvents();
            return pred();
        });
    }

    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<SniHost> host;
};

TEST_F(DBusServiceFlows, AScriptSwitchesTheProfileShowsTheWindowAndHearsTheKeyboardGo) {
    host = std::make_unique<SniHost>(busAddress);
    ASSERT_TRUE(host->error().isEmpty()) << host->error().toStdString();
    SignalRecord record;
    for (const char* name : {"ProfileChanged", "KeyboardConnected"})
        ASSERT_TRUE(bus->connect(kService, kPath, kInterface, name, &record, SLOT(note(QDBusMessage))));
    ASSERT_TRUE(bus->connect(kService, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged", &record,
                             SLOT(note(QDBusMessage))));
    plugKeyboard();
    startKeyvane({"/Start"});
    ASSERT_TRUE(waitForLog("dbus service org.keyvane.Keyvane")) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    ASSERT_TRUE(waitFor([&] { return property("Connected") == QVariant(true); })) << log();
    EXPECT_TRUE(record.has("KeyboardConnected", {true}));
    EXPECT_EQ(property("ActiveProfile"), QVariant(1u));

    // The call is answered once the keyboard has the profile.
    const QDBusMessage switched = call("SetProfile", {2u});
    ASSERT_EQ(switched.type(), QDBusMessage::ReplyMessage) << switched.errorMessage().toStdString() << log();
    EXPECT_EQ(keyboard().activeProfile(), 1);
    EXPECT_EQ(property("ActiveProfile"), QVariant(2u));
    EXPECT_TRUE(waitFor([&] { return record.has("ProfileChanged", {2u}) && record.changed("ActiveProfile", 2u); }));
    EXPECT_TRUE(waitForLog("dbus profile 2 now 2")) << log();

    // Out of range: refused with the range named, and the keyboard stays.
    for (uint wrong : {0u, 4u, 0xFFFFFFFFu}) {
        const QDBusMessage refused = call("SetProfile", {wrong});
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << wrong;
        EXPECT_EQ(refused.errorName().toStdString(), "org.freedesktop.DBus.Error.InvalidArgs");
        EXPECT_NE(refused.errorMessage().indexOf("1 to 3"), -1) << refused.errorMessage().toStdString();
    }
    EXPECT_EQ(keyboard().activeProfile(), 1);
    // Window reports are a desktop shell's (KWin's script); on this desktop nobody may send them.
    const QDBusMessage report = call("ReportActiveWindow", {QString("steam_app_570"), QString("Dota 2")});
    EXPECT_EQ(report.errorName().toStdString(), "org.freedesktop.DBus.Error.AccessDenied");

    EXPECT_FALSE(mainWindow()) << "/Start keeps the window in the tray";
    EXPECT_EQ(call("ShowWindow").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();

    // While a key dialog is open the switch is refused, as the tray's is, and the caller hears so.
    ASSERT_TRUE(openKeyEditor(KeyButtonControlId(0x1E), 0x1E)) << log();  // the A key
    const QDBusMessage held = call("SetProfile", {3u});
    EXPECT_EQ(held.errorName().toStdString(), "org.keyvane.Keyvane.Error.NotSwitched") << log();
    EXPECT_EQ(keyboard().activeProfile(), 1);

    // Unplugged: no keyboard, no profile, and a switch is refused with the reason.
    ASSERT_EQ(vkbdCtl({"unplug"}), 0);
    EXPECT_TRUE(waitFor([&] { return record.has("KeyboardConnected", {false}) && record.has("ProfileChanged", {0u}); }))
        << log();
    EXPECT_EQ(property("Connected"), QVariant(false));
    EXPECT_EQ(property("ActiveProfile"), QVariant(0u));
    EXPECT_EQ(call("SetProfile", {1u}).errorName().toStdString(), "org.keyvane.Keyvane.Error.NoKeyboard");
}

TEST_F(DBusServiceFlows, ANameAnotherProgramHoldsIsLeftToItAndTheProgramRunsOn) {
    ASSERT_EQ(bus->interface()->registerService(kService).value(), QDBusConnectionInterface::ServiceRegistered);
    startWithKeyboard();
    EXPECT_TRUE(waitForLog("dbus service not registered: org.keyvane.Keyvane is taken")) << log();
    EXPECT_EQ(bus->interface()->serviceOwner(kService).value(), bus->baseService());
    // The program itself works as before: its window switches the profile.
    ASSERT_TRUE(clickControl(kProfile2));
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& m) { return m.activeProfile() == 1; }).activeProfile(), 1);
}

}  // namespace
}  // namespace keyvane::test

#include "dbus_service_flows_test.moc"

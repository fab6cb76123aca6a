// Profiles by the application in front where the desktop shell reports the window in front to
// org.keyvane.Keyvane ReportActiveWindow: KDE Plasma on Wayland, where the program loads its KWin
// script through KWin's scripting interface, and GNOME on Wayland with a shell extension. Reports
// count from the shell's own connection only. ShellReportFlows stands for the shell on a session
// bus of its own, with the real keyvane and keyvane-vkbd; RealKWinFlows runs the real kwin_wayland
// where it is installed (it brings most of Plasma, so not everywhere). The profile is read from
// the keyboard.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QStringList>

#include "desktop_session.h"

namespace keyvane::test {
namespace {

// What KWin's scripting interface offers a program, as far as the program uses it: loadScript
// gives the script number 7, run and unloadScript are recorded.
class KWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    QStringList loaded, unloaded;
    int runs = 0;
public Q_SLOTS:
    int loadScript(const QString& file, const QString& plugin) {
        loaded << file + " " + plugin;
        return 7;
    }
    bool unloadScript(const QString& plugin) {
        unloaded << plugin;
        return true;
    }
};

class KWinScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    explicit KWinScript(KWinScripting& scripting) : scripting_(scripting) {}
public Q_SLOTS:
    void run() { ++scripting_.runs; }
private:
    KWinScripting& scripting_;
};

class ShellReportFlows : public DesktopSession {
protected:
    void SetUp() override {
        // KDE Plasma on Wayland (a compositor that lists no windows to other programs).
        extraEnv = {"XDG_CURRENT_DESKTOP=KDE", "WAYLAND_DISPLAY=" + (root / "no-compositor").string()};
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startSessionBus();
        if (HasFatalFailure()) return;
        const QString address = QString::fromStdString(busAddress);
        kwin = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "kwin"));
        other = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "other"));
        ASSERT_TRUE(kwin->isConnected() && other->isConnected());
        ASSERT_TRUE(kwin->registerObject("/Scripting", &scripting, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(kwin->registerObject("/Scripting/Script7", &script, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(kwin->registerService("org.kde.KWin"));
    }
    void TearDown() override {
        DesktopSession::TearDown();
        kwin.reset();
        other.reset();
        QDBusConnection::disconnectFromBus("kwin");
        QDBusConnection::disconnectFromBus("other");
    }
    // ReportActiveWindow as the connection sends it; the answer.
    QDBusMessage report(QDBusConnection& from, const QString& appId, const QString& title) {
        QDBusMessage m = QDBusMessage::createMethodCall("org.keyvane.Keyvane", "/org/keyvane/Keyvane",
                                                        "org.keyvane.Keyvane", "ReportActiveWindow");
        m << appId << title;
        return from.call(m, QDBus::Block, 30000);
    }
    bool waitFor(const std::function<bool()>& pred) {
        return WaitUntil([&] {
            QCoreApplication::processEvents();
            return pred();
        }, std::chrono::seconds(20));
    }
    int waitForProfile(int profile) {
        int now = -1;
        waitFor([&] { return (now = keyboard().activeProfile()) == profile; });
        return now;
    }
    int ctl(std::vector<std::string> words) {
        words.insert(words.begin(), kProgramDir + "/keyvane-ctl");
        return ChildProcess(words, env()).wait().value_or(-1);
    }

    KWinScripting scripting;
    KWinScript script{scripting};
    std::unique_ptr<QDBusConnection> kwin, other;
};

TEST_F(ShellReportFlows, TheScriptIsLoadedIntoEachKWinAndOnlyKWinsReportsPickTheProfile) {
    ASSERT_EQ(ctl({"apps", "add", "steam_app_570", "3"}), 0);
    ASSERT_EQ(ctl({"apps", "default", "1"}), 0);
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(waitForLog("focus watcher KWin script (ReportActiveWindow on the session bus)")) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    ASSERT_TRUE(waitFor([&] { return scripting.runs == 1; })) << log();
    ASSERT_TRUE(waitForLog("kwin script running")) << log();
    ASSERT_EQ(scripting.loaded.size(), 1);
    const QString file = scripting.loaded[0].section(' ', 0, 0);
    EXPECT_EQ(scripting.loaded[0].section(' ', 1), "keyvane-focus");
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(text.readAll().contains("\"ReportActiveWindow\""));

    // KWin's report switches; another program's is refused and changes nothing.
    const QDBusMessage taken = report(*kwin, "steam_app_570", "Dota 2");
    ASSERT_EQ(taken.type(), QDBusMessage::ReplyMessage) << taken.errorMessage().toStdString();
    EXPECT_EQ(waitForProfile(2), 2) << log();
    const QDBusMessage refused = report(*other, "xterm", "shell");
    EXPECT_EQ(refused.errorName().toStdString(), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_NE(refused.errorMessage().indexOf("org.kde.KWin"), -1) << refused.errorMessage().toStdString();
    ASSERT_TRUE(waitForLog("window report refused from " + other->baseService().toStdString())) << log();
    EXPECT_EQ(report(*kwin, "org.kde.konsole", "shell").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(waitForProfile(0), 0) << log();

    // KWin starts again (its name has a new owner): the script is loaded and run again, and the
    // profile stays until the new KWin reports.
    ASSERT_TRUE(kwin->unregisterService("org.kde.KWin"));
    ASSERT_TRUE(kwin->registerService("org.kde.KWin"));
    EXPECT_TRUE(waitFor([&] { return scripting.runs == 2 && scripting.loaded.size() == 2; })) << log();
    EXPECT_EQ(keyboard().activeProfile(), 0);
    EXPECT_EQ(report(*kwin, "steam_app_570", "Dota 2").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(waitForProfile(2), 2) << log();

    // The program ends: the script is unloaded from KWin.
    ChildProcess({kProgramDir + "/keyvane", "/Kill"}, env()).wait();
    EXPECT_TRUE(waitFor([&] { return scripting.unloaded.count("keyvane-focus") >= 3; }))
        << scripting.unloaded.join(",").toStdString();
}

// GNOME on Wayland shows programs no windows; the X11 watcher sees the XWayland ones until a
// GNOME Shell extension (the test stands for gnome-shell, owner of org.gnome.Shell) reports the
// window in front: from then on its reports count.
TEST_F(ShellReportFlows, OnGnomeAShellExtensionsReportsTakeOverFromTheX11Watcher) {
    extraEnv = {"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=" + (root / "no-compositor").string()};
    ASSERT_TRUE(kwin->unregisterService("org.kde.KWin"));
    ASSERT_TRUE(kwin->registerService("org.gnome.Shell"));
    ASSERT_EQ(ctl({"apps", "add", "steam_app_570", "3"}), 0);
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(waitForLog("focus watcher X11 (_NET_ACTIVE_WINDOW on " + display + ")")) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    EXPECT_EQ(report(*other, "steam_app_570", "Dota 2").errorName().toStdString(),
              "org.freedesktop.DBus.Error.AccessDenied");
    const QDBusMessage taken = report(*kwin, "steam_app_570", "Dota 2");
    ASSERT_EQ(taken.type(), QDBusMessage::ReplyMessage) << taken.errorMessage().toStdString();
    EXPECT_TRUE(waitForLog("focus watcher GNOME Shell extension (ReportActiveWindow on the session bus)")) << log();
    EXPECT_EQ(waitForProfile(2), 2) << log();
    EXPECT_EQ(scripting.runs, 0) << "a KWin script on GNOME";
}

// The real KWin, where it is installed: kwin_wayland on its virtual backend, native Wayland windows
// of chosen app ids (KWin activates each new window), the program's script reporting them.
class RealKWinFlows : public DesktopSession {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/kwin_wayland"))
            GTEST_SKIP() << "kwin_wayland is not installed (apt-get install --no-install-recommends kwin-wayland: "
                            "about 150 packages of KDE Plasma, so scripts/install-deps leaves it out); the program's "
                            "side of the KWin watcher is tested against a stand-in KWin on a real session bus "
                            "(ShellReportFlows)";
        extraEnv = {"XDG_CURRENT_DESKTOP=KDE", "WAYLAND_DISPLAY=wayland-kwin", "QT_QPA_PLATFORM=offscreen"};
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startSessionBus();
        if (HasFatalFailure()) return;
        // Debian's kwin_wayland carries the file capability cap_sys_resource, which a container
        // without that capability refuses to execute; a plain copy (no capabilities, and still
        // named kwin_wayland, which KWin's own Qt platform plugin asks for) runs everywhere.
        const std::filesystem::path binary = root / "kwin_wayland";
        std::filesystem::copy_file("/usr/bin/kwin_wayland", binary);
        kwin_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$@\" >'" + (root / "kwin.log").string() + "' 2>&1", "sh",
                                     binary.string(), "--virtual", "--no-lockscreen", "--no-global-shortcuts",
                                     "--socket", "wayland-kwin", "--width", "800", "--height", "600"},
            env());
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(root / "run" / "wayland-kwin"); },
                              std::chrono::seconds(30)))
            << "kwin_wayland did not start:\n" << kwinLog();
    }
    void TearDown() override {
        windows_.clear();
        DesktopSession::TearDown();
        if (kwin_) {
            kwin_->signal(SIGTERM);
            kwin_->wait(std::chrono::seconds(10));
        }
    }
    std::string kwinLog() const {
        QFile file(QString::fromStdString((root / "kwin.log").string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    void openWindow(const std::string& appId) {
        windows_.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{kProgramDir + "/keyvane-test-window", appId, appId}, env()));
    }
    std::unique_ptr<ChildProcess> kwin_;
    std::vector<std::unique_ptr<ChildProcess>> windows_;
};

TEST_F(RealKWinFlows, TheWindowKWinActivatesPicksTheProfile) {
    ASSERT_EQ(ChildProcess({kProgramDir + "/keyvane-ctl", "apps", "add", "game.example", "3"}, env()).wait(), 0);
    ASSERT_EQ(ChildProcess({kProgramDir + "/keyvane-ctl", "apps", "add", "editor.example", "2"}, env()).wait(), 0);
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(waitForLog("kwin script running", 30000)) << log();
    openWindow("game.example");
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& m) { return m.activeProfile() == 2; }, 30000).activeProfile(), 2)
        << log();
    EXPECT_TRUE(waitForLog("application profile 3 for \"game.example\"", 30000)) << log();
    openWindow("editor.example");
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& m) { return m.activeProfile() == 1; }, 30000).activeProfile(), 1)
        << log();
    // The editor closes: KWin gives the game the focus again, and its profile comes back.
    windows_.back()->signal(SIGTERM);
    windows_.back()->wait();
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& m) { return m.activeProfile() == 2; }, 30000).activeProfile(), 2)
        << log() << kwinLog();
}

}  // namespace
}  // namespace keyvane::test

#include "shell_report_flows_test.moc"

#include "app/kwin_focus_script.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>

#include "ui/automation_log.h"
#include "platform/paths.h"

namespace keyvane {

namespace {

const char* const kKWin = "org.kde.KWin";
const char* const kScripting = "org.kde.kwin.Scripting";

// KWin 5 calls the active window activeClient and its change clientActivated; KWin 6
// activeWindow and windowActivated. The script takes whichever this KWin has.
const char* const kScript = R"(// Tells Keyvane which window is in front (org.keyvane.Keyvane ReportActiveWindow).
(function () {
    var ownPid = %1;
    var watched = null;
    function active() {
        return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
    }
    function report() {
        var w = active();
        if (w && w.pid === ownPid) return;
        callDBus("org.keyvane.Keyvane", "/org/keyvane/Keyvane", "org.keyvane.Keyvane", "ReportActiveWindow",
                 w ? String(w.resourceClass) : "", w ? String(w.caption) : "");
    }
    function activated(w) {
        if (watched) watched.captionChanged.disconnect(report);
        watched = w || null;
        if (watched) watched.captionChanged.connect(report);
        report();
    }
    (workspace.windowActivated || workspace.clientActivated).connect(activated);
    activated(active());
})();
)";

QDBusMessage ScriptingCall(const char* method) {
    return QDBusMessage::createMethodCall(kKWin, "/Scripting", kScripting, method);
}

}  // namespace

const char* const KWinFocusScript::kPluginName = "keyvane-focus";

QString KWinFocusScript::text(qint64 ownPid) { return QString::fromUtf8(kScript).arg(ownPid); }

KWinFocusScript::KWinFocusScript(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      file_(QString::fromStdString((RuntimeFolder() / "keyvane-kwin-focus.js").string())) {
    QFile out(file_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text(::getpid()).toUtf8()) < 0) {
        AutomationLog("kwin script not written: " + file_.toStdString());
        return;
    }
    out.close();
    kwinWatch_ = new QDBusServiceWatcher(kKWin, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(kwinWatch_, &QDBusServiceWatcher::serviceRegistered, this, [this] { load(); });
    load();
}

KWinFocusScript::~KWinFocusScript() {
    // The program ends: KWin stops running the script (no answer is awaited).
    QDBusMessage unload = ScriptingCall("unloadScript");
    unload << QString(kPluginName);
    bus_.send(unload);
    QFile::remove(file_);
}

void KWinFocusScript::load() {
    // A script of an earlier run that ended without unloading it would keep the name taken.
    QDBusMessage unload = ScriptingCall("unloadScript");
    unload << QString(kPluginName);
    QDBusMessage loadScript = ScriptingCall("loadScript");
    loadScript << file_ << QString(kPluginName);
    auto* watch = new QDBusPendingCallWatcher(bus_.asyncCall(unload), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this, loadScript](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        auto* loading = new QDBusPendingCallWatcher(bus_.asyncCall(loadScript), this);
        connect(loading, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<int> reply = *call;
            if (reply.isError() || reply.value() < 0) {
                AutomationLog("kwin script not loaded: " +
                              (reply.isError() ? reply.error().message().toStdString() : std::string("refused")));
                return;
            }
            run(reply.value());
        });
    });
}

void KWinFocusScript::run(int id) {
    // KWin 5 (5.27 of Debian 12 too) names a loaded script /<id>; KWin 6 /Scripting/Script<id>.
    auto call = [this, id](const QString& path) {
        return bus_.asyncCall(QDBusMessage::createMethodCall(kKWin, path, "org.kde.kwin.Script", "run"));
    };
    auto* running = new QDBusPendingCallWatcher(call("/" + QString::number(id)), this);
    connect(running, &QDBusPendingCallWatcher::finished, this, [this, id, call](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (!done->isError()) {
            AutomationLog("kwin script running");
            return;
        }
        auto* newer = new QDBusPendingCallWatcher(call("/Scripting/Script" + QString::number(id)), this);
        connect(newer, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* second) {
            second->deleteLater();
            AutomationLog(second->isError() ? "kwin script not run: " + second->error().message().toStdString()
                                            : std::string("kwin script running"));
        });
    });
}

}  // namespace keyvane

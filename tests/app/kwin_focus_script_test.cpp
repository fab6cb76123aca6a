// The KWin script's text run in Qt's JavaScript engine (the engine family KWin runs its scripts
// in), against a stand-in workspace of either KWin generation: KWin 5 (activeClient,
// clientActivated, resourceClass a byte array, which the engine shows as an ArrayBuffer) and
// KWin 6 (activeWindow, windowActivated, resourceClass a string). What the script sends to
// callDBus is what the program would receive.
#include "app/kwin_focus_script.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QString>

namespace keyvane {
namespace {

constexpr qint64 kOwnPid = 4242;

// Signals as KWin's scripting shows them: connect, disconnect; emit is the test's.
const char* const kStandIn = R"(
var calls = [];
function callDBus(service, path, iface, method, appId, title) {
    calls.push([service, path, iface, method, appId, title].join("|"));
}
function Signal() {
    var slots = [];
    return {
        connect: function (f) { slots.push(f); },
        disconnect: function (f) { var i = slots.indexOf(f); if (i >= 0) slots.splice(i, 1); },
        emit: function (a) { slots.slice().forEach(function (f) { f(a); }); }
    };
}
function makeWindow(resourceClass, caption, pid) {
    return { resourceClass: resourceClass, caption: caption, pid: pid, captionChanged: Signal() };
}
)";

struct Generation {
    const char* name;
    const char* active;     // the workspace's active-window property
    const char* activated;  // its activation signal
    bool bytes;             // resourceClass a byte array
};

class KWinFocusScriptTest : public ::testing::TestWithParam<Generation> {
protected:
    void SetUp() override {
        ASSERT_FALSE(engine.evaluate(kStandIn).isError());
        auto window = [&](const char* name, const char* cls, const char* caption, qint64 pid) {
            const QJSValue klass = GetParam().bytes ? engine.toScriptValue(QByteArray(cls)) : QJSValue(QString(cls));
            engine.globalObject().setProperty(
                name, engine.globalObject().property("makeWindow").call({klass, QString(caption), double(pid)}));
        };
        window("game", "steam_app_570", "Dota 2", 100);
        window("editor", "org.kde.kate", "notes.txt", 101);
        window("own", "keyvane", "Keyvane", kOwnPid);
        run(QString("var workspace = { %1: game, %2: Signal() };").arg(GetParam().active, GetParam().activated));
    }
    void run(const QString& code) {
        const QJSValue result = engine.evaluate(code);
        ASSERT_FALSE(result.isError()) << result.toString().toStdString() << "\n" << code.toStdString();
    }
    void activate(const char* window) {
        run(QString("workspace.%1 = %2; workspace.%3.emit(%2);").arg(GetParam().active, window, GetParam().activated));
    }
    QStringList calls() { return engine.evaluate("calls").toVariant().toStringList(); }
    static QString report(const char* appId, const char* title) {
        return QString("org.keyvane.Keyvane|/org/keyvane/Keyvane|org.keyvane.Keyvane|ReportActiveWindow|%1|%2")
            .arg(appId, title);
    }

    QJSEngine engine;
};

TEST_P(KWinFocusScriptTest, ReportsTheActiveWindowItsCaptionChangesAndNoneOfTheProgramsOwn) {
    ASSERT_EQ(engine.evaluate("game.resourceClass instanceof ArrayBuffer").toBool(), GetParam().bytes);
    run(KWinFocusScript::text(kOwnPid));
    EXPECT_EQ(calls(), QStringList{report("steam_app_570", "Dota 2")});  // the window in front at once

    activate("editor");
    run("editor.caption = 'notes.txt *'; editor.captionChanged.emit();");
    run("game.caption = 'Dota 2 - paused'; game.captionChanged.emit();");  // behind: not reported
    activate("own");
    run("own.captionChanged.emit();");
    activate("null");  // the desktop itself
    EXPECT_EQ(calls(), (QStringList{report("steam_app_570", "Dota 2"), report("org.kde.kate", "notes.txt"),
                                    report("org.kde.kate", "notes.txt *"), report("", "")}));
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinFocusScriptTest,
                         ::testing::Values(Generation{"kwin5", "activeClient", "clientActivated", true},
                                           Generation{"kwin6", "activeWindow", "windowActivated", false}),
                         [](const ::testing::TestParamInfo<Generation>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace keyvane

// The engine needs an application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

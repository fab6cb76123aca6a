// Keys typed on a virtual X display reach the key-event layer through Qt's xcb key events as a
// Windows keyboard reports them.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <map>
#include <vector>

#include "controls/qt_key_event.h"

bool VirtualDisplayReady();

namespace keyvane {
namespace {

// A window that keeps every reported key message, translated as the capture does.
class KeyWindow : public QWidget {
  public:
    std::vector<KeyMessage> messages;

  protected:
    void keyPressEvent(QKeyEvent* event) override { Keep(event); }
    void keyReleaseEvent(QKeyEvent* event) override { Keep(event); }

  private:
    void Keep(QKeyEvent* event) {
        const KeyMessage message = tracker_.Translate(NativeKeyEventFromQt(*event));
        if (message.reported) messages.push_back(message);
    }
    KeyEventTracker tracker_;
};

struct Event {
    bool release;
    bool autoRepeat;
    friend bool operator==(const Event&, const Event&) = default;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << (e.release ? "release" : e.autoRepeat ? "repeat" : "press");
}


TEST(X11KeyEvents, TypedKeysComeOutAsWindowsReportsThem) {
    if (!VirtualDisplayReady() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    KeyWindow window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(SetDetectableAutoRepeat(true));

    // Typed while the window takes its events as they come; b is held past the server's
    // auto-repeat delay; Escape ends the run.
    QProcess typist;
    typist.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("xdotool key --delay 40 a KP_Enter alt+Print ctrl+Pause "
                                                       "XF86AudioMute Super_L && xdotool keydown b && sleep 1 && "
                                                       "xdotool keyup b && xdotool key Escape")});
    ASSERT_TRUE(typist.waitForStarted());
    auto ended = [&] {
        return !window.messages.empty() && window.messages.back().code == 0x001 && window.messages.back().release;
    };
    // A running event loop, as the dialog's: each event is handled as soon as it arrives.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ended()) loop.quit();
    });
    check.start(50);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    SetDetectableAutoRepeat(false);
    typist.waitForFinished();
    ASSERT_TRUE(ended());

    std::map<KeyCode, std::vector<Event>> byKey;
    for (const KeyMessage& m : window.messages) byKey[m.code].push_back({m.release, m.autoRepeat});
    const Event press{false, false};
    const Event release{true, false};
    const std::vector<Event> pressRelease = {press, release};
    for (KeyCode code : {0x01E, 0x11C, 0x038, 0x01D, 0x146, 0x120, 0x15B}) {
        EXPECT_EQ(byKey[code], pressRelease) << std::hex << code;
    }
    EXPECT_EQ(byKey[0x054], std::vector<Event>{release});  // Sys Req reports only its release
    EXPECT_EQ(byKey.count(0x137), 0u);
    EXPECT_EQ(byKey.count(0x045), 0u);  // the Pause key under Ctrl stays Break

    // The held key: one press, repeats marked as such, one release.
    const std::vector<Event>& held = byKey[0x030];
    ASSERT_GE(held.size(), 3u);
    EXPECT_EQ(held.front(), press);
    EXPECT_EQ(held.back(), release);
    for (size_t i = 1; i + 1 < held.size(); ++i) EXPECT_EQ(held[i], (Event{false, true}));
}

}  // namespace
}  // namespace keyvane

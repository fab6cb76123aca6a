// The key capture's keyboard grab under a virtual X display: keys the desktop keeps for itself
// come to the window, and a media key is handed on to the desktop (a client holding a passive
// grab on it, as a desktop's volume keys do), after which the window holds the keyboard again.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <functional>

#include "controls/desktop_keyboard_grab.h"
#include "passive_key_grabber.h"

bool VirtualDisplayReady();

namespace keyvane {
namespace {

// A window that hands every press of the watched key on through its grab, counting both.
class GrabbingWindow : public QWidget {
  public:
    explicit GrabbingWindow(unsigned keycode) : grab(this), keycode_(keycode) {}
    DesktopKeyboardGrab grab;
    int presses = 0;
    int handedOn = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->nativeScanCode() != keycode_) return;
        ++presses;
        if (grab.handOn(*event)) ++handedOn;
    }

  private:
    unsigned keycode_;
};

bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition()) return true;
        QTest::qWait(20);
    }
    return condition();
}

// Presses and releases each key in turn, as fast as the X server takes them.
void Type(std::initializer_list<const char*> keys) {
    QStringList arguments{QStringLiteral("key")};
    for (const char* key : keys) arguments << QString::fromLatin1(key);
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

TEST(DesktopKeyboardGrab, AMediaKeyGoesOnToTheDesktopAndTheGrabComesBack) {
    if (!VirtualDisplayReady() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    auto desktop = std::make_unique<test::PassiveKeyGrabber>("XF86AudioMute");
    ASSERT_TRUE(desktop->grabbing());
    GrabbingWindow window(desktop->keycode());
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grab.take();
    ASSERT_TRUE(WaitFor([&] { return desktop->keyboardHeldElsewhere(); })) << "the window never grabbed the keyboard";

    Type({"XF86AudioMute"});
    ASSERT_TRUE(WaitFor([&] { return desktop->presses() == 1; })) << "the desktop did not get the key";
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.handedOn, 1);
    EXPECT_TRUE(WaitFor([&] { return desktop->keyboardHeldElsewhere(); })) << "the grab did not come back";
    // A press at once after the grab came back, and two presses queued behind each other before
    // the window has handed the first on: none of them is taken for the replay of another.
    Type({"XF86AudioMute"});
    EXPECT_TRUE(WaitFor([&] { return desktop->presses() == 2; })) << "the key stayed down after the first";
    Type({"XF86AudioMute", "XF86AudioMute"});
    EXPECT_TRUE(WaitFor([&] { return desktop->presses() == 4; })) << "a quick second press was lost";
    EXPECT_EQ(window.handedOn, 4);
    ASSERT_TRUE(WaitFor([&] { return desktop->keyboardHeldElsewhere(); })) << "the grab did not come back";

    // Nobody else wants the key: the replayed press comes back to the window and goes no further.
    desktop.reset();
    Type({"XF86AudioMute"});
    ASSERT_TRUE(WaitFor([&] { return window.presses == 6; })) << window.presses;
    QTest::qWait(200);
    EXPECT_EQ(window.presses, 6) << "a replay was replayed again";
    EXPECT_EQ(window.handedOn, 5);
    window.grab.release();
}

}  // namespace
}  // namespace keyvane

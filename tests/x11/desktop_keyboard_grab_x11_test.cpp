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

void Type(const char* key) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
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

    Type("XF86AudioMute");
    ASSERT_TRUE(WaitFor([&] { return desktop->presses() == 1; })) << "the desktop did not get the key";
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.handedOn, 1);
    EXPECT_TRUE(WaitFor([&] { return desktop->keyboardHeldElsewhere(); })) << "the grab did not come back";
    Type("XF86AudioMute");
    EXPECT_TRUE(WaitFor([&] { return desktop->presses() == 2; })) << "the key stayed down after the first";

    // Nobody else wants the key: the replayed press comes back to the window and goes no further.
    desktop.reset();
    Type("XF86AudioMute");
    ASSERT_TRUE(WaitFor([&] { return window.presses == 4; })) << window.presses;
    QTest::qWait(200);
    EXPECT_EQ(window.presses, 4) << "a replay was replayed again";
    EXPECT_EQ(window.handedOn, 3);
    window.grab.release();
}

}  // namespace
}  // namespace keyvane

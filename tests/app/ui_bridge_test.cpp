// The application's bridge between the core's threads and the UI thread, in process on the
// offscreen platform.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "support/child_process.h"

namespace keyvane {
namespace {

// The shutdown's own wait: a thread of the device link sends the main dialog a message just as
// the UI thread, busy ending the program, waits for that thread. The send must give up once
// the shutdown begins, or neither thread ever goes on.
TEST(QtUiBridge, ASendQueuedBeforeTheShutdownGivesUpWhenItBegins) {
    CKeyvaneDlg hub;
    QtUiBridge bridge(&hub);
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        bridge.sendMessage(0, 0, 0);
        returned = true;
    });
    // The UI thread (this one) is busy: the send is queued and waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(returned);

    bridge.beginShutdown();
    const bool gaveUp = test::WaitUntil([&] { return returned.load(); }, std::chrono::seconds(5));
    // Release a send that still waits, so that the test can end either way.
    while (!returned) QCoreApplication::processEvents();
    sender.join();
    EXPECT_TRUE(gaveUp);
    // The call given up is dropped when the UI thread comes to it.
    QCoreApplication::processEvents();
}

// A thread of the device link asks a question in a message box; while the box is open, "/Kill"
// arrives and the shutdown, running inside the box's event loop, stops that thread. The thread
// must be released although its box has not been answered, and the box then counts as "No".
TEST(QtUiBridge, AMessageBoxOpenWhenTheShutdownBeginsReleasesItsCaller) {
    CKeyvaneDlg hub;
    QtUiBridge bridge(&hub);
    std::atomic<bool> returned{false};
    std::atomic<int> answer{0};
    std::thread asker([&] {
        MessageBoxStyle style;
        style.buttons = MessageBoxButtons::YesNo;
        answer = bridge.messageBox("Question", "", style);
        returned = true;
    });
    bool boxWasOpen = false;
    bool releasedWhileOpen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        watcher.stop();
        boxWasOpen = true;
        bridge.beginShutdown();
        // The UI thread waits for the thread here, as stopping the device link does.
        releasedWhileOpen = test::WaitUntil([&] { return returned.load(); }, std::chrono::seconds(5));
        box->reject();
    });
    watcher.start(10);
    EXPECT_TRUE(test::WaitUntil([&] {
        QCoreApplication::processEvents();
        return returned.load();
    }));
    asker.join();
    EXPECT_TRUE(boxWasOpen);
    EXPECT_TRUE(releasedWhileOpen);
    EXPECT_EQ(answer, IDNO);
    QCoreApplication::processEvents();
}

TEST(QtUiBridge, ASendFromAnotherThreadRunsOnTheUiThreadAndWaitsForIt) {
    CKeyvaneDlg hub;
    QtUiBridge bridge(&hub);
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        bridge.setApplyEnabled(true);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned);  // nothing runs until the UI thread takes the call
    EXPECT_TRUE(test::WaitUntil([&] {
        QCoreApplication::processEvents();
        return returned.load();
    }));
    sender.join();
}

}  // namespace
}  // namespace keyvane

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

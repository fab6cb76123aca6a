#pragma once
// The main window as a user meets it, in process: the real CKeyvaneDlg, shown offscreen, its
// device link talking to a virtual keyboard in the same process, per-user files in a folder of
// the test's own. Message boxes are recorded and answered from a script instead of a person.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "device/device_state.h"
#include "device/transport.h"
#include "device/upload.h"
#include "inprocess_keyboard.h"
#include "platform/keyboard_lock.h"
#include "platform/window_messages.h"
#include "support/lock_probes.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorkingConfig();
        ResetDeviceState();
        keyboard.plug();
        SetUploader(&KeyboardUploader());
        StartDeviceLink();
        dlg = std::make_unique<CKeyvaneDlg>();
        SetUi(dlg->bridge());
        dlg->bridge()->setBoxAnswerer([this](const std::string& text, MessageBoxStyle style) -> int {
            boxes.push_back(text);
            if (!answers.empty()) {
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return style.buttons != MessageBoxButtons::Ok ? (style.defaultNo ? IDNO : IDYES) : IDOK;
        });
        dlg->OnInitHidden();
        Device().connectedCount = 1;
        Device().suppressAutoShow = 1;
        // What the connection sequence asks of the window when the keyboard arrives.
        dlg->handleMessage(MSG_PROFILE, CODE_PROFILE, 0);
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        dlg->ShutdownSequence();
        SetUi(nullptr);
        dlg.reset();
        StopDeviceLink();
        ResetDeviceState();
        ResetWorkingConfig();
    }

    // A left click in the middle of the control with that template id, as a user makes it.
    void click(int id) {
        QWidget* w = dlg->Control(id);
        ASSERT_NE(w, nullptr) << "no control " << id;
        ASSERT_TRUE(w->isVisible()) << "control " << id << " is hidden";
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    bool enabled(int id) const { return dlg->Control(id) && dlg->Control(id)->isEnabled(); }
    // Turns the keyboard lock on, with its file in a runtime folder of the test's own, and from
    // then on notes at each box (answered OK) whether every lock was free and it was topmost.
    void watchLocksAtBoxes() {
        runtime = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", (home.path() / "run").string());
        std::filesystem::create_directories(home.path() / "run");
        EnableKeyboardLock({true, {}});
        dlg->bridge()->setBoxAnswerer([this](const std::string& box, MessageBoxStyle style) {
            boxes.push_back(box);
            locksFreeAtBoxes.push_back(AllLocksFree());
            EXPECT_TRUE(style.topmost) << box;
            return IDOK;
        });
    }

    TempFolder home;
    ScopedEnv dataHome{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    InProcessKeyboard keyboard;
    std::unique_ptr<CKeyvaneDlg> dlg;
    std::vector<std::string> boxes;  // texts of the message boxes shown, in order
    std::deque<int> answers;         // answers to the next boxes (IDOK, IDYES, IDNO)
    std::vector<bool> locksFreeAtBoxes;  // watchLocksAtBoxes
    std::unique_ptr<ScopedEnv> runtime;
};

}  // namespace keyvane::test

#pragma once
// A UiBridge for tests: records every message, box and timer, answers boxes from a script.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui_bridge.h"

namespace keyvane::test {

class RecordingUi : public UiBridge {
public:
    struct Message {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
        bool posted;
    };
    struct Box {
        std::string text;
        std::string caption;
        MessageBoxStyle style;
    };

    intptr_t sendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        messages.push_back({msg, wParam, lParam, false});
        return 0;
    }
    void postMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        messages.push_back({msg, wParam, lParam, true});
    }
    int messageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) override {
        if (onBox) onBox();
        std::lock_guard lock(mutex_);
        boxes.push_back({text, caption, style});
        if (!answers.empty()) {
            int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return style.buttons == MessageBoxButtons::YesNo ? IDNO : IDOK;
    }
    void startTimer(uint32_t id, uint32_t) override {
        std::lock_guard lock(mutex_);
        timersStarted.push_back(id);
    }
    void stopTimer(uint32_t) override {}
    void setTrayIcon(int number) override {
        std::lock_guard lock(mutex_);
        trayIcons.push_back(number);
    }
    bool mainDialogInitialised() const override { return initialised; }
    void showGBank(int bank) override {
        std::lock_guard lock(mutex_);
        banksShown.push_back(bank);
    }
    void hideMainWindow() override {
        std::lock_guard lock(mutex_);
        ++windowHidden;
    }
    void redrawKeyButtons() override {
        std::lock_guard lock(mutex_);
        ++keyButtonRedraws;
    }
    void setApplyEnabled(bool enabled) override {
        std::lock_guard lock(mutex_);
        applyStates.push_back(enabled);
    }

    // The messages so far, copied under the lock: for a test that looks while the device link's
    // threads may still be sending.
    std::vector<Message> messagesNow() {
        std::lock_guard lock(mutex_);
        return messages;
    }

    std::vector<Message> messages;
    std::vector<Box> boxes;
    std::deque<int> answers;  // scripted answers to Yes/No boxes
    std::function<void()> onBox;  // runs as each box is shown, before it is answered
    std::vector<uint32_t> timersStarted;
    std::vector<int> trayIcons;
    std::vector<int> banksShown;
    int windowHidden = 0;
    int keyButtonRedraws = 0;
    std::vector<bool> applyStates;
    std::atomic<bool> initialised{true};

private:
    std::mutex mutex_;
};

// Installs a RecordingUi for the life of a test.
class ScopedRecordingUi : public RecordingUi {
public:
    // Registration comes after the base's lists and mutex are built, and removal before they are
    // destroyed. The destructor sets nullptr, not the earlier bridge, so these scopes do not nest.
    ScopedRecordingUi() { SetUi(this); }
    ~ScopedRecordingUi() override { SetUi(nullptr); }
};

}  // namespace keyvane::test

#pragma once
// The application's side of the core-to-screens interface: messages go to the main dialog's hub
// on the UI thread ("send" blocks the calling thread until the handler has run, "post" queues),
// message boxes are real QMessageBoxes shown on the UI thread.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <string>
#include <mutex>

#include "platform/ui_bridge.h"

namespace keyvane {

class CKeyvaneDlg;

class QtUiBridge : public QObject, public UiBridge {
public:
    explicit QtUiBridge(CKeyvaneDlg* hub);

    intptr_t sendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void postMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int messageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) override;
    void startTimer(uint32_t id, uint32_t periodMs) override;
    void stopTimer(uint32_t id) override;
    void setTrayIcon(int number) override;
    bool mainDialogInitialised() const override;
    void showGBank(int bank) override;
    void hideMainWindow() override;
    void setApplyEnabled(bool enabled) override;
    void redrawKeyButtons() override;
    void applyNow() override;
    void showActiveProfile(int profile) override;

    // From now on, calls from other threads return at once instead of waiting for the UI
    // thread, which is ending the program and may be waiting for those threads; calls that
    // wait already, their turn not yet come, give up too.
    void beginShutdown();

    // Tests answer message boxes through this instead of a person; it gets the text and the
    // style and returns IDOK, IDYES or IDNO. Unset: real boxes (or the automation log's answers).
    using BoxAnswerer = std::function<int(const std::string& text, MessageBoxStyle style)>;
    void setBoxAnswerer(BoxAnswerer answerer) { boxAnswerer_ = std::move(answerer); }

private:
    // Runs fn on the UI thread and waits for it, or until the shutdown begins; directly when
    // already there.
    void runOnUiThread(std::function<void()> fn);

    CKeyvaneDlg* hub_;
    BoxAnswerer boxAnswerer_;
    // Guards shuttingDown_ and the state of every waiting call.
    std::mutex callMutex_;
    std::condition_variable callChanged_;
    bool shuttingDown_ = false;
};

}  // namespace keyvane

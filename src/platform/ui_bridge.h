#pragma once
// The one way the Qt-free core reaches the screens. The application implements it on top of
// the main dialog's message hub; tests use a recording fake; command-line tools print message
// boxes to standard error. The core never includes Qt.
#include <cstdint>
#include <string>

namespace keyvane {

enum class MessageBoxButtons { Ok, YesNo, YesNoCancel };

// Results as the screens report them.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxStyle {
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    bool defaultNo = false;  // Yes/No boxes: No is the default button
    bool topmost = false;
};

class UiBridge {
public:
    virtual ~UiBridge() = default;

    // "Send": runs the main dialog's handler and waits for its result. From a thread other than
    // the UI thread this is a blocking queued call on the UI thread.
    virtual intptr_t sendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // "Post": queues the message for the UI thread and returns at once.
    virtual void postMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // Shows a message box and returns IDOK, IDYES, IDNO or (YesNoCancel boxes) IDCANCEL.
    virtual int messageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) = 0;
    // Starts a main-dialog timer (1050 busy animation, 1051 one-shot lighting refresh).
    virtual void startTimer(uint32_t id, uint32_t periodMs) = 0;
    virtual void stopTimer(uint32_t id) = 0;
    // Replaces the tray icon's picture with icon 128, 141 or 142.
    virtual void setTrayIcon(int number) = 0;
    // True once the main dialog has completed its start-up.
    virtual bool mainDialogInitialised() const = 0;

    // The device link's requests to the main window. They do nothing until the screens
    // implement them.
    // Shows the G bank in force (0 A, 1 B) on the A/B indicator and the G buttons' captions.
    virtual void showGBank(int /*bank*/) {}
    // Hides the main window (the keyboard went away).
    virtual void hideMainWindow() {}
    // The working configuration was replaced (read from the keyboard, restored from a file): the
    // key buttons show it. May be called with workingLock held.
    virtual void redrawKeyButtons() {}
    // Enables or disables Apply; disabling also clears the unsaved-changes mark.
    virtual void setApplyEnabled(bool /*enabled*/) {}
    // Runs the main window's Apply and waits for it to finish.
    virtual void applyNow() {}
    // The keyboard's active profile (-1: not known) is now profile: the key buttons, the profile
    // menu and the profile-name button show it, and so does the profile manager while it is open
    // (its row checked, its Apply disabled).
    virtual void showActiveProfile(int /*profile*/) {}
};

// A bridge with no screens: messages return 0, boxes answer OK (or No), nothing is shown.
class NullUiBridge : public UiBridge {
public:
    intptr_t sendMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
    void postMessage(uint32_t, uintptr_t, intptr_t) override {}
    int messageBox(const std::string&, const std::string&, MessageBoxStyle style) override {
        return style.buttons == MessageBoxButtons::YesNo ? IDNO : IDOK;
    }
    void startTimer(uint32_t, uint32_t) override {}
    void stopTimer(uint32_t) override {}
    void setTrayIcon(int) override {}
    bool mainDialogInitialised() const override { return true; }
};

// The bridge in force for the process. Until one is installed, a NullUiBridge answers.
UiBridge& Ui();
// Installs the bridge (nullptr restores the null bridge). The bridge must outlive its use.
void SetUi(UiBridge* bridge);

}  // namespace keyvane

#pragma once
// Switching the keyboard's profile to the one the focused window asks for (model/app_rules.h).
// Focus changes are debounced: the switch is made once the focus has stayed put for kDebounce
// (Alt-Tab across many windows switches once, at the end), or at the latest kMaxDelay after the
// first change of a run that never settles, so a flood of changes never builds a backlog. It is
// made only when the wanted profile differs from the keyboard's, and it waits while a key dialog,
// the profile manager or the application profiles dialog is open or the main window holds
// unapplied edits, so that switching never asks the user a question. The switcher keeps no timer
// of its own: its host calls run() at deadline(), on whatever clock it was given (tests give a
// fake one).
#include <chrono>
#include <functional>
#include <optional>

#include "model/app_rules.h"

namespace keyvane {

// Why a due switch waits.
enum class SwitchHold {
    None,
    KeyDialog,       // the composite key dialog is open
    ProfileManager,  // the profile manager is open
    AppProfiles,     // the application profiles dialog is open (its rules are being edited)
    UnsavedEdits,    // the main window holds edits not applied
    NoKeyboard,      // no keyboard (or its profile not read): waits quietly
};

// The hold the editing state (model/edit_state.h) asks for now; None when there is none.
SwitchHold EditingHold();

class AppProfileSwitcher {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDebounce{150};
    static constexpr std::chrono::milliseconds kMaxDelay{1000};
    // While a switch waits on a hold, how soon it looks again.
    static constexpr std::chrono::milliseconds kHoldRetry{500};

    struct Keyboard {
        std::function<int()> activeProfile;  // 0..2; -1 when there is none
        std::function<void(int profile)> select;
    };

    explicit AppProfileSwitcher(Keyboard keyboard, std::function<Clock::time_point()> now = Clock::now);

    // New rules; the focused window is looked at again under them (debounced as a focus change).
    void setRules(AppRules rules);
    const AppRules& rules() const { return rules_; }
    // at: when the desktop made the change, where it says (the debounce counts from then);
    // nullopt: now.
    void focusChanged(const FocusedWindow& window, std::optional<Clock::time_point> at = std::nullopt);
    const FocusedWindow& focusedWindow() const { return window_; }

    // When run() has work next; nullopt when no switch is pending.
    std::optional<Clock::time_point> deadline() const;
    // Makes the pending switch when it is due and nothing holds it.
    void run();

    // Why the pending switch waits (None when it does not, or none is pending).
    SwitchHold hold() const { return hold_; }
    // Called when hold() changes.
    std::function<void(SwitchHold)> onHoldChanged;
    // Switches made so far.
    int switches() const { return switches_; }

private:
    void schedule(std::optional<Clock::time_point> at = std::nullopt);
    void setHold(SwitchHold hold);

    Keyboard keyboard_;
    std::function<Clock::time_point()> now_;
    AppRules rules_;
    FocusedWindow window_;
    bool pending_ = false;
    Clock::time_point runStart_{};
    Clock::time_point due_{};
    SwitchHold hold_ = SwitchHold::None;
    int switches_ = 0;
};

}  // namespace keyvane

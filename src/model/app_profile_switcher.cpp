/*
 * A focus change or new rules only record what is wanted and set a due time; the switch itself
 * happens in run(), which the host calls at deadline(). There the wanted profile is worked out
 * afresh from the latest window and rules, so intermediate windows leave no trace. A hold keeps
 * the switch pending and moves the due time, so the host must ask for deadline() again after each
 * run().
 */
#include "model/app_profile_switcher.h"

#include <algorithm>

#include "model/edit_state.h"

namespace keyvane {

// The first match wins: an open dialog is reported even when there are unsaved edits too.
SwitchHold EditingHold() {
    const EditState& e = Edits();
    if (e.compositeOpenCount > 0) return SwitchHold::KeyDialog;
    if (e.profileManagerOpenCount > 0) return SwitchHold::ProfileManager;
    if (e.appProfilesOpenCount > 0) return SwitchHold::AppProfiles;
    if (e.unsavedChanges || e.profileManagerApplyEnabled) return SwitchHold::UnsavedEdits;
    return SwitchHold::None;
}

AppProfileSwitcher::AppProfileSwitcher(Keyboard keyboard, std::function<Clock::time_point()> now)
    : keyboard_(std::move(keyboard)), now_(std::move(now)) {}

void AppProfileSwitcher::setRules(AppRules rules) {
    rules_ = std::move(rules);
    schedule();
}

void AppProfileSwitcher::focusChanged(const FocusedWindow& window, std::optional<Clock::time_point> at) {
    window_ = window;
    schedule(at);
}

void AppProfileSwitcher::schedule(std::optional<Clock::time_point> at) {
    // A reported time later than the clock is cut back to now, so it cannot postpone the switch.
    const Clock::time_point now = at ? std::min(*at, now_()) : now_();
    if (!pending_) {
        pending_ = true;
        runStart_ = now;
    }
    // With a run starting at 0 ms, a change at 100 ms makes it due at 250 ms, but one at 950 ms at
    // 1000 ms, not 1100.
    due_ = std::min(now + kDebounce, runStart_ + kMaxDelay);
}

std::optional<AppProfileSwitcher::Clock::time_point> AppProfileSwitcher::deadline() const {
    if (!pending_) return std::nullopt;
    return due_;
}

void AppProfileSwitcher::run() {
    const Clock::time_point now = now_();
    if (!pending_ || now < due_) return;
    const std::optional<int> wanted = WantedProfile(rules_, window_);
    if (!wanted) {
        pending_ = false;
        setHold(SwitchHold::None);
        return;
    }
    const int active = keyboard_.activeProfile();
    if (active == *wanted) {
        // Nothing to switch, so nothing to wait for either.
        pending_ = false;
        setHold(SwitchHold::None);
        return;
    }
    // Editing holds come first; a negative profile counts as no keyboard only when nothing is
    // being edited.
    SwitchHold hold = EditingHold();
    if (hold == SwitchHold::None && active < 0) hold = SwitchHold::NoKeyboard;
    if (hold != SwitchHold::None) {
        // A hold is not a run of focus changes: the switch follows as soon as the hold ends.
        runStart_ = now;
        due_ = now + kHoldRetry;
        setHold(hold);
        return;
    }
    // Cleared before select, so a focus change arriving from within that call starts a new pending
    // switch.
    pending_ = false;
    setHold(SwitchHold::None);
    keyboard_.select(*wanted);
    ++switches_;
}

void AppProfileSwitcher::setHold(SwitchHold hold) {
    if (hold == hold_) return;
    hold_ = hold;
    if (onHoldChanged) onHoldChanged(hold);
}

}  // namespace keyvane

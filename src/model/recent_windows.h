#pragma once
// The windows the focus watcher has reported lately, newest first, for choosing an application
// where no window can be picked with the mouse (Wayland, or an X server that refuses the grab).
// A window is kept once, by its class, instance and title; one with neither class nor title is
// not kept, since no rule could name it.
#include <cstddef>
#include <vector>

#include "platform/focus_watcher.h"

namespace keyvane {

class RecentWindows {
public:
    static constexpr size_t kKept = 12;

    void add(const FocusedWindow& window);
    const std::vector<FocusedWindow>& windows() const { return windows_; }

private:
    std::vector<FocusedWindow> windows_;
};

}  // namespace keyvane

#include "model/recent_windows.h"

#include <algorithm>

namespace keyvane {

void RecentWindows::add(const FocusedWindow& window) {
    if (window.appId.empty() && window.instance.empty() && window.title.empty()) return;
    // The process id tells nothing a rule can use: the same window seen again moves to the front.
    auto same = [&window](const FocusedWindow& w) {
        return w.appId == window.appId && w.instance == window.instance && w.title == window.title;
    };
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), same), windows_.end());
    windows_.insert(windows_.begin(), window);
    if (windows_.size() > kKept) windows_.resize(kKept);
}

}  // namespace keyvane

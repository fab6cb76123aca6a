#pragma once
// A focus watcher fed by the desktop shell itself: a script in the shell (KWin's scripting, a
// GNOME Shell extension) calls the program's ReportActiveWindow over the session bus, and the
// bus service hands each report to report(). The reports wait behind an eventfd, so the host
// takes them from the same kind of descriptor as every other watcher's news.
#include "platform/focus_watcher.h"

namespace keyvane {

class ReportedFocusWatcher : public FocusWatcher {
public:
    // who: who reports (FocusWatchKind::KWinScript or ShellExtension).
    explicit ReportedFocusWatcher(FocusWatchKind who);
    ~ReportedFocusWatcher() override;

    FocusWatchSource source() const override { return {who_, {}}; }
    int fd() const override { return fd_; }
    bool dispatch() override;

    // A report of the shell's; only the last one before dispatch() counts.
    void report(const FocusedWindow& w);

private:
    FocusWatchKind who_;
    int fd_ = -1;
    FocusedWindow pending_, last_;
    bool hasPending_ = false, reported_ = false;
};

}  // namespace keyvane

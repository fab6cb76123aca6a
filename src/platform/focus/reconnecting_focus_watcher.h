#pragma once
// A focus watcher that outlives its desktop server: when the compositor or the X server goes away
// the last report stays in force, and the watcher connects again as soon as the server's socket
// is made again (the folder holding it is watched with inotify, so nothing polls). Its descriptor
// stays the same throughout (an epoll set holding the connection's, the folder watch's and the
// retry timer's descriptors), so the host waits on it once.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

// Connects to the desktop server; nullptr, with the reason in why, when it cannot.
using FocusWatcherOpener = std::function<std::unique_ptr<FocusWatcher>(FocusWatchProblem* why)>;

// first: the connection made at start; socket: the file whose creation means the server is back.
// When the folder cannot be watched, first is given back as it is (it then ends with its server).
std::unique_ptr<FocusWatcher> KeepReconnecting(std::unique_ptr<FocusWatcher> first, FocusWatcherOpener open,
                                               std::filesystem::path socket);

}  // namespace keyvane

#pragma once
// Local SOCK_SEQPACKET sockets: the keyboard's socket and its control socket.
#include <filesystem>
#include <string>

namespace keyvane::vkbd {

inline constexpr const char* kControlSocketSuffix = ".ctl";

// Creates a listening socket at path (non-blocking, close-on-exec, owner-only); -1, with the reason
// in error, on failure. A file already at path is replaced.
int ListenAt(const std::filesystem::path& path, std::string& error);

// Connects to the socket at path; -1 when nothing listens there.
int ConnectTo(const std::filesystem::path& path);

}  // namespace keyvane::vkbd

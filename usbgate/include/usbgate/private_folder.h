// The virtual keyboards' folder holds the sockets that carry every report, recorded keystrokes
// of macros included: the library and keyvane-vkbd use it only when no other user can enter it
// or swap it. Shared by both sides, so that they agree on what they accept.
#ifndef USBGATE_PRIVATE_FOLDER_H
#define USBGATE_PRIVATE_FOLDER_H

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace usbgate {

// Makes folder (and any missing folder above it) with mode 0700, then checks what is there: a
// real folder, not a link, owned by this user, closed to group and others; and a parent that
// only this user or root can change, or a sticky one such as /tmp, where nobody else may move the
// folder away. Empty when the folder may be used, else the reason it may not.
inline std::string EnsurePrivateFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Level by level with mkdir's own mode: no process-wide umask is touched.
    fs::path level;
    for (const fs::path& part : folder) {
        level /= part;
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return level.string() + ": " + std::strerror(errno);
    }
    std::error_code ec;

    const uid_t self = ::geteuid();
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return folder.string() + ": cannot be examined";
    if (!S_ISDIR(info.st_mode)) return folder.string() + " is not a folder";
    if (info.st_uid != self)
        return folder.string() + " belongs to user " + std::to_string(info.st_uid) + ", not to this user";
    if (info.st_mode & 077) return folder.string() + " is open to other users (it must have mode 0700)";

    fs::path parent = fs::absolute(folder, ec).parent_path();
    if (ec || parent.empty()) parent = ".";
    struct stat above {};
    if (::stat(parent.c_str(), &above) != 0) return parent.string() + ": cannot be examined";
    const bool othersWrite = (above.st_mode & 022) != 0 && (above.st_mode & S_ISVTX) == 0;
    if ((above.st_uid != self && above.st_uid != 0) || othersWrite)
        return folder.string() + " lies in " + parent.string() + ", which other users may change";
    return {};
}

}  // namespace usbgate

#endif

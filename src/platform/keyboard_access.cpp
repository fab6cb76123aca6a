/*
 * Builds a snapshot of how the keyboard can be reached, by reading sysfs, the device nodes, the
 * udev rule folders and the environment afresh on each call. InspectKeyboardAccess finds the
 * matching hidraw entries first, then tries to open the node of each one, and adds the installed
 * rules, backend choice and virtual sockets. The KeyboardAccess methods judge only that snapshot,
 * so their answer ages as devices come and go. KeyboardAttachedButUnreachable condenses it to a
 * yes or no and a shell command.
 */
#include "platform/keyboard_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/file_io.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

// The uevent line of a HID device whose bus is USB and ids are 0C45:766C (compared upper case:
// the kernel writes the ids in upper-case hex).
constexpr std::string_view kHidId = "HID_ID=0003:00000C45:0000766C";

fs::path SystemRoot() {
    const char* root = std::getenv("KEYVANE_SYSTEM_ROOT");
    return root && *root ? fs::path(root) : fs::path("/");
}

bool IsKeyboardHid(const fs::path& ueventFile) {
    const std::optional<std::string> text = ReadWholeFile(ueventFile, 1 << 16);
    if (!text) return false;
    size_t pos = 0;
    while (pos < text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(pos, end - pos);
        std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::toupper(c); });
        if (line == kHidId) return true;
        // When the last line has no newline, end is the text size, so pos passes it and the loop
        // ends.
        pos = end + 1;
    }
    return false;
}

HidrawNode Inspect(const std::string& name, const fs::path& devFolder) {
    HidrawNode n;
    n.name = name;
    n.node = devFolder / name;
    struct stat info {};
    if (::stat(n.node.c_str(), &info) != 0) return n;
    n.present = true;
    n.owner = info.st_uid;
    n.group = info.st_gid;
    // Drops the file type bits: 020660 becomes 0660.
    n.mode = info.st_mode & 07777;
    // A pipe or a plain file standing where the node should be opens, but is no keyboard.
    if (!S_ISCHR(info.st_mode)) {
        n.openError = "not a character device";
        return n;
    }
    // Really opening the node also takes in ACLs, which the owner and mode alone don't show.
    // O_NONBLOCK keeps the probe from hanging on a device that is slow to open.
    const int fd = ::open(n.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        n.canOpen = true;
        ::close(fd);
    } else {
        n.openError = std::strerror(errno);
    }
    return n;
}

std::vector<std::string> Words(const char* list) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = list;; ++p) {
        // The closing null counts as a separator too, so the last word is stored before the loop
        // ends. "virtual, hidapi" gives two words; the empty one between comma and blank is
        // dropped.
        if (*p == ',' || *p == ' ' || *p == ':' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (!*p) break;
        } else {
            word += *p;
        }
    }
    return words;
}

fs::path VirtualFolder() {
    // This folder is used as it stands, while the fallbacks below add a subfolder. With neither
    // variable set, user 1000 gets keyvane-1000/keyvane-vkbd in the temporary folder.
    if (const char* v = std::getenv("USBGATE_VIRTUAL_DIR"); v && *v) return v;
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v) return fs::path(v) / "keyvane-vkbd";
    return fs::temp_directory_path() / ("keyvane-" + std::to_string(getuid())) / "keyvane-vkbd";
}

}  // namespace

bool KeyboardAccess::unreachable() const {
    // none_of is true for an empty list, so without attached() a missing keyboard would count as
    // unreachable.
    return attached() && std::none_of(nodes.begin(), nodes.end(), [](const HidrawNode& n) { return n.canOpen; });
}

std::string KeyboardAccess::fixCommand() const {
    if (!unreachable()) return {};
    const std::string reload = "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";
    if (rules.empty())
        return "echo '" + std::string(kUdevRuleLine) + "' | sudo tee /etc/udev/rules.d/" + kUdevRuleName + " && " + reload;
    // The rule is there but has not reached the nodes: apply it again.
    return reload;
}

fs::path DeviceNodeFolder() { return SystemRoot() / "dev"; }

KeyboardAccess InspectKeyboardAccess() {
    KeyboardAccess access;
    // Paths joined to root must stay relative: appending "/sys" would replace root instead of
    // extending it.
    const fs::path root = SystemRoot();
    // With an error code, a folder that cannot be opened yields an empty loop instead of an
    // exception.
    std::error_code ec;
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(root / "sys/class/hidraw", ec))
        if (IsKeyboardHid(e.path() / "device" / "uevent")) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting as text makes it stable, though hidraw10 comes
    // before hidraw2.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) access.nodes.push_back(Inspect(name, DeviceNodeFolder()));

    for (const char* folder : {"etc/udev/rules.d", "run/udev/rules.d", "usr/lib/udev/rules.d", "lib/udev/rules.d",
                               "usr/local/lib/udev/rules.d"}) {
        // Only the file name is matched; the rule's content is not read.
        const fs::path rule = root / folder / kUdevRuleName;
        if (!fs::exists(rule, ec)) continue;
        // Where /lib is a link to /usr/lib (Debian 12) two folders show one file: list it once.
        const bool known = std::any_of(access.rules.begin(), access.rules.end(),
                                       [&](const fs::path& seen) { return fs::equivalent(seen, rule, ec); });
        if (!known) access.rules.push_back(rule);
    }

    // Unset or empty keeps both backends on. Once set, a backend not named exactly, in lower case,
    // is off.
    if (const char* list = std::getenv("USBGATE_BACKENDS"); list && *list) {
        const std::vector<std::string> words = Words(list);
        access.virtualBackend = std::find(words.begin(), words.end(), "virtual") != words.end();
        access.hidapiBackend = std::find(words.begin(), words.end(), "hidapi") != words.end();
    }
    access.virtualFolder = VirtualFolder();
    for (const fs::directory_entry& e : fs::directory_iterator(access.virtualFolder, ec)) {
        const std::string name = e.path().filename().string();
        // The size check rejects a file named just ".sock".
        if (name.size() > 5 && name.ends_with(".sock") && e.is_socket(ec)) access.virtualKeyboards.push_back(name);
    }
    std::sort(access.virtualKeyboards.begin(), access.virtualKeyboards.end());
    return access;
}

bool KeyboardAttachedButUnreachable(std::string* fix) {
    const KeyboardAccess access = InspectKeyboardAccess();
    // Without the hidapi backend a closed node is not reported. On false, fix is left untouched.
    if (!access.hidapiBackend || !access.unreachable()) return false;
    if (fix) *fix = access.fixCommand();
    return true;
}

}  // namespace keyvane

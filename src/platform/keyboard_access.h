#pragma once
// Why a real keyboard is or is not reachable: its hidraw nodes as sysfs lists them, who owns
// them and whether this user may open them, whether the udev rule that hands them to the
// logged-in user is installed, the virtual keyboards and the library's backends.
// KEYVANE_SYSTEM_ROOT puts /sys, /dev and the udev rule folders under another folder (a fake
// system tree for tests); unset, they are the system's own.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace keyvane {

// The one line of the udev rule: hidraw nodes of 0C45:766C to the logged-in user.
inline constexpr const char* kUdevRuleName = "70-pellmark-keyboard.rules";
inline constexpr const char* kUdevRuleLine =
    "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"0c45\", ATTRS{idProduct}==\"766c\", TAG+=\"uaccess\"";

struct HidrawNode {
    std::string name;                // "hidraw3"
    std::filesystem::path node;      // "/dev/hidraw3"
    bool present = false;            // the device node exists
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;                 // permission bits
    bool canOpen = false;            // opened for reading and writing just now
    std::string openError;           // why not, when present but not openable
};

struct KeyboardAccess {
    std::vector<HidrawNode> nodes;              // the keyboard's hidraw nodes
    std::vector<std::filesystem::path> rules;   // installed copies of the udev rule
    std::vector<std::string> virtualKeyboards;  // socket names in the virtual keyboard folder
    std::filesystem::path virtualFolder;
    bool virtualBackend = true;                 // USBGATE_BACKENDS
    bool hidapiBackend = true;

    bool attached() const { return !nodes.empty(); }
    // Attached, and no node of it can be opened.
    bool unreachable() const;
    // The shell command that fixes what was found; empty when nothing needs fixing.
    std::string fixCommand() const;
};

// Looks at the system now.
KeyboardAccess InspectKeyboardAccess();

// The folder the keyboard's device nodes appear in and vanish from ("/dev", or its stand-in
// under KEYVANE_SYSTEM_ROOT).
std::filesystem::path DeviceNodeFolder();

// For the program: a real keyboard is attached but none of its nodes can be opened; fix then
// holds the command that fixes it.
bool KeyboardAttachedButUnreachable(std::string* fix = nullptr);

}  // namespace keyvane

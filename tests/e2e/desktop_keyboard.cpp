// The virtual keyboard on the desktop: plugged in and out as a process, told by its "ctl"
// commands, and its memory read back from its dump.
#include "desktop_session.h"

#include <fstream>

namespace keyvane::test {

// The state file is the same for each plugging within a test, so a keyboard plugged in again comes
// back with the memory it had. The reference returned is good until the keyboard is unplugged or
// another is plugged in.
ChildProcess& DesktopSession::plugKeyboard(const std::vector<std::string>& options) {
    std::vector<std::string> args{kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "--state",
                                  (root / "kb.json").string()};
    args.insert(args.end(), options.begin(), options.end());
    keyboard_ = std::make_unique<ChildProcess>(args, env());
    // The socket's appearance is the sign that the keyboard is up.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(root / "vkbd" / "vkbd0.sock"); }));
    return *keyboard_;
}

ChildProcess& DesktopSession::plugKeyboard(const std::function<void(std::string& json)>& edit) {
    // The state file holds the memory as the dump shows it; a first run makes a factory one.
    unplugKeyboard();
    // With a state file already there, edit works on the memory the earlier keyboard left, not on
    // a factory one.
    if (!std::filesystem::exists(root / "kb.json")) {
        plugKeyboard();
        unplugKeyboard();
    }
    std::string json = ReadBytes(root / "kb.json");
    edit(json);
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before the new process reads it.
    std::ofstream(root / "kb.json", std::ios::trunc) << json;
    return plugKeyboard();
}

void DesktopSession::unplugKeyboard() {
    if (!keyboard_) return;
    keyboard_->signal(SIGTERM);
    keyboard_->wait(std::chrono::seconds(5));
    keyboard_.reset();
}

int DesktopSession::vkbdCtl(const std::vector<std::string>& words) {
    std::vector<std::string> args = {kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "ctl"};
    args.insert(args.end(), words.begin(), words.end());
    ChildProcess ctl(args, env());
    // -1 stands for a command that gave no exit code in time.
    return ctl.wait().value_or(-1);
}

std::string DesktopSession::vkbdMemory() {
    const auto out = root / "dump.json";
    // The words after the script become $0, $1 and $2, which keeps paths with spaces whole. With
    // exec the exit code is the dump's own.
    ChildProcess dump({"/bin/sh", "-c",
                       "exec \"$0\" --dir \"$1\" ctl dump > \"$2\"", kProgramDir + "/keyvane-vkbd",
                       (root / "vkbd").string(), out.string()},
                      env());
    EXPECT_EQ(dump.wait(), 0);
    return ReadBytes(out);
}

KeyboardMemory DesktopSession::keyboard() {
    const std::string json = vkbdMemory();
    KeyboardMemory m;
    m.deviceInfo = DumpBytes(json, "deviceInfo");
    m.parameters = DumpBytes(json, "parameters");
    m.colours = DumpBytes(json, "colours");
    m.defaultKeyActions = DumpBytes(json, "defaultKeyActions");
    m.macroMemory = DumpBytes(json, "macroMemory");
    for (int p = 0; p < 3; ++p) m.keyActions[static_cast<size_t>(p)] = DumpBytes(json, "keyActions", p);
    return m;
}

KeyboardMemory DesktopSession::waitForKeyboard(const std::function<bool(const KeyboardMemory&)>& accept, int timeoutMs) {
    KeyboardMemory last;
    WaitUntil(
        [&] {
            last = keyboard();
            return accept(last);
        },
        std::chrono::milliseconds(timeoutMs));
    // On a timeout this is the last memory read, so the caller's comparison fails showing what the
    // keyboard really held.
    return last;
}

}  // namespace keyvane::test

#include "platform/keyboard_access.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

// A fake system tree: hidraw nodes in sysfs with their HID ids, device nodes in dev/.
class KeyboardAccessTest : public testing::Test {
protected:
    void Hidraw(const std::string& name, const std::string& hidId) {
        fs::create_directories(root_ / "sys/class/hidraw" / name / "device");
        test::WriteBytes(root_ / "sys/class/hidraw" / name / "device/uevent",
                         "DRIVER=hid-generic\nHID_ID=" + hidId + "\nHID_NAME=Keyboard\n");
    }
    // A character device anyone may open stands in for the node.
    void Node(const std::string& name) {
        fs::create_directories(root_ / "dev");
        fs::create_symlink("/dev/null", root_ / "dev" / name);
    }
    // A node nobody may open, root included: open() for writing refuses a folder.
    void UnopenableNode(const std::string& name) { fs::create_directories(root_ / "dev" / name); }
    void Rule() {
        fs::create_directories(root_ / "usr/lib/udev/rules.d");
        test::WriteBytes(root_ / "usr/lib/udev/rules.d" / kUdevRuleName, std::string(kUdevRuleLine) + "\n");
    }

    // Declaration order matters here: root_ is built from temp_, and the overrides below take
    // their paths from root_.
    test::TempFolder temp_;
    const fs::path root_ = temp_.path();
    test::ScopedEnv systemRoot_{"KEYVANE_SYSTEM_ROOT", root_.string()};
    test::ScopedEnv backends_{"USBGATE_BACKENDS", std::nullopt};
    test::ScopedEnv virtualDir_{"USBGATE_VIRTUAL_DIR", (root_ / "vkbd").string()};
};

TEST_F(KeyboardAccessTest, NoKeyboardNeedsNoFix) {
    Hidraw("hidraw0", "0003:0000046D:0000C52B");  // another maker's device
    // The node exists as an ordinary file, so attached() is false because of the ids, not because
    // a node is missing.
    Node("hidraw0");
    const KeyboardAccess access = InspectKeyboardAccess();
    EXPECT_FALSE(access.attached());
    EXPECT_FALSE(access.unreachable());
    EXPECT_EQ(access.fixCommand(), "");
    EXPECT_FALSE(KeyboardAttachedButUnreachable());
}

TEST_F(KeyboardAccessTest, NodesThatCannotBeOpenedAskForTheRule) {
    Hidraw("hidraw3", "0003:00000C45:0000766C");
    Hidraw("hidraw4", "0003:00000c45:0000766c");
    Hidraw("hidraw5", "0003:00000C45:0000766C");
    UnopenableNode("hidraw3");
    UnopenableNode("hidraw4");  // hidraw5 has no device node
    KeyboardAccess access = InspectKeyboardAccess();
    ASSERT_EQ(access.nodes.size(), 3u);
    EXPECT_TRUE(access.nodes[0].present);
    EXPECT_FALSE(access.nodes[0].canOpen);
    EXPECT_NE(access.nodes[0].openError, "");
    EXPECT_FALSE(access.nodes[2].present);
    EXPECT_TRUE(access.unreachable());
    std::string fix;
    EXPECT_TRUE(KeyboardAttachedButUnreachable(&fix));
    EXPECT_EQ(fix, "echo '" + std::string(kUdevRuleLine) + "' | sudo tee /etc/udev/rules.d/" + kUdevRuleName +
                       " && sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw");

    // With the rule installed the fix is to apply it again.
    Rule();
    access = InspectKeyboardAccess();
    ASSERT_EQ(access.rules.size(), 1u);
    // Where /lib links to /usr/lib the one rule is listed once; a copy elsewhere is a rule of its own.
    fs::create_directory_symlink("usr/lib", root_ / "lib");
    EXPECT_EQ(InspectKeyboardAccess().rules, std::vector<fs::path>{root_ / "usr/lib/udev/rules.d" / kUdevRuleName});
    fs::create_directories(root_ / "etc/udev/rules.d");
    fs::copy_file(root_ / "usr/lib/udev/rules.d" / kUdevRuleName, root_ / "etc/udev/rules.d" / kUdevRuleName);
    EXPECT_EQ(InspectKeyboardAccess().rules.size(), 2u);
    fs::remove(root_ / "etc/udev/rules.d" / kUdevRuleName);
    EXPECT_EQ(access.fixCommand(), "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw");

    // One node that opens is enough: the keyboard is reachable.
    fs::remove(root_ / "dev/hidraw4");
    Node("hidraw4");
    access = InspectKeyboardAccess();
    EXPECT_TRUE(access.nodes[1].canOpen);
    EXPECT_FALSE(access.unreachable());
    EXPECT_EQ(access.fixCommand(), "");
}

TEST_F(KeyboardAccessTest, RealKeyboardsLeftOutByTheBackendsNeedNoFix) {
    // Overrides the fixture's backends_ for this test body and is destroyed before it, so the two
    // nest properly.
    test::ScopedEnv backends{"USBGATE_BACKENDS", "virtual"};
    Hidraw("hidraw0", "0003:00000C45:0000766C");
    UnopenableNode("hidraw0");
    const KeyboardAccess access = InspectKeyboardAccess();
    EXPECT_TRUE(access.virtualBackend);
    EXPECT_FALSE(access.hidapiBackend);
    EXPECT_FALSE(KeyboardAttachedButUnreachable()) << "the program does not use real keyboards then";
}

// The rule the doctor prints is the rule the program installs.
TEST(UdevRule, MatchesTheInstalledFile) {
    const std::string file = test::ReadBytes(fs::path(KEYVANE_SOURCE_DIR) / "usbgate" / kUdevRuleName);
    // The newlines on both sides demand a whole line, so a commented-out or longer copy of the
    // rule does not count.
    EXPECT_NE(file.find("\n" + std::string(kUdevRuleLine) + "\n"), std::string::npos) << file;
}

}  // namespace
}  // namespace keyvane

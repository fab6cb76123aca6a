// The device link through the real libUsbGate.so and a keyvane-vkbd process, as the program
// runs it.
#include <thread>

#include "device/active_profile.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/macro_memory.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/upload.h"
#include "device/usbgate_binding.h"
#include "platform/window_messages.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

// The temporary folder and the library binding are shared by the whole suite; the keyboard
// process, device state and working configuration are made anew for each test.
class VkbdProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        // The variables and the folder come before BindUsbGate, which loads and starts the library
        // for the rest of the process.
        setenv("USBGATE_BACKENDS", "virtual", 1);
        setenv("USBGATE_VIRTUAL_DIR", (folder->path() / "virtual").c_str(), 1);
        MakePrivateFolder(folder->path() / "virtual");
        // The library is loaded and started once per process, as the program does.
        bound = BindUsbGate(KEYVANE_PROGRAM_DIR) == BindResult::Bound;
        // A copy is kept because TearDown installs an empty binding; SetUp puts this one back.
        if (bound) binding = Gate();
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(bound);
        InstallUsbGate(binding);
        ResetWorkingConfig();
        ResetDeviceState();
        keyboard = std::make_unique<VkbdProcess>(std::filesystem::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd",
                                                 folder->path() / "virtual", folder->path(),
                                                 "vkbd" + std::to_string(runs++));
        ASSERT_TRUE(keyboard->running());
        // The library must list the new keyboard before the device link starts.
        ASSERT_TRUE(waitFor([] { return DeviceCount() == 1; }));
        SetUploader(&KeyboardUploader());
        StartDeviceLink();
    }
    void TearDown() override {
        // The link stops while its keyboard still runs. The wait for zero devices then keeps the
        // next SetUp from taking this keyboard for its own.
        StopDeviceLink();
        keyboard.reset();
        waitFor([] { return DeviceCount() == 0; });
        ResetDeviceState();
        ResetWorkingConfig();
        InstallUsbGate(UsbGateBinding{});
    }
    static bool waitFor(const std::function<bool()>& done) {
        // 300 tries 10 ms apart give about three seconds, with one last check after the final
        // sleep.
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    size_t messagesWith(uint32_t msg) {
        size_t n = 0;
        for (auto& m : ui.messagesNow()) n += m.msg == msg;
        return n;
    }

    static inline TempFolder* folder = nullptr;
    static inline bool bound = false;
    static inline UsbGateBinding binding;
    static inline int runs = 0;
    ScopedRecordingUi ui;
    std::unique_ptr<VkbdProcess> keyboard;
};

TEST_F(VkbdProcessTest, PlugUnplugAndTheGBankKeyReachTheMainWindow) {
    ASSERT_TRUE(keyboard->Ctl({"unplug"}));
    // Unless the link has seen the keyboard go, the wait for a count of 1 after the plug could be
    // met by the old connection.
    ASSERT_TRUE(waitFor([&] { return Device().connectedCount == 0 && DeviceCount() == 0; }));
    ASSERT_TRUE(keyboard->Ctl({"plug"}));
    ASSERT_TRUE(waitFor([&] { return Device().connectedCount == 1; }));
    WaitForConnectionSequences();
    EXPECT_EQ(messagesWith(MSG_PROFILE), 1u);
    EXPECT_EQ(Device().macroCapacity, 4096u);

    ASSERT_TRUE(keyboard->Ctl({"gbank"}));
    ASSERT_TRUE(waitFor([&] { return messagesWith(MSG_BANK) == 1; }));
    EXPECT_EQ(CurrentGBank(), 1);
    ASSERT_TRUE(waitFor([&] {
        // The report arrives from another process, so it is polled for; the empty check guards
        // back().
        auto reports = keyboard->StatusReports();
        return !reports.empty() && reports.back() == std::vector<uint8_t>{0x05, 0x03};
    }));
}

TEST_F(VkbdProcessTest, UploadAndRetriesThroughTheLibrary) {
    // With a capacity of 0 the upload would first read the device information.
    Device().macroCapacity = 4096;
    Device().activeProfile = 0;
    // A packet is sent at most three times, so two refusals still let the upload succeed.
    ASSERT_TRUE(keyboard->Ctl({"fault", "busy", "0xFE", "2"}));
    ASSERT_TRUE(keyboard->Ctl({"fault", "latency", "1"}));
    {
        // One lock spans the edit and the commit, so the snapshot holds exactly this macro.
        std::lock_guard lock(workingLock);
        MacroRecord m{};
        SetMacroRecordName(m, u"m");
        m.cycles = 1;
        m.id = 1;
        m.actionCount = 1;
        m.actions[0] = {10, 0x01E, 0};
        ReplaceMacroTable({m});
        EXPECT_TRUE(CommitSnapshot(CurrentUploader(), true).written());
    }
    // 28 bytes: the 16-byte header, 2 + 4 for the one macro, 4 for its action and 2 for its
    // one-character name.
    std::vector<uint8_t> memory(16 + 2 + 4 + 4 + 2);
    EXPECT_EQ(ReadMacroMemory(memory), 1);
    const auto macros = DecodeMacroMemory(memory, "");
    ASSERT_TRUE(macros);
    ASSERT_EQ(macros->size(), 1u);
    EXPECT_EQ((*macros)[0].actions[0].key, 0x01E);

    // Three wrong answers use up every try of OpenSession, and the fault with them, so the next
    // command succeeds.
    ASSERT_TRUE(keyboard->Ctl({"fault", "wrong-command", "3"}));
    EXPECT_EQ(OpenSession(), -2);
    EXPECT_EQ(SetActiveProfile(2).result(), 1);
    // Forgetting the cached profile makes GetActiveProfile ask the keyboard, which proves the
    // switch reached it.
    Device().activeProfile = -1;
    EXPECT_EQ(GetActiveProfile(), 2);
}

}  // namespace
}  // namespace keyvane::test

// The main window as a user drives it on a desktop: profile buttons, report rate, the lamp and the
// lighting effects, Restore defaults with its question, Backup and Restore through the file
// dialogs, the tray menu's profiles, and a keyboard pulled out while the program writes to it.
// Every result is read back from the virtual keyboard's memory or from the files by the test's
// own reading of them.
#include <fstream>
#include <iterator>
#include <map>

#include "desktop_session.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// The lighting record a profile gets back with Restore defaults (offsets 0 to 34).
const std::vector<uint8_t> kDefaultLightingRecord = {
    0x05, 0x03, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00};

constexpr size_t kRecordSize = 42;    // lighting record of a profile in the parameter memory
constexpr size_t kReportRate = 15;    // its report-rate byte
constexpr size_t kMaskSize = 17;      // one user mode's key light mask
constexpr size_t kProfileMasks = 170; // the ten masks of a profile in the colour memory

// HID keyboard usages.
constexpr uint8_t kUsageA = 0x04, kUsageB = 0x05;
// Set-1 key codes.
constexpr uint16_t kCodeA = 0x1E, kCodeB = 0x30;

// The key position whose default action is the keyboard key with that usage.
int PositionOfUsage(const KeyboardMemory& m, uint8_t usage) {
    for (size_t k = 0; k + 2 < m.defaultKeyActions.size(); k += 3)
        if (m.defaultKeyActions[k] == 2 && m.defaultKeyActions[k + 1] == 2 && m.defaultKeyActions[k + 2] == usage)
            return static_cast<int>(k / 3);
    return -1;
}

// Key A of profile 0 gives B, and profile 0 shows the per-key effect at report rate 4.
void SeedEditedProfile(std::string& json) {
    const std::vector<uint8_t> table = DumpBytes(json, "defaultKeyActions");
    for (size_t k = 0; k + 2 < table.size(); k += 3)
        if (table[k] == 2 && table[k + 1] == 2 && table[k + 2] == kUsageA) {
            ASSERT_TRUE(SetDumpBytes(json, "keyActions", 0, k, {2, 2, kUsageB}));
        }
    ASSERT_TRUE(SetDumpBytes(json, "parameters", -1, 0, {0xFE, 0x01}));
    ASSERT_TRUE(SetDumpBytes(json, "parameters", -1, kReportRate, {0x03}));
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MainWindowFlows : public DesktopSession {
protected:
    // keyvane with its window open on the keyboard plugged in before.
    void openWindow() {
        startKeyvane();
        ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
        ASSERT_TRUE(waitForLog("profile 0")) << log();
    }

    // The next message box with that text, answered by keys typed into it.
    void answerBox(const std::string& textKey, const std::string& keys) {
        const std::string line = "box " + languageText(textKey);
        ASSERT_TRUE(waitForLog(line, 10000, ++boxesSeen_[line])) << log();
        const auto box = waitForDialog();
        ASSERT_TRUE(box) << "no message box on the desktop";
        xdotool({"windowactivate", "--sync", box->id});
        xdotool({"key", keys});
        ASSERT_TRUE(waitUntilClosed(*box)) << "the box stayed";
    }

    // Chooses an item of the main window's Button menu by its position.
    void buttonMenu(int item) {
        ASSERT_TRUE(clickControl(kButtonMenu));
        ASSERT_TRUE(waitForDialog()) << "the menu did not open";
        for (int i = 0; i <= item; ++i) xdotool({"key", "Down"});
        xdotool({"key", "Return"});
    }

    // Types a path into the file dialog that the program opened and accepts it.
    void chooseFile(const std::filesystem::path& file) {
        const auto dialog = waitForDialog([](const DesktopWindow& w) { return w.width > 300 && w.height > 200; });
        ASSERT_TRUE(dialog) << "no file dialog";
        xdotool({"windowactivate", "--sync", dialog->id});
        xdotool({"key", "ctrl+a"});
        typeText(file.string());
        xdotool({"key", "Return"});
    }

    std::map<std::string, int> boxesSeen_;

    std::string keyLightSetting() const {
        std::ifstream in(root / "data" / "Pellmark" / "wskb.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(MainWindowFlows, ProfileButtonsSwitchTheKeyboardAndTheReportRateFollowsTheShownProfile) {
    plugKeyboard();
    openWindow();
    for (int k : {1, 2, 0}) {
        ASSERT_TRUE(clickControl(kProfile1 + k));
        EXPECT_TRUE(waitForLog("profile button " + std::to_string(k))) << log();
        EXPECT_EQ(waitForKeyboard([&](const KeyboardMemory& m) { return m.activeProfile() == k; }).activeProfile(), k);
    }

    ASSERT_TRUE(clickControl(kReportRates[2]));  // the third rate
    KeyboardMemory m = waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[kReportRate] == 2; });
    EXPECT_EQ(m.parameters[kReportRate], 2);
    ASSERT_TRUE(clickControl(kProfile2));
    ASSERT_TRUE(waitForLog("profile button 1")) << log();
    ASSERT_TRUE(clickControl(kReportRates[3]));  // the fourth rate, now for profile 1
    m = waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[kRecordSize + kReportRate] == 3; });
    EXPECT_EQ(m.parameters[kRecordSize + kReportRate], 3);
    EXPECT_EQ(m.parameters[kReportRate], 2) << "profile 0 keeps its rate";
    EXPECT_EQ(m.parameters[2 * kRecordSize + kReportRate], 0);
}

// Profile 1 at the first rate, profile 2 at the third; a switch to profile 2 in the profile
// manager shows profile 2's rate, and the next rate clicked is written into profile 2.
TEST_F(MainWindowFlows, ASwitchInTheProfileManagerTakesTheLightingPanelAlong) {
    plugKeyboard([](std::string& json) { ASSERT_TRUE(SetDumpBytes(json, "parameters", -1, kRecordSize + kReportRate, {0x02})); });
    openWindow();
    ASSERT_TRUE(clickControl(kProfileName));
    const std::string title = languageText("PROFILE_MANAGER_TITLE");
    ASSERT_TRUE(WaitUntil([&] { return windowNamed(title).has_value(); })) << log();
    const DesktopWindow manager = *windowNamed(title);
    clickAt(manager.x + 35, manager.y + 120);  // the check box of the second row, "Profile 2"
    ASSERT_TRUE(clickPlacement(manager, "Skins/Profile.ini", "CONTROL2_APPLY"));
    ASSERT_TRUE(waitForLog("profilemanager applied 1")) << log();
    ASSERT_TRUE(clickPlacement(manager, "Skins/Profile.ini", "CONTROL_OK"));
    ASSERT_TRUE(WaitUntil([&] { return !windowNamed(title); }));

    ASSERT_TRUE(clickControl(kReportRates[1]));  // the second rate
    const KeyboardMemory m =
        waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[kRecordSize + kReportRate] == 1; });
    EXPECT_EQ(m.activeProfile(), 1);
    EXPECT_EQ(m.parameters[kRecordSize + kReportRate], 1) << "written into the profile switched to";
    EXPECT_EQ(m.parameters[kReportRate], 0) << "profile 1 keeps its rate";
}

// Close with an edit not applied: Cancel (Escape) keeps the program, Yes applies and exits; a
// "/Kill" with an edit pending ends the program without a question.
TEST_F(MainWindowFlows, CloseWithUnappliedEditsAsksAndKillDoesNot) {
    realMessageBoxes = true;
    plugKeyboard();
    openWindow();
    auto editKey = [&](int button, uint16_t code) {
        const auto dialog = openKeyEditor(button, code);
        ASSERT_TRUE(dialog) << log();
        pressKey("b");
        ASSERT_TRUE(clickPlacement(*dialog, "Skins/Composite.ini", "CONTROL_OK"));
        ASSERT_TRUE(waitUntilClosed(*dialog));
    };
    editKey(KeyButtonControlId(0x1E), kCodeA);
    const int a = PositionOfUsage(keyboard(), kUsageA);
    ASSERT_TRUE(clickControl(kClose));
    answerBox("MAIN_EXIT_PROMPT", "Escape");
    EXPECT_TRUE(mainWindow().has_value()) << "Cancel keeps the program";
    EXPECT_EQ(logCount("exit"), 0);
    ASSERT_TRUE(clickControl(kClose));
    answerBox("MAIN_EXIT_PROMPT", "alt+y");
    ASSERT_TRUE(waitForLog("exit")) << log();
    EXPECT_EQ(keyboard().action(0, a), (std::array<uint8_t, 3>{2, 2, kUsageB})) << "Yes applied first";

    openWindow();
    editKey(KeyButtonControlId(0x1F), 0x1F);  // S
    ChildProcess({kProgramDir + "/keyvane", "/Kill"}, env()).wait();
    ASSERT_TRUE(waitForLog("exit", 10000, 2)) << log();
    EXPECT_EQ(logCount("box " + languageText("MAIN_EXIT_PROMPT")), 2) << "only the two Close questions";
}

TEST_F(MainWindowFlows, TheLampOpensTheEffectsAndTheirWritesReachTheKeyboard) {
    plugKeyboard();
    openWindow();
    ASSERT_TRUE(clickControl(kLamp));
    EXPECT_TRUE(WaitUntil([&] { return keyLightSetting().find("DengCheck=1") != std::string::npos; }))
        << keyLightSetting();

    // The effect list: its last item is the per-key effect.
    ASSERT_TRUE(clickControl(kEffectList));
    ASSERT_TRUE(waitForDialog()) << "the effect list did not open";
    xdotool({"key", "End"});
    xdotool({"key", "Return"});
    KeyboardMemory m = waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[0] == 0xFE; });
    ASSERT_EQ(m.parameters[0], 0xFE);

    // "P" (LED 82: byte 10, bit 2) painted into user mode 1 of profile 0, then erased.
    const size_t pByte = 82 >> 3;
    const uint8_t pBit = 1 << (82 & 7);
    ASSERT_EQ(m.colours[pByte] & pBit, 0);
    const std::vector<uint8_t> before = m.colours;
    ASSERT_TRUE(clickControl(KeyButtonControlId(0x19)));
    m = waitForKeyboard([&](const KeyboardMemory& k) { return (k.colours[pByte] & pBit) != 0; });
    EXPECT_NE(m.colours[pByte] & pBit, 0);
    std::vector<uint8_t> expected = before;
    expected[pByte] |= pBit;
    EXPECT_EQ(m.colours, expected) << "only the key's bit changes";

    ASSERT_TRUE(clickControl(kErase));  // erase
    m = waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[16] == 1; });
    EXPECT_EQ(m.parameters[16], 1);
    ASSERT_TRUE(clickControl(KeyButtonControlId(0x19)));
    m = waitForKeyboard([&](const KeyboardMemory& k) { return (k.colours[pByte] & pBit) == 0; });
    EXPECT_EQ(m.colours, before);

    // Off again: a key click edits the key instead of its light.
    ASSERT_TRUE(clickControl(kLamp));
    EXPECT_TRUE(WaitUntil([&] { return keyLightSetting().find("DengCheck=0") != std::string::npos; }));
    ASSERT_TRUE(clickControl(KeyButtonControlId(0x19)));
    EXPECT_TRUE(waitForLog("keyeditor slot 25 button 1053")) << log();
    EXPECT_EQ(keyboard().colours, before);
}

TEST_F(MainWindowFlows, TheSlidersWriteBrightnessWhereTheyArePlacedAndSpeedTheOtherWayRound) {
    plugKeyboard();
    openWindow();
    ASSERT_TRUE(clickControl(kLamp));
    // Effect 1, the first of the list, has both sliders.
    ASSERT_TRUE(clickControl(kEffectList));
    ASSERT_TRUE(waitForDialog()) << "the effect list did not open";
    xdotool({"key", "Home"});
    xdotool({"key", "Return"});
    const KeyboardMemory before = waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[0] == 1; });
    ASSERT_EQ(before.parameters[0], 1);
    ASSERT_EQ(before.parameters[1], 3);
    ASSERT_EQ(before.parameters[2], 1);
    struct Move {
        int slider;
        double from, to;
        size_t offset;
        uint8_t value;
    };
    const Move moves[] = {
        {kBrightnessSlider, 0.5, 0.99, 1, 4},   // brightness: the right end is the brightest
        {kBrightnessSlider, 0.99, 0.01, 1, 0},
        {kSpeedSlider, 0.5, 0.01, 2, 4},   // speed: the slider's position is 4 - speed
        {kSpeedSlider, 0.01, 0.99, 2, 0},
    };
    for (const Move& m : moves) {
        ASSERT_TRUE(dragControl(m.slider, m.from, m.to));
        EXPECT_EQ(waitForKeyboard([&](const KeyboardMemory& k) { return k.parameters[m.offset] == m.value; })
                      .parameters[m.offset],
                  m.value)
            << m.slider << " dragged to " << m.to;
    }
}

TEST_F(MainWindowFlows, RestoreDefaultsAsksAndOnlyYesRestoresKeysAndLighting) {
    realMessageBoxes = true;
    plugKeyboard(SeedEditedProfile);
    openWindow();
    ASSERT_TRUE(clickControl(kLamp));  // the lamp: lighting is restored too
    const KeyboardMemory seeded = keyboard();
    const int a = PositionOfUsage(seeded, kUsageA);
    ASSERT_GE(a, 0);
    ASSERT_EQ(seeded.action(0, a), (std::array<uint8_t, 3>{2, 2, kUsageB}));

    ASSERT_TRUE(clickControl(kRestoreDefaults));
    answerBox("MAIN_PROMPT_DEFAULT", "Return");  // No is the default answer
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(keyboard().keyActions, seeded.keyActions);
    EXPECT_EQ(keyboard().parameters, seeded.parameters);
    EXPECT_FALSE(waitForLog("apply enabled", 0)) << log();

    ASSERT_TRUE(clickControl(kRestoreDefaults));
    answerBox("MAIN_PROMPT_DEFAULT", "alt+y");
    ASSERT_TRUE(waitForLog("apply 1 1")) << log();
    const KeyboardMemory m = keyboard();
    EXPECT_EQ(m.keyActions[0], m.defaultKeyActions);
    EXPECT_EQ(m.keyActions[1], seeded.keyActions[1]);
    EXPECT_EQ(std::vector<uint8_t>(m.parameters.begin(), m.parameters.begin() + 35), kDefaultLightingRecord);
    EXPECT_TRUE(waitForLog("apply disabled")) << log();
}

TEST_F(MainWindowFlows, BackupAndRestoreGoThroughTheFileDialogs) {
    plugKeyboard(SeedEditedProfile);
    openWindow();
    const auto backup = root / "saved" / "mine.fwc";
    std::filesystem::create_directories(backup.parent_path());

    buttonMenu(1);  // Back Up Configuration...
    chooseFile(backup);
    ASSERT_TRUE(waitForLog("backup written")) << log();

    // The file, read by its layout: a 32832-byte image without macros or strings whose entry
    // of key A in profile 0 gives B.
    const std::vector<uint8_t> file = ReadBytes(backup);
    ASSERT_EQ(file.size(), 32832u);
    EXPECT_EQ(U16(file, 0), 0x4446);
    EXPECT_EQ(U32(file, 8), 32832u);
    EXPECT_EQ(U16(file, 14), 0);
    uint8_t sum = 0;
    for (size_t i = 0; i <= 30; ++i) sum = static_cast<uint8_t>(sum + file[i]);
    EXPECT_EQ(file[31], sum);
    const size_t entryA = 64 + (0 * 512 + kCodeA) * 16;
    EXPECT_EQ(U16(file, entryA), 2);
    EXPECT_EQ(U32(file, entryA + 4), kCodeB);

    // The keyboard forgets the assignment; the backup brings it back into every profile.
    plugKeyboard([](std::string& json) {
        const std::vector<uint8_t> factory = DumpBytes(json, "defaultKeyActions");
        for (int p = 0; p < 3; ++p) ASSERT_TRUE(SetDumpBytes(json, "keyActions", p, 0, factory));
    });
    ASSERT_TRUE(waitForLog("profile 0", 10000, 2)) << log();
    ASSERT_TRUE(openWindowAgain()) << log();
    const int a = PositionOfUsage(keyboard(), kUsageA);
    ASSERT_EQ(keyboard().action(0, a), (std::array<uint8_t, 3>{2, 2, kUsageA}));

    buttonMenu(0);  // Restore from Backup...
    chooseFile(backup);
    ASSERT_TRUE(waitForLog("restore 1")) << log();
    const KeyboardMemory m = keyboard();
    EXPECT_EQ(m.action(0, a), (std::array<uint8_t, 3>{2, 2, kUsageB}));
    EXPECT_EQ(m.keyActions[1], m.defaultKeyActions);
}

TEST_F(MainWindowFlows, TheTrayMenuSwitchesProfiles) {
    startNotificationArea();
    plugKeyboard();
    startKeyvane({"/Start"});
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    // Open, the default profile, then Profile 1 to 3.
    trayMenu({"Down", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& k) { return k.activeProfile() == 2; }).activeProfile(), 2);
    trayMenu({"Down", "Down", "Down", "Down", "Return"});
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& k) { return k.activeProfile() == 1; }).activeProfile(), 1);
    EXPECT_FALSE(mainWindow()) << "choosing a profile leaves the window closed";
}

TEST_F(MainWindowFlows, ATrayProfileWithUnappliedEditsAsksAndYesAppliesThemFirst) {
    realMessageBoxes = true;
    startNotificationArea();
    plugKeyboard();
    openWindow();
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    // Key A of profile 0 is given B, not applied yet.
    auto editKeyA = [&] {
        const auto dialog = openKeyEditor(KeyButtonControlId(0x1E), kCodeA);
        ASSERT_TRUE(dialog) << log();
        pressKey("b");
        ASSERT_TRUE(clickPlacement(*dialog, "Skins/Composite.ini", "CONTROL_OK"));
        ASSERT_TRUE(waitUntilClosed(*dialog));
    };
    editKeyA();
    const int a = PositionOfUsage(keyboard(), kUsageA);

    // No: the edit is dropped and the keyboard switches.
    trayMenu({"Down", "Down", "Down", "Down", "Return"});  // Profile 2
    answerBox("PROFILE_SELECT_PROMPT", "Return");
    KeyboardMemory m = waitForKeyboard([](const KeyboardMemory& k) { return k.activeProfile() == 1; });
    EXPECT_EQ(m.activeProfile(), 1);
    EXPECT_EQ(m.action(0, a), (std::array<uint8_t, 3>{2, 2, kUsageA})) << log();
    EXPECT_TRUE(waitForLog("apply disabled")) << log();

    // Yes: the edit reaches the shown profile's table before the switch.
    ASSERT_TRUE(clickControl(kProfile1));
    ASSERT_TRUE(waitForLog("profile button 0")) << log();
    editKeyA();
    trayMenu({"Down", "Down", "Down", "Down", "Down", "Return"});  // Profile 3
    answerBox("PROFILE_SELECT_PROMPT", "alt+y");
    m = waitForKeyboard([](const KeyboardMemory& k) { return k.activeProfile() == 2; });
    EXPECT_EQ(m.activeProfile(), 2);
    EXPECT_EQ(m.action(0, a), (std::array<uint8_t, 3>{2, 2, kUsageB}));
    EXPECT_EQ(m.action(2, a), (std::array<uint8_t, 3>{2, 2, kUsageA}));
}

TEST_F(MainWindowFlows, AKeyboardThatDoesNotKeepTheConfigurationLeavesApplyEnabled) {
    plugKeyboard();
    openWindow();
    const auto dialog = openKeyEditor(KeyButtonControlId(0x1E), kCodeA);
    ASSERT_TRUE(dialog) << log();
    pressKey("b");
    ASSERT_TRUE(clickPlacement(*dialog, "Skins/Composite.ini", "CONTROL_OK"));
    ASSERT_TRUE(waitForLog("apply enabled")) << log();
    // The keyboard answers every write but stores a wrong byte in the first one.
    ASSERT_EQ(vkbdCtl({"fault", "corrupt-write", "1"}), 0);
    ASSERT_TRUE(clickControl(kApply));
    EXPECT_TRUE(waitForLog("box " + languageText("EXTRA_CONFIG_NOT_KEPT"))) << log();
    // Saved, but the upload failed.
    ASSERT_TRUE(WaitUntil([&] { return log().find("\napply 1 ") != std::string::npos; })) << log();
    EXPECT_EQ(logCount("apply 1 1"), 0) << log();
    EXPECT_FALSE(waitForLog("apply disabled", 0)) << log();

    // Applied again, it holds.
    ASSERT_TRUE(clickControl(kApply));
    ASSERT_TRUE(waitForLog("apply 1 1")) << log();
    const KeyboardMemory m = keyboard();
    EXPECT_EQ(m.action(0, PositionOfUsage(m, kUsageA)), (std::array<uint8_t, 3>{2, 2, kUsageB}));
}

TEST_F(MainWindowFlows, AKeyboardPulledOutDuringApplyLeavesApplyEnabledAndTheProgramAlive) {
    realMessageBoxes = true;
    startNotificationArea();  // the tray life: a window hidden by the removal is opened from there
    plugKeyboard(SeedEditedProfile);
    openWindow();
    // Slow answers, and the keyboard goes away in the middle of the upload.
    ASSERT_EQ(vkbdCtl({"fault", "latency", "150"}), 0);
    ASSERT_EQ(vkbdCtl({"fault", "unplug-after", "3"}), 0);
    ASSERT_TRUE(clickControl(kRestoreDefaults));
    answerBox("MAIN_PROMPT_DEFAULT", "alt+y");
    ASSERT_TRUE(waitForLog("apply 1 0", 20000)) << log();
    EXPECT_TRUE(waitForLog("apply enabled", 0)) << log();
    EXPECT_FALSE(waitForLog("apply disabled", 0)) << "Apply was disabled after a failed upload\n" << log();

    // The keyboard's removal hid the window; asked to open, the program answers at once that no
    // keyboard is there.
    ASSERT_TRUE(waitForLog("hidden")) << log();
    ChildProcess({kProgramDir + "/keyvane"}, env()).wait();
    answerBox("MAIN_NO_DEVICE_PROMPT", "Return");
}

TEST_F(MainWindowFlows, AKeyboardPulledOutDuringALightingWriteHangsNothing) {
    startNotificationArea();  // the tray life: a window hidden by the removal is opened from there
    plugKeyboard();
    openWindow();
    ASSERT_TRUE(clickControl(kLamp));
    ASSERT_EQ(vkbdCtl({"fault", "latency", "300"}), 0);
    ASSERT_EQ(vkbdCtl({"fault", "unplug-after", "2"}), 0);
    ASSERT_TRUE(clickControl(kReportRates[3]));
    ASSERT_TRUE(clickControl(kReportRates[1]));  // clicked while the first write is on its way
    // The keyboard's removal hid the window; asked to open, the program answers at once that no
    // keyboard is there.
    ASSERT_TRUE(waitForLog("hidden")) << log();
    ChildProcess({kProgramDir + "/keyvane"}, env()).wait();
    ASSERT_TRUE(waitForLog("box " + languageText("MAIN_NO_DEVICE_PROMPT"), 5000)) << log();

    // Plugged in again, the next write goes through.
    ASSERT_EQ(vkbdCtl({"fault", "clear"}), 0);
    ASSERT_EQ(vkbdCtl({"plug"}), 0);
    ASSERT_TRUE(waitForLog("profile 0", 10000, 2)) << log();
    ASSERT_TRUE(openWindowAgain()) << log();
    ASSERT_TRUE(clickControl(kReportRates[2]));
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& k) { return k.parameters[kReportRate] == 2; })
                  .parameters[kReportRate],
              2);
}

}  // namespace
}  // namespace keyvane::test

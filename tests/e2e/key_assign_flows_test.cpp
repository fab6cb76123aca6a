// Giving keys other jobs as a user does: a click on the key in the main window opens the composite
// key dialog; a real key press (or the mouse, multimedia or function list) chooses the new job; OK,
// then the main window's Apply. The keyboard's key action table is then compared byte for byte
// with the three-byte actions worked out here from the keyboard's encoding rules, and the profile
// file with the entries they come from.
#include <fstream>
#include <iterator>

#include "desktop_session.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {
namespace {

constexpr const char* kLayout = "Skins/Composite.ini";

// One key of the main window: its button, its key slot (= set-1 code) and its HID usage, by
// which its position is found in the keyboard's default table.
struct MainKey {
    int button;
    uint16_t slot;
    uint8_t usage;
};
MainKey MainKeyOf(uint16_t slot, uint8_t usage) { return {KeyButtonControlId(slot), slot, usage}; }
const MainKey kA = MainKeyOf(0x1E, 0x04), kS = MainKeyOf(0x1F, 0x16), kD = MainKeyOf(0x20, 0x07),
              kF = MainKeyOf(0x21, 0x09), kG = MainKeyOf(0x22, 0x0A), kH = MainKeyOf(0x23, 0x0B),
              kJ = MainKeyOf(0x24, 0x0D), kK = MainKeyOf(0x25, 0x0E);

using Action = std::array<uint8_t, 3>;

int PositionOf(const KeyboardMemory& m, const MainKey& key) {
    for (size_t k = 0; k + 2 < m.defaultKeyActions.size(); k += 3)
        if (m.defaultKeyActions[k] == 2 && m.defaultKeyActions[k + 1] == 2 && m.defaultKeyActions[k + 2] == key.usage)
            return static_cast<int>(k / 3);
    return -1;
}

struct Entry {
    uint16_t kind = 0xFFFF, aux = 0xFFFF;
    uint32_t value = 0xFFFFFFFF;
};

// Entry slot of profile block 0 in a profile file.
Entry EntryInFile(const std::filesystem::path& file, uint16_t slot) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    const size_t at = 64 + static_cast<size_t>(slot) * 16;
    if (b.size() < at + 16) return {};
    return {static_cast<uint16_t>(b[at] | b[at + 1] << 8), static_cast<uint16_t>(b[at + 2] | b[at + 3] << 8),
            static_cast<uint32_t>(b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | b[at + 7] << 24)};
}

class KeyAssignFlows : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped()) return;
        plugKeyboard(keyboardOptions());
        startKeyvane();
        ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
        ASSERT_TRUE(waitForLog("profile 0")) << log();
    }

    virtual std::vector<std::string> keyboardOptions() const { return {}; }

    // Clicks the key in the main window; the composite key dialog that opens for it.
    DesktopWindow openEditor(const MainKey& key) {
        const auto dialog = openKeyEditor(key.button, key.slot);
        EXPECT_TRUE(dialog) << "the key dialog did not open\n" << log();
        return dialog.value_or(DesktopWindow{});
    }

    void click(const DesktopWindow& dialog, const std::string& skinKey) {
        ASSERT_TRUE(clickPlacement(dialog, kLayout, skinKey)) << skinKey;
    }

    // Opens the drop-down list placed by skinKey and picks its item with the keyboard.
    void chooseItem(const DesktopWindow& dialog, const std::string& skinKey, int item) {
        const size_t before = keyvaneWindows().size();
        click(dialog, skinKey);
        ASSERT_TRUE(WaitUntil([&] { return keyvaneWindows().size() > before; })) << "the list did not open";
        xdotool({"key", "Home"});
        for (int i = 0; i < item; ++i) xdotool({"key", "Down"});
        xdotool({"key", "Return"});
        ASSERT_TRUE(WaitUntil([&] { return keyvaneWindows().size() == before; })) << "the list stayed open";
    }

    void closeWithOk(const DesktopWindow& dialog) {
        click(dialog, "CONTROL_OK");
        ASSERT_TRUE(waitUntilClosed(dialog)) << "the key dialog stayed open";
    }

    // Whether the keyboard grab comes to be held (or released), as the X server tells.
    bool waitForGrab(bool held) {
        return WaitUntil([&] { return keyboardGrabbed() == held; }, std::chrono::seconds(5));
    }

    // The main window's Apply; the keyboard's memory once the upload went through.
    KeyboardMemory apply() {
        ++applies_;
        EXPECT_TRUE(waitForLog("apply enabled", 10000, applies_)) << log();
        EXPECT_TRUE(clickControl(main_ids::kApply));
        EXPECT_TRUE(waitForLog("apply 1 1", 10000, applies_)) << log();
        return keyboard();
    }
    int applies_ = 0;

    std::filesystem::path profileFile() const { return root / "data" / "Pellmark" / "$Profile0"; }
};

TEST_F(KeyAssignFlows, KeysPressedInTheDialogBecomeTheKeysActions) {
    // The key pressed, the key given that job, its entry value (set-1 code) and the action that
    // the keyboard gets: keyboard keys 2, 2, usage; modifiers 2, 1, their bit.
    struct Case {
        const char* keysym;
        MainKey target;
        uint16_t code;
        Action action;
    };
    const Case cases[] = {
        {"b", kA, 0x030, {2, 2, 0x05}},
        {"Control_R", kS, 0x11D, {2, 1, 0x10}},  // right Ctrl: modifier bit 4
        {"KP_Enter", kD, 0x11C, {2, 2, 0x58}},   // the keypad's Enter, not the main one
        {"Print", kF, 0x137, {2, 2, 0x46}},      // reported on its release only
        {"Super_L", kG, 0x15B, {2, 1, 0x08}},    // the desktop's key, taken through the grab
        {"Escape", kH, 0x001, {2, 2, 0x29}},     // neither closes the dialog: both are keys
        {"Return", kJ, 0x01C, {2, 2, 0x28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        const DesktopWindow dialog = openEditor(c.target);
        // Held long enough to repeat: only the first press counts.
        pressKey(c.keysym, 700);
        closeWithOk(dialog);
    }
    const KeyboardMemory m = apply();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        const int position = PositionOf(m, c.target);
        ASSERT_GE(position, 0);
        EXPECT_EQ(m.action(0, position), c.action);
        const Entry e = EntryInFile(profileFile(), c.target.slot);
        EXPECT_EQ(e.kind, 2);
        EXPECT_EQ(e.aux, 0);
        EXPECT_EQ(e.value, c.code);
    }
    // Nothing else changed: every other position keeps its default action.
    std::vector<uint8_t> expected = m.defaultKeyActions;
    for (const Case& c : cases) {
        const size_t at = static_cast<size_t>(PositionOf(m, c.target)) * 3;
        std::copy(c.action.begin(), c.action.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    }
    EXPECT_EQ(m.keyActions[0], expected);
    EXPECT_EQ(m.keyActions[1], m.defaultKeyActions) << "only the active profile is written";
}

TEST_F(KeyAssignFlows, MouseMultimediaAndFunctionChoicesBecomeTheKeysActions) {
    // H: the right mouse button (1, 1, 2).
    DesktopWindow dialog = openEditor(kH);
    click(dialog, "FUNC_KEY_RADIO_MOU");
    chooseItem(dialog, "FUNC_KEY_COMBO_MOU", 1);
    closeWithOk(dialog);
    // J: Mute, multimedia item 7 (3, consumer usage 0x00E2 low byte first).
    dialog = openEditor(kJ);
    click(dialog, "CONTROL_MEDIA");
    chooseItem(dialog, "FUNC_MEDIA_SELECT", 7);
    closeWithOk(dialog);
    // K: keyboard function 3 (5, 5, 3).
    dialog = openEditor(kK);
    click(dialog, "CONTROL_FUNCTION");
    chooseItem(dialog, "FUNC_FUNCTION_SELECT", 3);
    closeWithOk(dialog);

    const KeyboardMemory m = apply();
    EXPECT_EQ(m.action(0, PositionOf(m, kH)), (Action{1, 1, 2}));
    EXPECT_EQ(m.action(0, PositionOf(m, kJ)), (Action{3, 0xE2, 0x00}));
    EXPECT_EQ(m.action(0, PositionOf(m, kK)), (Action{5, 5, 3}));
    const Entry h = EntryInFile(profileFile(), kH.slot), j = EntryInFile(profileFile(), kJ.slot),
                k = EntryInFile(profileFile(), kK.slot);
    EXPECT_EQ(h.kind, 2);
    EXPECT_EQ(h.value, 0x172u);
    EXPECT_EQ(j.kind, 7);
    EXPECT_EQ(j.value, 7u);
    EXPECT_EQ(k.kind, 8);
    EXPECT_EQ(k.value, 3u);

    // Cleared again: the factory action comes back.
    dialog = openEditor(kJ);
    click(dialog, "CONTROL_CLEAR");
    closeWithOk(dialog);
    const KeyboardMemory cleared = apply();
    EXPECT_EQ(cleared.action(0, PositionOf(cleared, kJ)), (Action{2, 2, kJ.usage}));
    EXPECT_EQ(EntryInFile(profileFile(), kJ.slot).kind, 0);
}

TEST_F(KeyAssignFlows, AMediaKeyIsLeftToTheDesktopAndAKeyOntoItselfIsItsFactoryAction) {
    DesktopWindow dialog = openEditor(kA);
    pressKey("b");
    pressKey("XF86AudioMute");
    closeWithOk(dialog);
    dialog = openEditor(kS);
    pressKey("b");
    pressKey("s");
    closeWithOk(dialog);
    const KeyboardMemory m = apply();
    EXPECT_EQ(m.action(0, PositionOf(m, kA)), (Action{2, 2, 0x05}));
    EXPECT_EQ(m.action(0, PositionOf(m, kS)), (Action{2, 2, kS.usage}));
    EXPECT_EQ(EntryInFile(profileFile(), kA.slot).value, 0x030u);
    EXPECT_EQ(EntryInFile(profileFile(), kS.slot).kind, 0);
}

TEST_F(KeyAssignFlows, AGKeyKeepsItsIdentifier) {
    // G3 of bank A: slot 258, identifier 0x0303; the key action table has no place for it.
    constexpr MainKey kG3{GButtonControlIds[2], 258, 0};
    const DesktopWindow dialog = openEditor(kG3);
    click(dialog, "CONTROL_FUNCTION");
    chooseItem(dialog, "FUNC_FUNCTION_SELECT", 4);
    closeWithOk(dialog);
    const KeyboardMemory m = apply();
    const Entry e = EntryInFile(profileFile(), kG3.slot);
    EXPECT_EQ(e.kind, 8);
    EXPECT_EQ(e.aux, 0x0303);
    EXPECT_EQ(e.value, 4u);
    EXPECT_EQ(m.keyActions[0], m.defaultKeyActions);
    // The dialog said so, naming the key.
    std::string note = languageText("COMPOSITE_FILE_ONLY");
    note.replace(note.find("%s"), 2, "G3");
    EXPECT_TRUE(waitForLog("keyeditor note " + note)) << log();
}

// A keyboard whose default table gives the G keys of both banks positions ({6, 0xA2, n}).
class GKeyboardFlows : public KeyAssignFlows {
protected:
    std::vector<std::string> keyboardOptions() const override { return {"--g-keys"}; }
};

int PositionOfGKey(const KeyboardMemory& m, int n) {
    for (size_t k = 0; k + 2 < m.defaultKeyActions.size(); k += 3)
        if (m.defaultKeyActions[k] == 6 && m.defaultKeyActions[k + 1] == 0xA2 && m.defaultKeyActions[k + 2] == n)
            return static_cast<int>(k / 3);
    return -1;
}

TEST_F(GKeyboardFlows, GKeysOfBothBanksReachTheKeyActionTable) {
    // G1 of bank A: keyboard function 4 (5, 5, 4); G9 of bank B: Mute (3, 0xE2, 0).
    DesktopWindow dialog = openEditor(MainKey{GButtonControlIds[0], 256, 0});
    click(dialog, "CONTROL_FUNCTION");
    chooseItem(dialog, "FUNC_FUNCTION_SELECT", 4);
    closeWithOk(dialog);
    ASSERT_EQ(vkbdCtl({"gbank"}), 0);
    ASSERT_TRUE(waitForLog("bank B")) << log();
    dialog = openEditor(MainKey{GButtonControlIds[8], 273, 0});
    click(dialog, "CONTROL_MEDIA");
    chooseItem(dialog, "FUNC_MEDIA_SELECT", 7);
    closeWithOk(dialog);

    const KeyboardMemory m = apply();
    const int g1 = PositionOfGKey(m, 1), g18 = PositionOfGKey(m, 18);
    ASSERT_GE(g1, 0);
    ASSERT_GE(g18, 0);
    std::vector<uint8_t> expected = m.defaultKeyActions;
    const Action a1{5, 5, 4}, a18{3, 0xE2, 0};
    std::copy(a1.begin(), a1.end(), expected.begin() + g1 * 3);
    std::copy(a18.begin(), a18.end(), expected.begin() + g18 * 3);
    EXPECT_EQ(m.keyActions[0], expected);
    EXPECT_EQ(log().find("keyeditor note"), std::string::npos) << "the dialog spoke of the profile file\n" << log();
}

TEST_F(KeyAssignFlows, TheProfileStaysWhileTheKeyDialogIsOpen) {
    startNotificationArea();
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    const DesktopWindow dialog = openEditor(kA);
    trayMenu({"Down", "Down", "Down", "Down", "Return"});  // Profile 2
    EXPECT_TRUE(waitForLog("box " + languageText("PROFILE_SEELCT_PROMPT2"))) << log();
    EXPECT_EQ(keyboard().activeProfile(), 0);
    click(dialog, "CONTROL_CANCEL");
    ASSERT_TRUE(waitUntilClosed(dialog));
    trayMenu({"Down", "Down", "Down", "Down", "Return"});
    EXPECT_EQ(waitForKeyboard([](const KeyboardMemory& k) { return k.activeProfile() == 1; }).activeProfile(), 1);
}

TEST_F(KeyAssignFlows, ExitFromTheTrayClosesTheKeyDialogAsCancel) {
    startNotificationArea();
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    const DesktopWindow dialog = openEditor(kA);
    pressKey("b");
    // Open, the default profile, the three profiles, Language, About, Switch profiles by
    // application, Application profiles, Start at log-in, Exit.
    trayMenu({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(waitForLog("exit")) << log();
    EXPECT_TRUE(waitUntilClosed(dialog));
    EXPECT_TRUE(WaitUntil([&] { return keyvaneWindows().empty(); })) << "the program did not end";
    // Closed as Cancel: the key pressed never reached the profile file.
    std::ifstream in(profileFile(), std::ios::binary);
    ASSERT_TRUE(in) << "no profile file";
    EXPECT_EQ(EntryInFile(profileFile(), kA.slot).kind, 0);
}

TEST_F(KeyAssignFlows, OnlyTheSingleKeyPageHoldsTheKeyboard) {
    if (!keyboardGrabbed().has_value()) GTEST_SKIP() << "the test cannot ask the X server about grabs";
    DesktopWindow dialog = openEditor(kA);
    EXPECT_TRUE(waitForGrab(true));
    click(dialog, "CONTROL_MEDIA");
    EXPECT_TRUE(waitForGrab(false));
    click(dialog, "CONTROL_KEY");
    EXPECT_TRUE(waitForGrab(true));
    click(dialog, "CONTROL_CANCEL");
    ASSERT_TRUE(waitUntilClosed(dialog));
    EXPECT_TRUE(waitForGrab(false)) << "Cancel left the keyboard grabbed";

    // Pulled out while the dialog waits for a key: the dialog closes and lets the keyboard go.
    dialog = openEditor(kA);
    ASSERT_TRUE(waitForGrab(true));
    ASSERT_EQ(vkbdCtl({"unplug"}), 0);
    EXPECT_TRUE(waitUntilClosed(dialog)) << log();
    EXPECT_TRUE(waitForGrab(false)) << "the keyboard stayed grabbed";
    EXPECT_TRUE(waitForLog("hidden")) << log();
}

}  // namespace
}  // namespace keyvane::test

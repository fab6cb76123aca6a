// Switching the keyboard's profile from the profile buttons and the profile menu.
#include "controls/png_button.h"
#include "device/device_state.h"
#include "device/command_set.h"
#include "main_keys_fixture.h"
#include "ui/composite_dlg.h"
#include "ui/control_ids/main.h"
#include "ui/profile_bar.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// Switches profiles by button click and by menu command and then compares the window with the
// virtual keyboard's memory. The outcome depends on two things the tests set up first: pending
// edits, made with reassignA(), bring up a question answered from answers, and an open key editor
// refuses the switch before that question is reached. Profiles are counted from 0 in the memory
// and from 1 in the control names and texts, so kProfile2 leads to 1.
class ProfileSwitch : public MainKeysTest {
protected:
    uint8_t keyboardProfile() { return keyboard.memory().deviceInfo[10]; }
    bool checked(int id) const { return qobject_cast<CPngButton*>(dlg->Control(id))->IsChecked(); }
    // The texts of the menu's items and the one with the check mark.
    std::string checkedItem() const {
        // Gives the first checked item, or an empty text when none is checked, which no expected
        // name matches.
        for (QAction* a : dlg->profileBar()->profileMenu()->actions())
            if (a->isChecked()) return a->text().toStdString();
        return {};
    }
    std::string profileNameShown() const {
        return qobject_cast<CPngButton*>(dlg->Control(kProfileName))->text().toStdString();
    }
};

TEST_F(ProfileSwitch, WithoutUnsavedEditsTheButtonSwitchesAtOnce) {
    ASSERT_EQ(keyboardProfile(), 0);
    // A value put in by hand so that the switch has something to reset; it must be 0 again
    // afterwards.
    Edits().colourMode = 1;
    click(kProfile2);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(keyboardProfile(), 1);
    EXPECT_FALSE(checked(kProfile1));
    EXPECT_TRUE(checked(kProfile2));
    EXPECT_EQ(Edits().colourMode, 0);
    EXPECT_EQ(checkedItem(), text("PROFILE_2"));
    EXPECT_EQ(profileNameShown(), text("PROFILE_2"));
    EXPECT_EQ(qobject_cast<CPngButton*>(dlg->Control(kProfileName))->toolTip().toStdString(),
              text("PROFILE_TIP") + text("PROFILE_2"));
}

TEST_F(ProfileSwitch, UnsavedEditsAnsweredYesReachTheKeyboardFirst) {
    reassignA(0);
    answers = {IDYES};
    click(kProfile3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text("PROFILE_SELECT_PROMPT"));
    // A copy, so the checks below look at one and the same moment.
    const vkbd::Memory memory = keyboard.memory();
    EXPECT_NE(memory.keyActions[0], CurrentDefaultKeyActions()) << "profile 1 got the edit";
    EXPECT_EQ(memory.keyActions[2], CurrentDefaultKeyActions());
    EXPECT_EQ(memory.deviceInfo[10], 2);
    EXPECT_FALSE(enabled(kApply));
}

TEST_F(ProfileSwitch, UnsavedEditsAnsweredNoAreDiscarded) {
    reassignA(0);
    answers = {IDNO};
    click(kProfile2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(entry(0, 0x1E).kind, KindDefault) << "back to the profile file's entry";
    // The edit existed only in the window, so after No the keyboard's table is still the default
    // one.
    EXPECT_EQ(keyboard.memory().keyActions[0], CurrentDefaultKeyActions());
    EXPECT_EQ(keyboardProfile(), 1);
    EXPECT_FALSE(enabled(kApply));
    EXPECT_FALSE(Edits().unsavedChanges);
}

TEST_F(ProfileSwitch, TheButtonOfTheActiveProfileDoesNotSwitch) {
    // With an edit pending, an attempted switch would bring up the question, so the absence of a
    // box shows that none was attempted.
    reassignA(0);
    click(kProfile1);
    EXPECT_TRUE(boxes.empty()) << "no question: nothing switches";
    // The profile's lighting is read again; nothing is written to the keyboard.
    for (const vkbd::Report& report : keyboard.received()) {
        const uint8_t command = report[3];
        EXPECT_TRUE(command != CmdWriteDeviceInfo && command != CmdWriteKeyActions && command != CmdWriteParameters)
            << "command " << int(command);
    }
    EXPECT_TRUE(enabled(kApply));
}

TEST_F(ProfileSwitch, MenuCommandsSelectProfilesUnlessTheKeyEditorIsOpen) {
    // Commands 9001 to 9003 select profiles 0 to 2.
    dlg->onCommand(9003);
    EXPECT_EQ(keyboardProfile(), 2);
    EXPECT_EQ(checkedItem(), text("PROFILE_3"));
    EXPECT_TRUE(checked(kProfile3));
    EXPECT_FALSE(checked(kProfile1));

    // Raising the count is enough to make the window believe that a key editor is open; no dialog
    // is needed.
    Edits().compositeOpenCount = 1;
    dlg->onCommand(9001);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text("PROFILE_SEELCT_PROMPT2"));
    EXPECT_EQ(keyboardProfile(), 2);
    Edits().compositeOpenCount = 0;

    // The default item and the profile count's wrap-around switch nothing / to profile 1.
    keyboard.clearReceived();
    dlg->onCommand(9000);
    EXPECT_EQ(keyboardProfile(), 2);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    // 9004 would be profile 3, and with three profiles that wraps round to 0.
    dlg->onCommand(9004);
    EXPECT_EQ(keyboardProfile(), 0);
}

TEST_F(ProfileSwitch, AnOpenKeyEditorRefusesTheSwitchUntilItCloses) {
    reassignA(0);
    Keyvane_DlgComposite editor(dlg.get());
    editor.SetTarget(0x1E, KeyButtonControlId(0x1E));
    editor.show();
    QApplication::processEvents();
    // Cleared after the editor is shown, so only what the refused click sends is looked at.
    keyboard.clearReceived();
    click(kProfile2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text("PROFILE_SEELCT_PROMPT2")) << "no question about the edits";
    for (const vkbd::Report& report : keyboard.received())
        EXPECT_TRUE(report[3] != CmdWriteDeviceInfo && report[3] != CmdWriteKeyActions) << "command " << int(report[3]);
    EXPECT_EQ(keyboardProfile(), 0);
    EXPECT_TRUE(checked(kProfile1));
    EXPECT_TRUE(enabled(kApply)) << "the edits are still pending";

    // Closing the editor lifts the refusal and leaves the earlier edit pending, so the same click
    // now asks about it and Yes writes it to profile 0.
    editor.OnCancel();
    answers = {IDYES};
    click(kProfile2);
    EXPECT_EQ(boxes.back(), text("PROFILE_SELECT_PROMPT"));
    EXPECT_EQ(keyboardProfile(), 1);
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
}

TEST_F(ProfileSwitch, TheMenuMarksTheDefaultItemWhenNoProfileWasRead) {
    // -1 stands for no profile read. The field is set directly, so the menu is rebuilt by hand in
    // the next step.
    Device().activeProfile = -1;
    dlg->profileBar()->BuildProfileMenu(false);
    const auto actions = dlg->profileBar()->profileMenu()->actions();
    // The default item, a separator and three profiles make five, which puts command 9003 at index
    // 4.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[0]->data().toInt(), 9000);
    EXPECT_EQ(actions[4]->data().toInt(), 9003);
    EXPECT_EQ(checkedItem(), text("DEFAULT_PROFILE_NAME"));
    EXPECT_EQ(profileNameShown(), text("DEFAULT_PROFILE_NAME"));
}

}  // namespace
}  // namespace keyvane::test

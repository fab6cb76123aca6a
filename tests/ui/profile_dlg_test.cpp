// The profile manager opened from the real main window, offscreen, against the virtual keyboard:
// its rows, Add, Load, Delete, Apply, OK and Cancel as a user clicks them, with the file dialogs
// answered through their seam, and what reaches the settings store and the keyboard.
#include <QHeaderView>
#include <QTimer>
#include <fstream>
#include <mutex>

#include "app/external_open.h"

#include "controls/png_button.h"
#include "controls/report_ctrl.h"
#include "device/active_profile.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/profile_select.h"
#include "main_keys_fixture.h"
#include "model/config_history.h"
#include "model/lighting_defaults.h"
#include "model/profile_settings.h"
#include "model/profile_store.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "ui/profile_dlg.h"
#include "ui/control_ids/main.h"
#include "ui/profile_bar.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

namespace fs = std::filesystem;

// Clicks through the profile manager's list and buttons and compares three places afterwards: the
// rows shown, the stored row list, and the virtual keyboard's memory. The helpers turn a row or
// control id into a mouse click and then run the event loop, so the checks see the settled state.
// File dialogs are answered by chooseFile(), which has to be called before the click that opens
// one. Two states in the list are independent: the check mark names the profile to switch to, and
// the selection names the row Delete removes.
class ProfileManagerTest : public MainKeysTest {
  protected:
    // Runs after a failed assertion too, when the manager may still be open. The chooser set by
    // chooseFile() captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override {
        if (manager() && manager()->isOpen()) manager()->OnCancel();
        SetStartedFileChooser(nullptr);
        MainKeysTest::TearDown();
    }

    // Null when there is no main window, which TearDown() relies on. list() below dereferences the
    // result unchecked, so it needs the window to exist.
    CKeyvane_DlgProfile* manager() const { return dlg ? dlg->profileBar()->profileManager() : nullptr; }
    CReportCtrl& list() const { return *manager()->list(); }
    // Opens the manager non-modally, as the main window's button opens it modally.
    void open() {
        manager()->show();
        QApplication::processEvents();
    }
    // An ASSERT in here leaves only this helper, not the calling test, which carries on after a
    // control that cannot be clicked. The visible-and-enabled check matters because a click on a
    // disabled button would simply do nothing and the cause would be hard to see.
    void clickIn(int id) {
        QWidget* w = manager()->Control(id);
        ASSERT_NE(w, nullptr) << "no control " << id;
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << "control " << id << " cannot be clicked";
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // The click goes to the viewport, since that is the widget of an item view that receives mouse
    // events over the rows. It aims at the check box itself; clickRow() aims at the name cell and
    // so selects the row instead.
    void clickCheckBox(int row) {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().CheckBoxRect(row).center());
        QApplication::processEvents();
    }
    void clickRow(int row) {
        const QRect cell = list().visualRect(list().model()->index(row, CKeyvane_DlgProfile::kColumnName));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }
    bool applyEnabled() const { return manager()->button(profile_ids::kApply)->isEnabled(); }
    // Starting from -1 puts the search before row 0, so this gives the first checked row. It
    // cannot show a second one, which is why some tests also count the checked rows.
    int checkedRow() const { return list().GetNextItem(-1, StateChecked); }
    std::string cell(int row, int column) const { return list().GetItemText(row, column).toStdString(); }
    // Whether the row is drawn in the warning colour.
    bool warned(int row) const {
        const ReportModel::Row* r = list().Rows()->RowAt(row);
        return r && r->cells[CKeyvane_DlgProfile::kColumnName].background.isValid() &&
               r->cells[CKeyvane_DlgProfile::kColumnName].textColour.isValid();
    }
    // The file dialogs answer with file (empty: cancelled) and note what they were asked.
    void chooseFile(const fs::path& file) {
        // The answer stays in force for later dialogs until it is replaced, so two clicks on Add
        // can use the same file. The path is captured by value because the callback outlives this
        // call.
        SetStartedFileChooser([this, file](BackupDialog kind, const QString& start) {
            asked.push_back({kind, start.toStdString()});
            return QString::fromStdString(file.string());
        });
    }
    // Byte 10 of the device info holds the active profile counted from 0, so 2 here means the
    // profile whose button is kProfile3.
    uint8_t keyboardProfile() { return keyboard.memory().deviceInfo[10]; }
    // Value 0 is the number of rows and the paths follow from 1: five rows give "5" in value 0 and
    // paths in values 1 to 5. Nothing is returned while the value has not been stored.
    static std::optional<std::string> stored(int n) { return ReadString(kProfilesKey, ProfileRowValueName(n)); }

    struct Asked {
        BackupDialog kind;
        std::string start;
    };
    // Grows by one entry for a dialog, cancelled ones included, and is not cleared within a test.
    std::vector<Asked> asked;
    // Only a path: no file exists there until a test creates one or Add writes it.
    const fs::path good = home / "mine.fwc";
};

TEST_F(ProfileManagerTest, OpensWithTheOnBoardProfilesThenTheStoredFilesAndTheActiveRowChecked) {
    ASSERT_EQ(SetActiveProfile(1).result(), 1);
    ASSERT_EQ(MakeDefaultImage(good), 1);
    const fs::path missing = home / "gone.fwc", junk = home / "junk.fwc", folder = home / "folder.fwc";
    std::ofstream(junk) << "junk";
    fs::create_directories(folder);
    // The list names five files, but the first is the on-board profile 0's own cache file. It must
    // not appear a second time, so the manager shows 3 + 5 - 1 = 7 rows.
    ASSERT_TRUE(StoreProfileRows(
        {ProfileFilePath(0).string(), good.string(), missing.string(), junk.string(), folder.string()}));

    open();
    EXPECT_EQ(Edits().profileManagerOpenCount.load(), 1);
    EXPECT_EQ(list().model()->headerData(0, Qt::Horizontal).toString().toStdString(), text("PROFILE_COLUMN_ACTIVE"));
    EXPECT_FALSE(list().HasHeaderButtons()) << "the rows cannot be sorted";
    ASSERT_EQ(list().GetItemCount(), 7);
    // Appending an empty path adds a trailing separator, which is how the folder column shows its
    // folders.
    const std::string data = (UserDataFolder() / "").string();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cell(i, 0), "");
        EXPECT_EQ(cell(i, 1), text(("PROFILE_" + std::to_string(i + 1)).c_str())) << "no cache file name";
        EXPECT_EQ(cell(i, 2), data);
        EXPECT_FALSE(warned(i)) << "the keyboard was read into the cache file";
    }
    EXPECT_EQ(cell(3, 1), "mine");
    EXPECT_EQ(cell(3, 2), (home.path() / "").string());
    EXPECT_FALSE(warned(3));
    EXPECT_EQ(cell(4, 1), "gone");
    EXPECT_TRUE(warned(4)) << "a missing file is shown in the warning colour";
    // Each unusable row's tooltip says why, in the user's words.
    auto tip = [this](int row) {
        return list().model()->data(list().model()->index(row, 1), Qt::ToolTipRole).toString().toStdString();
    };
    EXPECT_EQ(tip(3), "mine");
    EXPECT_EQ(tip(4), text("PROFILE_ROW_MISSING"));
    EXPECT_EQ(tip(5), text("PROFILE_ROW_DAMAGED"));
    EXPECT_EQ(tip(6), text("PROFILE_ROW_NOT_A_FILE"));
    // SetActiveProfile(1) ran before the manager was opened, and on-board rows stand in profile
    // order, so row 1 carries the check mark.
    EXPECT_EQ(checkedRow(), 1);
    EXPECT_EQ(list().GetItemCount(StateChecked), 1);
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(Edits().profileManagerApplyEnabled.load(), 0);

    clickIn(profile_ids::kCancel);
    EXPECT_FALSE(manager()->isVisible());
    EXPECT_EQ(Edits().profileManagerOpenCount.load(), 0);
}

TEST_F(ProfileManagerTest, AddWritesANewDefaultProfileFileFromTheDataFolderAndLoadOnlyTakesAFileIn) {
    open();
    chooseFile({});
    clickIn(profile_ids::kAdd);
    EXPECT_EQ(list().GetItemCount(), 3) << "a cancelled dialog adds nothing";
    EXPECT_FALSE(applyEnabled());

    chooseFile(good);
    clickIn(profile_ids::kAdd);
    clickIn(profile_ids::kAdd);
    // One cancelled dialog and two answered ones make three, so asked[1] is the first that
    // returned a file.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].kind, BackupDialog::Save);
    EXPECT_EQ(asked[1].start, (UserDataFolder() / text("PROFILE_NEW")).string());
    EXPECT_EQ(ValidateProfileFile(good), 1);
    EXPECT_EQ(fs::file_size(good), 32832u);
    ASSERT_EQ(list().GetItemCount(), 5) << "the same file twice gives two rows";
    EXPECT_EQ(cell(3, 1), "mine");
    EXPECT_EQ(cell(4, 1), "mine");
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(Edits().profileManagerApplyEnabled.load(), 1);

    // A file that cannot be written is not reported; its row shows it.
    chooseFile(home / "no such folder" / "new.fwc");
    clickIn(profile_ids::kAdd);
    ASSERT_EQ(list().GetItemCount(), 6);
    EXPECT_TRUE(warned(5));

    const fs::path broken = home / "broken.fwc";
    // The content is wrong on purpose, and the known length of 40000 bytes lets the test see
    // afterwards whether Load rewrote the file.
    std::ofstream(broken, std::ios::binary) << std::string(40000, 'x');
    chooseFile(broken);
    clickIn(profile_ids::kLoad);
    EXPECT_EQ(asked.back().kind, BackupDialog::Open);
    // Load starts from a file pattern in the data folder, where Add suggests a name for the new
    // file.
    EXPECT_EQ(asked.back().start, (UserDataFolder() / "*.fwc").string());
    ASSERT_EQ(list().GetItemCount(), 7);
    EXPECT_EQ(cell(6, 1), "broken");
    EXPECT_TRUE(warned(6)) << "a file that is not a profile file";
    EXPECT_EQ(fs::file_size(broken), 40000u) << "Load neither writes nor changes the file";
    EXPECT_TRUE(boxes.empty()) << "nothing is asked or reported";
}

TEST_F(ProfileManagerTest, DeleteTakesTheSelectedRowOutOfTheListAndNoFileGoes) {
    ASSERT_EQ(MakeDefaultImage(good), 1);
    ASSERT_TRUE(StoreProfileRows({good.string()}));
    open();
    // Opening the manager selects no row, so this Delete has nothing to act on. The four rows are
    // the three on-board profiles and the one stored file, which is row 3.
    clickIn(profile_ids::kDelete);
    EXPECT_EQ(list().GetItemCount(), 4) << "no row selected: nothing happens";
    EXPECT_FALSE(applyEnabled());

    clickRow(3);
    clickIn(profile_ids::kDelete);
    EXPECT_EQ(list().GetItemCount(), 3);
    EXPECT_TRUE(fs::exists(good));
    EXPECT_TRUE(applyEnabled());
    // An on-board row can be taken out as well. Its cache file has to stay, because only the list
    // entry is removed.
    clickRow(0);
    clickIn(profile_ids::kDelete);
    EXPECT_EQ(list().GetNextItem(-1, StateSelected), 0) << "the row that took its place is selected";
    EXPECT_TRUE(fs::exists(ProfileFilePath(0)));
}

TEST_F(ProfileManagerTest, ApplyStoresEveryRowSwitchesToTheCheckedProfileAndReadsTheKeyboardBack) {
    const fs::path other = home / "other.bin";  // chosen through "all files"
    ASSERT_EQ(MakeDefaultImage(other), 1);
    const size_t historyBefore = ListHistory().size();
    // A change made on the keyboard itself: the reload must bring it in.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().keyActions[2] = FactoryTableWithAAsB(); });
    open();
    chooseFile(good);
    clickIn(profile_ids::kAdd);
    chooseFile(other);
    clickIn(profile_ids::kLoad);
    // Rows 0 to 2 are the on-board profiles in order, so checking row 2 asks for profile 2. The
    // two added files stand behind them as rows 3 and 4.
    clickCheckBox(2);
    EXPECT_EQ(checkedRow(), 2);
    EXPECT_EQ(list().GetItemCount(StateChecked), 1);
    EXPECT_TRUE(applyEnabled());

    clickIn(profile_ids::kApply);
    // Three on-board rows and two added files are stored, and the on-board ones are kept as the
    // paths of their cache files.
    EXPECT_EQ(stored(0), "5");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stored(i + 1), ProfileFilePath(i).string());
    EXPECT_EQ(stored(4), good.string());
    EXPECT_EQ(stored(5), other.string()) << "the stored path names the row's own file";
    EXPECT_EQ(keyboardProfile(), 2);
    EXPECT_EQ(Device().activeProfile.load(), 2);
    // An entry nobody has changed is KindDefault. KindKey can only come from the table placed on
    // the keyboard before Apply, so it proves that the reload took place.
    EXPECT_EQ(entry(2, 0x1E).kind, KindKey) << "read back from the keyboard";
    EXPECT_GT(ListHistory().size(), historyBefore) << "the replaced configuration is kept";
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(Edits().profileManagerApplyEnabled.load(), 0);
    EXPECT_FALSE(enabled(kApply));
    EXPECT_TRUE(qobject_cast<CPngButton*>(dlg->Control(kProfile3))->IsChecked());
    EXPECT_EQ(qobject_cast<CPngButton*>(dlg->Control(kProfileName))->text().toStdString(), text("PROFILE_3"));
    EXPECT_TRUE(manager()->isVisible()) << "Apply keeps the dialog open";
}

// Every way of switching shows the new profile's lighting: the report rate shown is the new
// profile's, and the next report-rate click is written into the new profile's record.
TEST_F(ProfileManagerTest, EveryProfileSwitchShowsTheNewProfilesLightingAndWritesThere) {
    // Offset of the report rate within a profile's lighting record. The byte holds the index of
    // the chosen button, 0 to 3.
    constexpr size_t kReportRate = 15;
    auto rate = [this](size_t profile) { return keyboard.memory().parameters[LightingRecordAddress(profile) + kReportRate]; };
    // Profiles 1 and 2 get different rates, so a window that still showed the previous profile's
    // lighting after a switch between them would be noticed.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
        k.memory().parameters[LightingRecordAddress(1) + kReportRate] = 2;
        k.memory().parameters[LightingRecordAddress(2) + kReportRate] = 3;
    });
    struct Case {
        const char* way;
        std::function<void()> switchTo;
        int profile;
        int newChoice;
    };
    // The order matters, since the keyboard's memory carries over from case to case. The first
    // case finds rate 2 in profile 1 and leaves 1 there; the second finds 3 in profile 2 and
    // leaves 0. The third switches to profile 0 and leaves 2. The last returns to profile 1, must
    // show the 1 left by the first case, and ends with 3.
    const Case cases[] = {
        {"profile manager", [this] { open(); clickCheckBox(1); clickIn(profile_ids::kApply); manager()->OnCancel(); }, 1, 1},
        {"profile menu (and tray)", [this] { dlg->onCommand(kProfileMenuFirst + 2); }, 2, 0},
        {"the keyboard's own profile key", [this] {
             // It switches by itself and tells of a lighting change.
             keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().deviceInfo[10] = 0; });
             keyboard.consumerEvent(0x0401);
             // The window takes up the change some time after the event is sent, so the log line
             // is awaited before the buttons are looked at. The keyboard's memory cannot serve as
             // the signal, as it was already changed above.
             ASSERT_TRUE(waitFor([this] { return logged().find("keyboard profile 0\n") != std::string::npos; }, 10000));
         }, 0, 2},
        {"profile button", [this] { click(kProfile2); }, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Taken before the switch, so that a switch which itself altered the rate would also fail
        // the comparison below.
        const uint8_t before = rate(static_cast<size_t>(c.profile));
        c.switchTo();
        ASSERT_EQ(keyboardProfile(), c.profile);
        for (int choice = 0; choice < 4; ++choice)
            EXPECT_EQ(qobject_cast<CPngButton*>(dlg->Control(kReportRates[choice]))->IsChecked(), choice == before)
                << "choice " << choice;
        // Read after the switch and before the click, so the only difference allowed afterwards is
        // the one byte of the active profile.
        std::array<uint8_t, 3> others{};
        for (size_t p = 0; p < 3; ++p) others[p] = rate(p);
        click(kReportRates[c.newChoice]);
        for (size_t p = 0; p < 3; ++p)
            EXPECT_EQ(rate(p), p == static_cast<size_t>(c.profile) ? c.newChoice : others[p]) << "profile " << p;
    }
}

TEST_F(ProfileManagerTest, TheCheckedRowSwitchesToTheProfileItNamesWhereverItStands) {
    open();
    clickRow(0);
    clickIn(profile_ids::kDelete);
    // "Profile 3" is now the second row.
    ASSERT_EQ(cell(1, 1), text("PROFILE_3"));
    // Row 1 now stands for profile 2. Using the row number as the profile number would switch to
    // profile 1 instead.
    clickCheckBox(1);
    clickIn(profile_ids::kApply);
    EXPECT_EQ(keyboardProfile(), 2);
    EXPECT_EQ(stored(0), "2");

    // A file of the user's stands for no on-board profile: nothing is switched.
    chooseFile(good);
    clickIn(profile_ids::kAdd);
    clickCheckBox(2);
    // The switch made above also wrote the device info. Clearing the record here leaves only what
    // the next Apply sends.
    keyboard.clearReceived();
    clickIn(profile_ids::kApply);
    EXPECT_EQ(keyboardProfile(), 2);
    // The file's row has number 2, the same as the active profile, so the check on
    // keyboardProfile() alone would miss a switch made by row number. Looking for the write
    // command (byte 3 of a report) catches it.
    for (const vkbd::Report& report : keyboard.received()) EXPECT_NE(report[3], CmdWriteDeviceInfo);
    EXPECT_EQ(stored(0), "3");
    // ... and Apply says so.
    std::string said = text("PROFILE_FILE_NOT_ON_KEYBOARD");
    // The text must contain a %s, which stands for the name shown in the row. Without it find()
    // gives npos and replace() throws.
    said.replace(said.find("%s"), 2, "mine");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), said);
}

TEST_F(ProfileManagerTest, ApplyAsksBeforeReadingBackOverUnsavedEdits) {
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // Both rounds have to start on profile 0 with a fresh edit there, because the round before
        // ended on profile 1.
        ASSERT_EQ(SetActiveProfile(0).result(), 1);
        reassignA(0);
        open();
        clickCheckBox(1);
        answers = {answer};
        boxes.clear();
        clickIn(profile_ids::kApply);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], text("PROFILE_SELECT_PROMPT"));
        // Either answer lets the switch go ahead. The answer decides only whether the edit is
        // written to profile 0 first or dropped.
        EXPECT_EQ(keyboardProfile(), 1);
        EXPECT_EQ(keyboard.memory().keyActions[0] != CurrentDefaultKeyActions(), answer == IDYES)
            << "Yes writes the edit to the profile it was made in";
        EXPECT_FALSE(Edits().unsavedChanges);
        clickIn(profile_ids::kCancel);
        // The Yes round leaves the edit in profile 0's table. Putting the default table back lets
        // the No round show that nothing was written.
        keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().keyActions[0] = CurrentDefaultKeyActions(); });
    }
}

TEST_F(ProfileManagerTest, OkAppliesWhatChangedAndCancelForgetsIt) {
    open();
    chooseFile(good);
    clickIn(profile_ids::kAdd);
    clickIn(profile_ids::kCancel);
    // Empty here means that the row count was never written, not that it is zero.
    EXPECT_FALSE(stored(0)) << "nothing stored";
    EXPECT_EQ(Edits().profileManagerApplyEnabled.load(), 0);
    open();
    EXPECT_EQ(list().GetItemCount(), 3) << "the added row was forgotten";

    clickCheckBox(2);
    clickIn(profile_ids::kOk);
    EXPECT_FALSE(manager()->isVisible());
    EXPECT_EQ(Edits().profileManagerOpenCount.load(), 0);
    EXPECT_EQ(keyboardProfile(), 2);
    EXPECT_EQ(stored(0), "3");

    // Rows changed before a switch made elsewhere are still stored by OK.
    open();
    chooseFile(good);
    clickIn(profile_ids::kLoad);
    // Menu command 9001 selects profile 0. The switch disables Apply although the loaded row has
    // not been stored yet, so OK cannot go by the Apply button alone.
    dlg->onCommand(9001);
    EXPECT_FALSE(applyEnabled());
    clickIn(profile_ids::kOk);
    // Three on-board rows and the loaded file.
    EXPECT_EQ(stored(0), "4");
    EXPECT_EQ(stored(4), good.string());
    EXPECT_EQ(keyboardProfile(), 0);
}

TEST_F(ProfileManagerTest, ASwitchMadeElsewhereMovesTheCheckMarkAndSettlesApply) {
    open();
    // The manager holds no changes yet, so this switch to profile 1 goes through without a
    // question.
    dlg->onCommand(9002);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(keyboardProfile(), 1);
    EXPECT_EQ(checkedRow(), 1);
    EXPECT_FALSE(applyEnabled());

    // Changes held by the manager make the switch ask first.
    chooseFile(good);
    clickIn(profile_ids::kLoad);
    // No gives up the pending changes but does not stop the switch: the keyboard still goes to
    // profile 2.
    answers = {IDNO};
    click(kProfile3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text("PROFILE_SELECT_PROMPT"));
    EXPECT_EQ(keyboardProfile(), 2);
    EXPECT_EQ(checkedRow(), 2);
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(Edits().profileManagerApplyEnabled.load(), 0);
}

// A switch the keyboard answers but does not keep is told once, in a topmost box, by every way of
// switching, and only once the keyboard lock and the configuration locks are free: a box that
// waits for the user must not keep another program from the keyboard.
TEST_F(ProfileManagerTest, ASwitchTheKeyboardDoesNotKeepIsToldOnceTheLocksAreFree) {
    // From here on a box also notes in locksFreeAtBoxes whether the locks were free when it
    // appeared.
    watchLocksAtBoxes();
    struct Case {
        const char* way;
        std::function<void()> switchTo;
    };
    const Case cases[] = {
        {"profile button", [this] { click(kProfile2); }},
        {"profile menu", [this] { dlg->onCommand(kProfileMenuFirst + 2); }},
        {"profile manager", [this] { open(); clickCheckBox(1); clickIn(profile_ids::kApply); manager()->OnCancel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Puts the window's idea of the active profile back to 0, so the profile asked for differs
        // from it in each case. Choosing the profile already active would not switch at all.
        Device().activeProfile = 0;
        boxes.clear();
        locksFreeAtBoxes.clear();
        // The fault covers a single write and is armed directly before the switch, so nothing else
        // uses it up.
        keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().CorruptWrites(1); });
        c.switchTo();
        // Comparing the whole list also catches a second box, and the list of lock states must
        // then have exactly one entry too.
        EXPECT_EQ(boxes, std::vector<std::string>{text("EXTRA_PROFILE_NOT_KEPT")});
        EXPECT_EQ(locksFreeAtBoxes, std::vector<bool>{true});
        // The block keeps its first byte as the keyboard stored it: set it back for the next way.
        keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().deviceInfo[0] ^= 0xFF; });
    }
}

TEST_F(ProfileManagerTest, TheProfileNameButtonOpensItModallyAndHelpAndARemovedKeyboardAreHeard) {
    std::vector<QUrl> opened;
    SetExternalOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    bool wasOpen = false;
    // The click below does not return while the modal dialog is open, so the timer has to be set
    // first. It fires inside the dialog's own event loop, where the open state can be seen, and
    // its last step closes the dialog and lets the click return.
    QTimer::singleShot(50, [&] {
        wasOpen = manager()->isVisible() && manager()->isModal() && Edits().profileManagerOpenCount == 1;
        QTest::keyClick(manager(), Qt::Key_F1);
        // The keyboard went away: the dialog closes as Cancel closes it.
        dlg->handleMessage(MSG_DEVICE_REMOVED, 0, 0);
    });
    click(kProfileName);
    // The opener refers to a local of this test and must not stay installed after it.
    SetExternalOpener(nullptr);
    EXPECT_TRUE(wasOpen);
    EXPECT_NE(logged().find("profilemanager"), std::string::npos);
    ASSERT_EQ(opened.size(), 1u);
    // toLocalFile() is empty for a URL that is not a file, so this also requires the help page to
    // be a local one.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral(".html")));
    EXPECT_FALSE(manager()->isVisible());
    EXPECT_EQ(Edits().profileManagerOpenCount.load(), 0);
}

}  // namespace
}  // namespace keyvane::test

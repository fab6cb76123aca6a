// The firmware update dialog opened by the real main window, offscreen, against the in-process
// virtual keyboard: the updater chosen through the file-dialog seam, real programs started,
// real backups written.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "controls/color_static.h"
#include "controls/png_button.h"
#include "device/firmware_update.h"
#include "main_window_fixture.h"
#include "support/child_process.h"
#include "model/lang_text.h"
#include "model/profile_store.h"
#include "model/update_messages.h"
#include "platform/paths.h"
#include "platform/updater_folder.h"
#include "ui/backup_files.h"
#include "ui/update_dlg.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

// Clicks through the real update dialog and checks what the user, the keyboard and the file system
// get from it. Open stores the chooser's answer in UpdaterPath and shows it in the status text;
// Update validates that path, sends the boot-mode command and only then starts the program. The
// tests read the outcome from the message texts in boxes, the virtual keyboard's counters,
// UpdaterPath and a mark file written by a script. The choosers, UpdaterPath and the current
// folder are process-wide, so the fixture resets them around each test.
std::string ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class UpdateDialogTest : public MainWindowTest {
protected:
    // The base class goes first because it supplies the main window and home. The current folder
    // is noted before a click on Open can change it.
    void SetUp() override {
        MainWindowTest::SetUp();
        startFolder = fs::current_path();
        UpdaterPath().clear();
        // The lambda reads chosen when Open is clicked, not when it is installed, so a test can
        // set chosen after the dialog is already open. The folder the dialog asked to start in is
        // recorded for checking.
        CKeyvane_DlgUpdate::SetUpdaterChooser([this](const QString& folder) {
            chooserFolders.push_back(folder.toStdString());
            return chosen;
        });
    }
    // The choosers must go before the test object does: the updater chooser holds this, and the
    // backup choosers hold references to locals of a test body that has already returned.
    void TearDown() override {
        CKeyvane_DlgUpdate::SetUpdaterChooser(nullptr);
        SetBackupFileChooser(nullptr);
        UpdaterPath().clear();
        fs::current_path(startFolder);  // Open makes the Package folder the current one
        MainWindowTest::TearDown();
    }

    // A script that notes where it ran and how many arguments it got.
    fs::path updaterScript(const std::string& name = "updater.sh") {
        const fs::path script = home / name;
        // The line is written to a .tmp file and then renamed, so once the mark exists its content
        // is complete. With no arguments the script writes "0 " and its working folder. The
        // temporary stream closes at the end of the statement, before the script can be started.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$(pwd)\" > '" << mark.string() << ".tmp'\nmv '"
                              << mark.string() << ".tmp' '" << mark.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    // Goes through the main window's command handler, as the menu would, and returns the dialog
    // the main window owns. A second call after closing gives the same object again.
    CKeyvane_DlgUpdate* openDialog() {
        dlg->onCommand(CKeyvaneDlg::CMD_FIRMWARE_UPDATE);
        QApplication::processEvents();
        return dlg->updateDialog();
    }
    // The ASSERTs leave only this helper, not the calling test: a missing or hidden control is
    // reported and the test goes on without the click. Events are processed afterwards so that
    // queued effects of the click are in place before the caller checks.
    void clickIn(CKeyvane_DlgUpdate* update, int id) {
        QWidget* w = update->Control(id);
        ASSERT_NE(w, nullptr) << id;
        ASSERT_TRUE(w->isVisible()) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // The cast is unchecked, so kStatus has to stay a ColorStatic.
    std::string statusText(CKeyvane_DlgUpdate* update) const {
        return static_cast<ColorStatic*>(update->Control(update_ids::kStatus))->text().toStdString();
    }
    // Looks the text up in the language in force at the time of the call, so expectations hold
    // whichever language the test runs in.
    std::string englishOrPolish(UpdateMessage m) const { return UpdateMessageText(m, CurrentLanguageIndex()); }

    fs::path startFolder;
    QString chosen;
    std::vector<std::string> chooserFolders;
    // Initialised from home, which works because the base class is constructed before this member.
    // The file exists only once the script has run.
    fs::path mark = home / "updater-ran";
};

TEST_F(UpdateDialogTest, UpdateSendsTheKeyboardToBootModeStartsTheUpdaterAndCloses) {
    CKeyvane_DlgUpdate* update = openDialog();
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isVisible());
    EXPECT_TRUE(update->isModal());
    EXPECT_EQ(update->templateId(), 149);
    EXPECT_EQ(update->size(), update->backgroundPicture().size()) << "drawn from its skin";
    EXPECT_FALSE(update->Control(update_ids::kCombo)->isVisible());
    EXPECT_EQ(update->windowTitle().toStdString(), LangText("UPDATE_CAPTION", CurrentLanguageIndex()));

    chosen = QString::fromStdString(updaterScript().string());
    clickIn(update, update_ids::kOpen);
    ASSERT_EQ(chooserFolders.size(), 1u);
    EXPECT_EQ(fs::path(chooserFolders[0]), UserPackageFolder()) << "starts in the user's own Package folder";
    EXPECT_EQ(statusText(update), chosen.toStdString());

    // Drops what the keyboard received while the windows opened, so the count below covers the
    // click on Update alone.
    keyboard.clearReceived();
    clickIn(update, update_ids::kUpdate);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(keyboard.receivedCount(), 1u) << "one boot-mode command";
    EXPECT_FALSE(keyboard.plugged()) << "the keyboard went to its boot loader";
    // The updater is a separate process, so its mark may appear some time after the click returns.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(mark); }));
    std::string ran;
    std::getline(std::ifstream(mark), ran);
    EXPECT_EQ(ran, "0 " + UserPackageFolder().string()) << "no arguments, run in the Package folder";
    EXPECT_FALSE(update->isVisible());
    EXPECT_TRUE(UpdaterPath().empty());

    // Opened again, the dialog is the same one, and Update without a new choice is refused.
    ASSERT_EQ(openDialog(), update);
    // The keyboard is already gone here, yet the message is about the updater: the choice is
    // checked before boot mode is tried.
    clickIn(update, update_ids::kUpdate);
    EXPECT_EQ(boxes, std::vector<std::string>{englishOrPolish(UpdateMessage::ChooseUpdater)});
}

// One dialog serves all four cases in turn. Open shows whatever path was picked, even an unusable
// one; the refusal comes at Update, before a command is sent. A cancelled choice is an empty path
// and leaves the status text empty.
TEST_F(UpdateDialogTest, AnythingButAProgramIsRefusedWithoutTouchingTheKeyboard) {
    const fs::path text = home / "notes.txt";
    std::ofstream(text) << "firmware notes\n";
    // Replaces the permissions with read and write for the owner, so the file exists but has no
    // execute bit.
    fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(home / "folder");
    const struct {
        const char* what;
        fs::path path;
    } cases[] = {
        {"cancelled", {}},
        {"missing file", home / "gone.sh"},
        {"file without execute permission", text},
        {"folder", home / "folder"},
    };
    CKeyvane_DlgUpdate* update = openDialog();
    for (const auto& c : cases) {
        // Emptied for each case, since the comparison below expects exactly one message.
        boxes.clear();
        chosen = QString::fromStdString(c.path.string());
        clickIn(update, update_ids::kOpen);
        EXPECT_EQ(statusText(update), c.path.string()) << c.what;
        keyboard.clearReceived();
        clickIn(update, update_ids::kUpdate);
        EXPECT_EQ(boxes, std::vector<std::string>{englishOrPolish(UpdateMessage::ChooseUpdater)}) << c.what;
        EXPECT_EQ(keyboard.receivedCount(), 0u) << c.what;
        EXPECT_TRUE(keyboard.plugged()) << c.what;
        EXPECT_TRUE(update->isVisible()) << c.what;
    }
}

// The updater is valid here, so Update gets as far as the boot-mode command. When that fails the
// program must not start, as it would find no keyboard in its boot loader.
TEST_F(UpdateDialogTest, KeyboardGoneBeforeUpdateStartsNothing) {
    CKeyvane_DlgUpdate* update = openDialog();
    chosen = QString::fromStdString(updaterScript().string());
    clickIn(update, update_ids::kOpen);
    keyboard.unplug();
    QApplication::processEvents();
    clickIn(update, update_ids::kUpdate);
    EXPECT_EQ(boxes, std::vector<std::string>{englishOrPolish(UpdateMessage::NoBootMode)});
    // A file that should not appear cannot be waited for, so a wrongly started script gets 200 ms
    // to leave its mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(mark)) << "the updater was not started";
    EXPECT_TRUE(update->isVisible());
    EXPECT_EQ(UpdaterPath(), fs::path(chosen.toStdString())) << "kept for another try once the keyboard is back";
}

TEST_F(UpdateDialogTest, AProgramThatCannotBeExecutedIsReported) {
    // Executable by its permissions, but no program the system can run.
    const fs::path bogus = home / "bogus.bin";
    // The content begins with neither #! nor an executable header, so the execute permission
    // passes the dialog's check and the failure comes only when the system tries to run it.
    std::ofstream(bogus) << "\x01\x02 not a program\n";
    fs::permissions(bogus, fs::perms::owner_all);
    CKeyvane_DlgUpdate* update = openDialog();
    chosen = QString::fromStdString(bogus.string());
    clickIn(update, update_ids::kOpen);
    clickIn(update, update_ids::kUpdate);
    EXPECT_EQ(boxes, std::vector<std::string>{englishOrPolish(UpdateMessage::CannotStart)});
    EXPECT_TRUE(update->isVisible());
    // Unlike the missing keyboard, a program that cannot start is forgotten, and the user has to
    // choose again.
    EXPECT_TRUE(UpdaterPath().empty());
}

// The updater is chosen first so that there is something to forget; without that step an empty
// UpdaterPath would prove nothing.
TEST_F(UpdateDialogTest, CancelUpdateForgetsTheUpdaterAndCloses) {
    CKeyvane_DlgUpdate* update = openDialog();
    chosen = QString::fromStdString(updaterScript().string());
    clickIn(update, update_ids::kOpen);
    clickIn(update, update_ids::kCancelUpdate);
    EXPECT_FALSE(update->isVisible());
    EXPECT_TRUE(UpdaterPath().empty());
    EXPECT_TRUE(keyboard.plugged());
}

// The main window's own backup is made first as the reference, then the dialog's backup is
// compared with it byte for byte. The same dialog then meets a failing path and a cancelled
// choice.
TEST_F(UpdateDialogTest, BackupWritesTheMainWindowsBackupAndSaysHowItWent) {
    const fs::path mainBackup = home / "main.fwc";
    SetBackupFileChooser([&](BackupDialog) { return QString::fromStdString(mainBackup.string()); });
    dlg->onCommand(CKeyvaneDlg::CMD_BACKUP);
    // Needed for the comparison further down: ReadFileBytes gives an empty string for a file it
    // cannot open, so two missing files would compare equal.
    ASSERT_TRUE(fs::exists(mainBackup));
    boxes.clear();  // the main window's own "backed up" message

    CKeyvane_DlgUpdate* update = openDialog();
    const fs::path good = home / "before-update.fwc";
    SetBackupFileChooser([&](BackupDialog kind) {
        EXPECT_EQ(kind, BackupDialog::Save);
        return QString::fromStdString(good.string());
    });
    clickIn(update, update_ids::kBackup);
    EXPECT_EQ(boxes, std::vector<std::string>{englishOrPolish(UpdateMessage::BackupDone)});
    EXPECT_EQ(ReadFileBytes(good), ReadFileBytes(mainBackup)) << "the same file as the main window's Backup";

    // A folder that cannot take the file: the failure message, and nothing left behind.
    boxes.clear();
    // A regular file used as a parent folder makes the write fail for any user, root included,
    // which removing write permission would not.
    const fs::path blocked = home / "blocked";
    std::ofstream(blocked) << "a file where a folder should be";
    SetBackupFileChooser([&](BackupDialog) { return QString::fromStdString((blocked / "x.fwc").string()); });
    clickIn(update, update_ids::kBackup);
    EXPECT_EQ(boxes, std::vector<std::string>{englishOrPolish(UpdateMessage::BackupFailed)});
    EXPECT_TRUE(update->isVisible());
    // Counts the regular files directly in home, not in its subfolders. A partial or temporary
    // file left there by the failed backup would make it four.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(home.path())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u) << "main.fwc, before-update.fwc and blocked only";

    // Cancelled: no message.
    boxes.clear();
    // A null QString is the chooser's way of saying cancelled.
    SetBackupFileChooser([](BackupDialog) { return QString(); });
    clickIn(update, update_ids::kBackup);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UpdateDialogTest, TextsFollowTheLanguageInForce) {
    // Stored before the dialog opens, so its captions are first made in language index 1.
    StoreLanguageId(1045);
    CKeyvane_DlgUpdate* update = openDialog();
    const std::pair<int, const char*> captions[] = {{update_ids::kOpen, "UPDATE_OPEN"},
                                                    {update_ids::kBackup, "UPDATE_BACKUP"},
                                                    {update_ids::kUpdate, "UPDATE_START"},
                                                    {update_ids::kCancelUpdate, "UPDATE_CANCEL"}};
    for (const auto& [id, key] : captions) EXPECT_EQ(update->button(id)->text().toStdString(), LangText(key, 1)) << key;
    clickIn(update, update_ids::kUpdate);
    EXPECT_EQ(boxes, std::vector<std::string>{LangText("UPDATE_MSG_CHOOSE_UPDATER", 1)});
    // Switches to language index 0 while the dialog is open. The same buttons must take the new
    // texts without the dialog being opened again.
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    for (const auto& [id, key] : captions) EXPECT_EQ(update->button(id)->text().toStdString(), LangText(key, 0)) << key;
}

}  // namespace
}  // namespace keyvane::test

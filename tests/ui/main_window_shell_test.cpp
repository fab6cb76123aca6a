// The main window's frame around the keyboard: Flip, the indicators, the links and help, the
// keys it keeps to itself, the tray icon and its language choice, and where the window shows.
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QEnterEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "app/external_open.h"
#include "app/main_key_filter.h"
#include "app/tray_icon.h"
#include "app/window_place.h"
#include "controls/png_button.h"
#include "device/device_state.h"
#include "main_window_fixture.h"
#include "device/profile_select.h"
#include "model/key_captions.h"
#include "model/lang_text.h"
#include "model/working_config.h"
#include "ui/key_buttons.h"
#include "model/profile_settings.h"
#include "model/skin_layout.h"
#include "model/text_format.h"
#include "platform/autostart.h"
#include "platform/paths.h"
#include "ui/about_dlg.h"
#include "ui/backup_files.h"
#include "ui/main_indicators.h"
#include "ui/control_ids/main.h"
#include "ui/key_panel.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// Renders the widget off screen and returns an image, because QImage compares by pixels while
// QPixmap has no such comparison. Tests use it to tell whether a control's picture changed.
QImage Look(QWidget* w) { return w->grab().toImage(); }

// Hands the enter or leave event straight to the widget without moving the real pointer.
// sendEvent() returns after the event is handled, so callers can check the effect on the next
// line.
void Hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

// Adds a recorder for opened pages and a fake system tree to the base window fixture. The recorder
// captures this fixture, so it must not stay installed longer than the fixture lives.
class MainWindowShellTest : public MainWindowTest {
protected:
    // The recorder returns true, which the window takes as "opened"; a test that wants the failure
    // message installs an opener returning false.
    void SetUp() override {
        MainWindowTest::SetUp();
        SetExternalOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Undoes SetUp() in reverse: the recorder goes first, so nothing opened during the base
    // teardown can reach it.
    void TearDown() override {
        SetExternalOpener(nullptr);
        MainWindowTest::TearDown();
    }
    // Yields null when the id has no control or the control is of another class. Callers that
    // dereference the result directly rely on the button having been placed.
    CPngButton* button(int id) const { return qobject_cast<CPngButton*>(dlg->Control(id)); }
    // A system tree with the keyboard's hidraw node, which nobody may open.
    std::filesystem::path SystemWithUnopenableKeyboard() const {
        // The tree lies inside the test's home folder; a test makes the program look there by
        // setting KEYVANE_SYSTEM_ROOT to the returned path.
        const std::filesystem::path root = home.path() / "system";
        std::filesystem::create_directories(root / "sys/class/hidraw/hidraw0/device");
        // HID_ID holds bus, vendor and product in hex, so the node is described as USB device
        // 0C45:766C even though it cannot be opened.
        WriteBytes(root / "sys/class/hidraw/hidraw0/device/uevent", "HID_ID=0003:00000C45:0000766C\n");
        // Opening a folder for writing fails for root as well, whereas a file stripped of its
        // permissions would still open for root.
        std::filesystem::create_directories(root / "dev/hidraw0");  // a folder: open() refuses it
        return root;
    }
    // Addresses in the order they were opened. It grows through the whole test, so tests clear it
    // before counting the effect of one click.
    std::vector<QUrl> opened;
};

TEST_F(MainWindowShellTest, FlipSwapsTheTopRowAndIsKept) {
    auto rowEnabled = [this](int first, int last) {
        bool all = true;
        for (int id = first; id <= last; ++id) all = all && enabled(id);
        return all;
    };
    // Not the opposite of rowEnabled: with a row half enabled, both return false. The check for
    // the control itself makes a missing button fail the test instead of passing as disabled.
    auto rowDisabled = [this](int first, int last) {
        bool none = true;
        for (int id = first; id <= last; ++id) none = none && dlg->Control(id) && !enabled(id);
        return none;
    };
    ASSERT_EQ(ReadFlip(), 0);
    EXPECT_TRUE(rowEnabled(kFirstF, kLastF));
    EXPECT_TRUE(rowDisabled(kFirstD, kLastD));
    // The picture for the F row is kept, to be compared after one flip (must differ) and after two
    // (must be identical).
    const QImage fState = Look(dlg->Control(kFlipState));

    click(kFlip1);
    EXPECT_EQ(ReadFlip(), 1) << "the choice is stored";
    EXPECT_TRUE(rowDisabled(kFirstF, kLastF));
    EXPECT_TRUE(rowEnabled(kFirstD, kLastD));
    EXPECT_NE(Look(dlg->Control(kFlipState)), fState) << "the state picture shows D";
    EXPECT_FALSE(enabled(kFlipState));

    // The second switch works on the same stored value, taking it from 1 back to 0, so either row
    // can be brought back.
    click(kFlip2);
    EXPECT_EQ(ReadFlip(), 0);
    EXPECT_TRUE(rowEnabled(kFirstF, kLastF));
    EXPECT_TRUE(rowDisabled(kFirstD, kLastD));
    EXPECT_EQ(Look(dlg->Control(kFlipState)), fState);
}

TEST_F(MainWindowShellTest, ArrowsShowWhileThePointerIsOverAFlipSwitch) {
    MainIndicators* strip = dlg->indicators();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(dlg->Control(kLeftFlipArrow)->isVisible());
    EXPECT_FALSE(dlg->Control(kRightFlipArrow)->isVisible());

    Hover(dlg->Control(kFlip1), true);
    EXPECT_TRUE(dlg->Control(kLeftFlipArrow)->isVisible());
    EXPECT_FALSE(dlg->Control(kRightFlipArrow)->isVisible());
    // The key names direction, side and animation frame, here down, left and frame 1, so it can be
    // checked without comparing pictures.
    EXPECT_EQ(strip->arrowKey(), "DOWN_ARROW_LEFT1");
    const QImage first = Look(dlg->Control(kLeftFlipArrow));
    // Waits one frame and a margin. Both frames are accepted because on a slow machine the timer
    // may have fired more than once by now.
    QTest::qWait(MainIndicators::kArrowFrameMs + 100);
    EXPECT_TRUE(strip->arrowKey() == "DOWN_ARROW_LEFT2" || strip->arrowKey() == "DOWN_ARROW_LEFT1");
    // Flips without a click, so the pointer still counts as over the switch and the visible arrow
    // has to turn on the spot. The frame number is not known at this point, hence the prefix
    // check.
    strip->flip();
    EXPECT_TRUE(strip->arrowKey().startsWith("UP_ARROW_LEFT")) << "Flip 1 points the other way";
    EXPECT_NE(Look(dlg->Control(kLeftFlipArrow)), first);
    Hover(dlg->Control(kFlip1), false);
    EXPECT_FALSE(dlg->Control(kLeftFlipArrow)->isVisible());
    EXPECT_TRUE(strip->arrowKey().isEmpty());

    // The flip made above is still in force, so this looks at the right arrow in the flipped
    // state. Hovering anew starts at frame 1.
    Hover(dlg->Control(kFlip2), true);
    EXPECT_TRUE(dlg->Control(kRightFlipArrow)->isVisible());
    EXPECT_EQ(strip->arrowKey(), "UP_ARROW_RIGHT1");
    Hover(dlg->Control(kFlip2), false);
}

TEST_F(MainWindowShellTest, IndicatorsArePlacedDisabledAndTheBankLightsAB) {
    for (int id : {kCapsLock, kNumLock, kScrollLock, kBank}) {
        ASSERT_NE(dlg->Control(id), nullptr) << id;
        EXPECT_TRUE(dlg->Control(id)->isVisible()) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    // Bank 0 is A and 1 is B. The picture of A is taken before the change, and returning to 0 must
    // reproduce it exactly.
    const QImage bankA = Look(dlg->Control(kBank));
    dlg->showGBank(1);
    EXPECT_NE(Look(dlg->Control(kBank)), bankA) << "bank B lights the indicator";
    dlg->showGBank(0);
    EXPECT_EQ(Look(dlg->Control(kBank)), bankA);
}

TEST_F(MainWindowShellTest, CheckedButtonsLookDifferent) {
    // The active profile, an assigned G key: a checked button has a picture of its own.
    for (int id : {kProfile2, GButtonControlIds[0]}) {
        CPngButton* b = button(id);
        ASSERT_NE(b, nullptr);
        // The button may already be checked, as the active profile's is, so it is unchecked first
        // to get a true "off" picture.
        b->SetChecked(false);
        const QImage off = Look(b);
        b->SetChecked(true);
        EXPECT_NE(Look(b), off) << id;
        b->SetChecked(false);
    }
}

TEST_F(MainWindowShellTest, LinksAndHelpOpenWithTheDesktopsHandler) {
    // The expected addresses come from the layout file itself, so the test follows the skin
    // whether or not it names web pages.
    const CIniFile layout(ProgramFolder() / kMainLayout);
    const std::pair<int, SkinLink> links[] = {
        {kHomeLink, SkinLink::Home}, {kCommunityLink, SkinLink::Community}, {kNewsLink, SkinLink::News}};
    for (const auto& [id, which] : links) {
        const QString address = QString::fromStdString(ReadSkinLink(layout, which));
        // The shipped skin names no web pages: those links are not shown.
        EXPECT_EQ(dlg->Control(id)->isVisibleTo(dlg.get()), !address.isEmpty()) << id;
        if (address.isEmpty()) continue;
        EXPECT_EQ(dlg->Control(id)->toolTip(), address) << id;
        opened.clear();
        click(id);
        ASSERT_EQ(opened.size(), 1u) << id;
        EXPECT_EQ(opened[0], QUrl(address)) << id;
    }
    opened.clear();
    click(kHelp);
    // F1 is sent to a profile button rather than to the Help button, which shows that the key
    // works with another control as its target.
    QTest::keyClick(dlg->Control(kProfile1), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2u) << "the Help button and F1";
    for (const QUrl& url : opened) {
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_TRUE(url.toLocalFile().endsWith("Help/index.html")) << url.toString().toStdString();
    }
    EXPECT_TRUE(boxes.empty()) << "an opened page needs no message";

    // Nothing on the desktop can show a page: the user is told where it is, in the language in force.
    SetExternalOpener([](const QUrl&) { return false; });
    for (int language : {0, 1}) {
        // The id is stored without a language message, so the help command has to look up the
        // language at the time of the click.
        StoreLanguageId(LanguageIds[language]);
        boxes.clear();
        click(kHelp);
        // The number in the Polish page's name is the language id in hex: 0x0415 is 1045. The
        // English page carries no number.
        const std::string page = (ProgramFolder() / "Help" / (language ? "index_0415.html" : "index.html")).string();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], FormatTextWithString(LangText("HELP_NOT_OPENED", language), page));
    }
}

// A plain QDialog closes on Escape and presses its default button on Return. The keys go to the
// window, an ordinary button and a keyboard key, since the focused control sees a key before its
// parents do.
TEST_F(MainWindowShellTest, ReturnAndEscapeNeverHideTheWindow) {
    for (QWidget* target : {static_cast<QWidget*>(dlg.get()), dlg->Control(kApply), dlg->Control(KeyButtonControlId(0x1E))}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            EXPECT_TRUE(dlg->isVisible()) << "key " << key;
        }
    }
    // Close and Cancel still hide it.
    click(2);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowShellTest, ArrowsDoNotChangeTheFocusedEffectList) {
    // The effect list is found by its id when a key comes, whoever created it.
    QComboBox* list = qobject_cast<QComboBox*>(dlg->Control(kEffectList));
    // The window may have no combo box under this id; then one is made and registered, so that the
    // lookup by id finds it just the same.
    if (!list) {
        list = new QComboBox(dlg.get());
        list->addItems({"one", "two", "three"});
        list->show();
        dlg->RegisterControl(kEffectList, list);
    }
    list->setCurrentIndex(1);
    list->setFocus();
    // Lets pending focus and show events be delivered before the keys are sent.
    QApplication::processEvents();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) QTest::keyClick(list, key);
    EXPECT_EQ(list->currentIndex(), 1);
    // Another control with the focus gets its arrows.
    QComboBox other(dlg.get());
    // Adding items to an empty combo box selects index 0, so a Down key that gets through moves it
    // to 1.
    other.addItems({"one", "two"});
    other.show();
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_Down);
    EXPECT_EQ(other.currentIndex(), 1);
}

// Start-up creates the tray icon and leaves the window hidden. From there the activation reasons
// are fed to the icon directly, so no real system tray is needed.
TEST_F(MainWindowShellTest, OpenFromTheTrayBringsTheWindowBackFromAnyState) {
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    CTrayIcon* tray = dlg->trayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(dlg->isVisible()) << "start-up ends hidden";

    tray->activate(QSystemTrayIcon::Context);
    EXPECT_FALSE(dlg->isVisible()) << "the menu's click does not open";
    tray->activate(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dlg->isVisible()) << "a click opens, as a D-Bus tray reports it";
    dlg->hide();
    tray->activate(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(dlg->isVisible());

    // Minimised and then hidden, the window still carries its minimised state; a bare show() would
    // bring it back minimised, so opening has to clear that state.
    dlg->showMinimized();
    dlg->hide();
    tray->activate(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
    // Window systems commonly leave Qt::Tool windows out of the taskbar, so the flag must be gone
    // once the window is opened.
    EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::Tool)) << "an opened window has a taskbar button";
}

TEST_F(MainWindowShellTest, TheTrayMenuSwitchesTheLanguageOfEveryScreen) {
    StoreLanguageId(1033);
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    // Opened before the switch, because the title is checked on a dialog that already exists.
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    CTrayIcon* tray = dlg->trayIcon();
    tray->prepareMenu();
    QMenu* languages = nullptr;
    for (QAction* a : tray->menu()->actions())
        if (a->menu()) languages = a->menu();
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->actions().size(), 2);
    EXPECT_EQ(languages->actions()[0]->text(), "English");
    EXPECT_EQ(languages->actions()[1]->text(), "Polski");
    EXPECT_TRUE(languages->actions()[0]->isChecked());
    EXPECT_EQ(tray->menu()->actions()[0]->text().toStdString(), LangText("MENU_11", 0));

    // Key A reassigned: its tooltip names what it does, in the language in force.
    {
        std::lock_guard lock(workingLock);
        // Changes the shared image directly, under its lock, as no click or message is involved;
        // the captions therefore have to be refreshed by hand below.
        Working().image->entries[0x1E] = KeyEntry{KindMultimedia, 0, 1, 0, 0};
    }
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();
    // The profile items shown in the tray menu, as the menu holds them now.
    auto trayProfileItems = [tray] {
        std::vector<std::string> texts;
        for (QAction* a : tray->menu()->actions())
            if (a->data().toInt() >= kProfileMenuDefault && a->data().toInt() <= kProfileMenuLast)
                texts.push_back(a->text().toStdString());
        return texts;
    };
    ASSERT_EQ(trayProfileItems().size(), 4u);

    // One trigger has to store the id and retext the open window, the about dialog, the key
    // tooltips and the tray items; the checks below take these in turn.
    languages->actions()[1]->trigger();
    EXPECT_EQ(CurrentLanguageId(), 1045u) << "kept for the next start";
    EXPECT_EQ(button(kProfile1)->text().toStdString(), LangText("PROFILE_1", 1));
    EXPECT_EQ(dlg->aboutDialog()->windowTitle().toStdString(), LangText("LANG_ABOUT_TITLE", 1));
    EXPECT_EQ(button(kProfileName)->text().toStdString(), LangText("PROFILE_1", 1)) << "the profile-name button";
    // The tooltip is a translated prefix followed directly by the profile name, so both halves
    // must come from the same language.
    EXPECT_EQ(button(kProfileName)->toolTip().toStdString(), LangText("PROFILE_TIP", 1) + LangText("PROFILE_1", 1));
    EXPECT_EQ(button(KeyButtonControlId(0x1E))->toolTip().toStdString(),
              KeyCaption(0x1E, KeyEntry{KindMultimedia, 0, 1, 0, 0}, {}, 1)) << "key A's tooltip";
    EXPECT_EQ(trayProfileItems(), (std::vector<std::string>{LangText("DEFAULT_PROFILE_NAME", 1), LangText("PROFILE_1", 1),
                                                            LangText("PROFILE_2", 1), LangText("PROFILE_3", 1)}));
    tray->prepareMenu();
    EXPECT_TRUE(languages->actions()[1]->isChecked());
    EXPECT_EQ(tray->menu()->actions()[0]->text().toStdString(), LangText("MENU_11", 1));

    // Going back proves that the texts are looked up again and that the first switch was not
    // one-way.
    languages->actions()[0]->trigger();
    EXPECT_EQ(CurrentLanguageId(), 1033u);
    EXPECT_EQ(button(kProfile1)->text().toStdString(), LangText("PROFILE_1", 0));
}

// Qt's own texts follow the language: message-box buttons and the file dialogs' words; the
// backup dialogs' filters name each pattern once.
TEST_F(MainWindowShellTest, QtsOwnTextsAndTheFileFiltersFollowTheLanguage) {
    // The box is never shown; building it is enough to give its standard button a text in the
    // current language.
    auto yes = [] {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    // Taken while index 0 is in force, so the last comparison does not depend on how this platform
    // words the button.
    const QString englishYes = yes();
    EXPECT_EQ(lookIn(), "Look in:");
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 1);
    EXPECT_EQ(yes(), "&Tak");
    EXPECT_NE(lookIn(), "Look in:");
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    EXPECT_EQ(yes(), englishYes);
    EXPECT_EQ(lookIn(), "Look in:");

    for (int language : {0, 1}) {
        const QString filter = BackupFileFilter(language);
        // For each language the filter reads "label (*.fwc);;label (*)", which the dialog below
        // splits into two name filters.
        EXPECT_EQ(filter.toStdString(), LangText("FILE_FILTER_BACKUP", language) + " (*.fwc);;" +
                                            LangText("FILE_FILTER_ALL", language) + " (*)");
        QFileDialog dialog(nullptr, QString(), QString(), filter);
        ASSERT_EQ(dialog.nameFilters().size(), 2);
        EXPECT_EQ(dialog.nameFilters()[0].count(QStringLiteral("*.fwc")), 1) << dialog.nameFilters()[0].toStdString();
    }
}

TEST_F(MainWindowShellTest, TheTrayMenuShowsTheProfilesTheWindowOffers) {
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    CTrayIcon* tray = dlg->trayIcon();
    QMenu profiles;
    profiles.addAction("Default");
    profiles.addAction("Shooter");
    // The tray asks this callback for the profiles when the menu is prepared. The lambda refers to
    // the local menu, and is replaced before the test ends.
    tray->profileMenu = [&] { return &profiles; };
    tray->prepareMenu();
    const auto actions = tray->menu()->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[1]->text(), "Default") << "right under Open";
    EXPECT_EQ(actions[2]->text(), "Shooter");
    // Preparing twice with the same two profiles must leave the count unchanged, so the earlier
    // items have to be taken out before new ones go in.
    tray->prepareMenu();
    EXPECT_EQ(tray->menu()->actions().size(), actions.size()) << "taken afresh, not added twice";
    // A null menu means no profiles to offer: the two items disappear and the rest of the menu
    // stays.
    tray->profileMenu = [] { return nullptr; };
    tray->prepareMenu();
    EXPECT_EQ(tray->menu()->actions().size(), actions.size() - 2);
}

TEST_F(MainWindowShellTest, OpenNamesTheFixForAKeyboardThatCannotBeOpened) {
    // With no keyboard connected, Open shows a message instead of the window. The first call gives
    // the plain prompt; the second, run against the fake tree, gives the one with the fix.
    Device().connectedCount = 0;
    dlg->hide();
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), LangText("MAIN_NO_DEVICE_PROMPT", CurrentLanguageIndex()));

    const std::filesystem::path root = SystemWithUnopenableKeyboard();
    ScopedEnv systemRoot{"KEYVANE_SYSTEM_ROOT", root.string()};
    ScopedEnv backends{"USBGATE_BACKENDS", std::nullopt};
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    // Looks for the command name alone, which leaves the rest of the wording free to change.
    EXPECT_NE(boxes.back().find("udevadm"), std::string::npos) << boxes.back();
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowShellTest, TheTrayTooltipNamesTheFixWhileTheKeyboardCannotBeOpened) {
    auto tip = [this] { return dlg->trayIcon()->toolTip().toStdString(); };
    const std::filesystem::path root = SystemWithUnopenableKeyboard();
    // Set before the start-up message, because the tooltip is expected to be right as soon as that
    // message is handled.
    ScopedEnv systemRoot{"KEYVANE_SYSTEM_ROOT", root.string()};
    ScopedEnv backends{"USBGATE_BACKENDS", std::nullopt};
    StoreLanguageId(1033);
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    EXPECT_EQ(tip(), LangText("IDS_TrayTip_NoAccess", 0));

    StoreLanguageId(1045);
    // The icon's state has not changed here, so the language message itself has to renew the
    // tooltip.
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 1);
    EXPECT_EQ(tip(), LangText("IDS_TrayTip_NoAccess", 1));
    dlg->SetTrayIcon(ICON_CONNECTED);
    EXPECT_EQ(tip(), LangText("KEYBOARD_TRAY_DESC", 1)) << "a connected keyboard is reachable";
    // Losing the keyboard again must bring the warning back, as the node in the fake tree still
    // cannot be opened.
    dlg->SetTrayIcon(ICON_NO_KEYBOARD);
    EXPECT_EQ(tip(), LangText("IDS_TrayTip_NoAccess", 1));

    // Plugged in again with the access fixed: a node that opens appears in the device folder.
    std::filesystem::remove(root / "dev/hidraw0");
    std::filesystem::create_symlink("/dev/null", root / "dev/hidraw0");  // a character device that opens
    // qWaitFor() runs the event loop, so notices of the changed folder can arrive, and it returns
    // as soon as the text matches or after 5 seconds. The icon still says no keyboard; what
    // changes the tooltip is the node that now opens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == LangText("KEYBOARD_TRAY_DESC", 1); }, 5000))
        << "looked at again when the device nodes change: " << tip();
}

TEST_F(MainWindowShellTest, TheTrayMenuWritesAndRemovesTheLogInEntry) {
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    CTrayIcon* tray = dlg->trayIcon();
    tray->prepareMenu();
    QAction* item = nullptr;
    // The item is found by its text in the current language, as it has no other mark to go by
    // here.
    for (QAction* a : tray->menu()->actions())
        if (a->text().toStdString() == LangText("MENU_AUTOSTART", CurrentLanguageIndex())) item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(AutostartEnabled());
    EXPECT_NE(ReadBytes(AutostartEntryPath()).find("/Start"), std::string::npos);
    // The check mark is renewed when the menu is prepared. The same action pointer is used
    // afterwards, so preparing must update the item and not replace it.
    tray->prepareMenu();
    EXPECT_TRUE(item->isChecked()) << "checked while the entry is there";

    // Triggering again reverses the choice by deleting the entry file, not by leaving a disabled
    // one behind.
    item->trigger();
    EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath()));
    tray->prepareMenu();
    EXPECT_FALSE(item->isChecked());
}

TEST_F(MainWindowShellTest, TheWindowComesBackWhereTheUserLeftIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint left = screen.topLeft() + QPoint(40, 30);
    dlg->move(left);
    // Hiding through hideWindow() is what stores the position; the move made afterwards must not
    // overwrite it.
    dlg->hideWindow();
    EXPECT_EQ(StoredWindowPosition(), left);
    dlg->move(screen.topLeft() + QPoint(5, 5));  // while hidden: not where the user left it
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    EXPECT_EQ(dlg->pos(), left);

    // After a restart, from the settings.
    dlg->hideWindow();
    // A second window object plays the restart: it shares no members with the first, so its
    // position can come only from the stored settings.
    CKeyvaneDlg again;
    again.OnInitHidden();
    again.show();
    EXPECT_EQ(again.pos(), left);
    again.hide();

    // A place off every screen (a screen that is gone) is pulled back onto one.
    ASSERT_TRUE(StoreWindowPosition(QPoint(-5000, -4000)));
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    // Checks the top-left corner against the screen without naming an exact point, which would
    // depend on the window's size.
    EXPECT_TRUE(screen.contains(dlg->pos())) << dlg->pos().x() << "," << dlg->pos().y();
}

TEST(KeepOnScreenTest, KeepsTheWholeWindowOnTheScreenItLandsOn) {
    // Two screens side by side: the second begins at x 1920, ends at 3200 and is 56 pixels less
    // tall than the first.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // Expected is a top-left corner alone, since the window's size is never altered.
    struct Case {
        QRect window;
        QPoint expected;
    } cases[] = {
        {QRect(100, 100, 800, 600), QPoint(100, 100)},     // on the first screen
        {QRect(2000, 50, 800, 600), QPoint(2000, 50)},     // on the second
        {QRect(1880, 10, 800, 600), QPoint(1920, 10)},     // across both: onto the one it is most on
        {QRect(1500, 700, 800, 600), QPoint(1120, 480)},   // saved on a larger screen: whole on this one
        {QRect(-700, 100, 800, 600), QPoint(0, 100)},      // grip left of every screen
        {QRect(3180, 900, 800, 600), QPoint(2400, 424)},   // grip off the second's edge: into it
        {QRect(-9000, -9000, 800, 600), QPoint(0, 0)},     // far away: the first screen
        {QRect(100, 1070, 800, 600), QPoint(100, 480)},    // grip below the first: pulled up
        {QRect(300, 200, 2400, 600), QPoint(300, 200)},    // wider than any screen: its grip on one
        {QRect(1900, 200, 2400, 600), QPoint(1920, 200)},  // ... on the one it is most on
    };
    // For the window at 1880,10 just 40 of its 800 columns lie on the first screen, so it goes to
    // the second at x 1920. At 1500,700 the first screen holds the larger part, so the corner
    // becomes 1920-800=1120 and 1080-600=480. A window 2400 wide fits nowhere: starting at 300 it
    // stays, while starting at 1900 it has 20 columns on the first screen and moves to 1920.
    for (const Case& c : cases) {
        EXPECT_EQ(KeepOnScreen(c.window, screens), c.expected)
            << c.window.x() << "," << c.window.y() << " " << c.window.width() << "x" << c.window.height();
    }
}

}  // namespace
}  // namespace keyvane::test

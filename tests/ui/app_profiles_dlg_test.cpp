// The application profiles dialog as a user meets it: rules typed and clicked in land in the
// settings store in the order shown, a rule with a broken pattern is refused with a message that
// names it, the "no rule matches" profile and the switch are stored, a change keyvane-ctl makes
// meanwhile shows up and is said, and "Pick a window" offers the windows seen where no window can
// be clicked. The X11 pick itself runs against a real X server in tests/x11.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "controls/png_button.h"
#include "controls/report_ctrl.h"
#include "main_window_fixture.h"
#include "model/edit_state.h"
#include "model/lang_text.h"
#include "model/text_format.h"
#include "platform/paths.h"
#include "support/child_process.h"
#include "ui/app_profiles_dlg.h"
#include "ui/control_ids/app_profiles.h"

namespace keyvane::test {
namespace {

using Dlg = CAppProfilesDlg;

// Opens the dialog on the main window with a made-up desktop: a fixed answer to what watches the
// focus, and a list of seen windows the test can change. The helpers work the real widgets with
// mouse and keys, then compare two views of the result: storedApps reads the settings store,
// shownApps the list on screen.
class AppProfilesDlgTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        open();
    }
    // The order matters. The dialog was built on the main window, so it goes before the base class
    // takes that window down. The edit state is reset after the dialog is gone, so that a count it
    // gives back while closing cannot upset the fresh state.
    void TearDown() override {
        apps.reset();
        ResetEditState();
        MainWindowTest::TearDown();
    }
    // By default nothing watches, because there is no X display. The watch is copied into its
    // callback, while the seen windows are read from the fixture at each call, so a test can fill
    // them after opening. On a second call the new dialog is built before the assignment destroys
    // the old one.
    void open(FocusWatch watch = {{}, {FocusWatchFailure::NoXDisplay, {}}, {}}) {
        apps = std::make_unique<Dlg>(dlg.get(), Dlg::Desktop{[watch] { return watch; }, [this] { return seen; }, false});
        apps->show();
        QApplication::processEvents();
    }
    void press(int id) {
        auto* b = apps->button(id);
        // A failed ASSERT leaves this helper, not the test that called it: the click is skipped,
        // the failure is recorded and the test runs on.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "button " << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Types a rule into the fields (profile 1..3) and presses Add or Change.
    void type(const std::string& app, const std::string& title, int profile, int buttonId = app_profiles_ids::kAdd) {
        // Both fields are emptied first, since choosing a rule fills them and typed text would
        // otherwise join what is there. An empty argument thus leaves its field empty.
        for (int id : {app_profiles_ids::kAppEdit, app_profiles_ids::kTitleEdit}) {
            auto* edit = qobject_cast<QLineEdit*>(apps->Control(id));
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromStdString(id == app_profiles_ids::kAppEdit ? app : title));
        }
        // The box counts from 0 and the tests from 1: profile 3 is index 2.
        qobject_cast<QComboBox*>(apps->Control(app_profiles_ids::kProfile))->setCurrentIndex(profile - 1);
        press(buttonId);
    }
    // Rows count from 0. The rectangle is in the viewport's coordinates, so the click goes to the
    // viewport and not to the list itself.
    void choose(int row) {
        CReportCtrl* list = apps->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    std::vector<std::string> storedApps() {
        std::vector<std::string> names;
        for (const AppRule& r : LoadAppRules().rules) names.push_back(r.app + "/" + r.title + "/" + std::to_string(r.profile + 1));
        return names;
    }
    // Takes the names from the list widget and not from the store, so a test can tell a change
    // that was stored but not shown.
    std::vector<std::string> shownApps() {
        std::vector<std::string> names;
        for (int row = 0; row < apps->list()->GetItemCount(); ++row)
            names.push_back(apps->list()->GetItemText(row, Dlg::kColumnApp).toStdString());
        return names;
    }
    std::string text(const char* key) { return LangText(key, CurrentLanguageIndex()); }

    std::vector<FocusedWindow> seen;
    std::unique_ptr<Dlg> apps;
};

TEST_F(AppProfilesDlgTest, RulesAddedChangedMovedAndRemovedAreStoredInTheOrderShown) {
    EXPECT_EQ(Edits().appProfilesOpenCount.load(), 1) << "switching waits while the dialog is open";
    type("game", "", 3);
    type("editor", "*.cpp*", 2);
    type("term*", "", 1);
    EXPECT_EQ(storedApps(), (std::vector<std::string>{"game//3", "editor/*.cpp*/2", "term*//1"}));
    EXPECT_EQ(apps->list()->GetItemText(1, Dlg::kColumnTitle).toStdString(), "*.cpp*");
    // A rule without a title is stored that way, but the list shows a text in its place.
    EXPECT_EQ(apps->list()->GetItemText(0, Dlg::kColumnTitle).toStdString(), text("APPS_ANY_TITLE"));
    EXPECT_EQ(apps->list()->GetItemText(0, Dlg::kColumnProfile).toStdString(),
              FormatTextWithNumber(text("APPS_PROFILE_N"), 3));

    choose(2);  // term*: the chosen rule fills the fields
    EXPECT_EQ(qobject_cast<QLineEdit*>(apps->Control(app_profiles_ids::kAppEdit))->text(), "term*");
    // The moves that follow choose no row again, so the selection has to travel with the moved
    // rule.
    press(app_profiles_ids::kUp);
    EXPECT_EQ(storedApps(), (std::vector<std::string>{"game//3", "term*//1", "editor/*.cpp*/2"}));
    // From game, term*, editor the second Up gives term*, game, editor. The first Down gives game,
    // term*, editor and the second game, editor, term*, the order the rules were added in.
    press(app_profiles_ids::kUp);
    press(app_profiles_ids::kDown);
    press(app_profiles_ids::kDown);
    EXPECT_EQ(storedApps(), (std::vector<std::string>{"game//3", "editor/*.cpp*/2", "term*//1"}));
    EXPECT_EQ(shownApps(), (std::vector<std::string>{"game", "editor", "term*"}));

    // Row 1 is editor, which loses its title and goes to profile 1; row 0 is game, which is then
    // removed. That leaves editor and term*, both on profile 1.
    choose(1);
    type("editor", "", 1, app_profiles_ids::kChange);
    choose(0);
    press(app_profiles_ids::kRemove);
    EXPECT_EQ(storedApps(), (std::vector<std::string>{"editor//1", "term*//1"}));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    apps->OnOK();
    EXPECT_EQ(Edits().appProfilesOpenCount.load(), 0) << "closed: switching goes on";
}

TEST_F(AppProfilesDlgTest, ARuleWithABrokenPatternIsRefusedWithAMessageNamingIt) {
    // This one good rule is what the store must still hold after each refusal, whether the broken
    // rule was to be added or to replace it.
    type("kept", "", 1);
    // Broken here means a bracket that is never closed, or a backslash at the end with nothing
    // after it to escape; the literal "back\\" is the text back and one backslash. The last case
    // has neither application nor title.
    const struct {
        const char* app;
        const char* title;
        const char* message;
        const char* named;
    } cases[] = {
        {"game[", "", "APPS_BAD_APP_PATTERN", "game["},
        {"game", "Level [1-", "APPS_BAD_TITLE_PATTERN", "Level [1-"},
        {"back\\", "", "APPS_BAD_APP_PATTERN", "back\\"},
        {"", "", "APPS_EMPTY_RULE", ""},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the count below covers this Add alone. The box that the
        // refused Change may show later is dropped here on the next round.
        boxes.clear();
        type(c.app, c.title, 2);
        ASSERT_EQ(boxes.size(), 1u) << c.app;
        EXPECT_EQ(boxes[0], FormatTextWithString(text(c.message), c.named));
        if (*c.named) {
            EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
        }
        // Nor does the chosen rule take it.
        choose(0);
        // Choosing row 0 filled the fields with the kept rule; they are overwritten with the
        // broken one before Change is pressed. The store is checked once, after both attempts.
        type(c.app, c.title, 2, app_profiles_ids::kChange);
        EXPECT_EQ(storedApps(), std::vector<std::string>{"kept//1"}) << c.app;
    }
}

TEST_F(AppProfilesDlgTest, TheNoMatchProfileAndTheSwitchAreStored) {
    auto* noMatch = qobject_cast<QComboBox*>(apps->Control(app_profiles_ids::kNoMatch));
    EXPECT_EQ(noMatch->currentText().toStdString(), text("APPS_LEAVE_AS_IT_IS"));
    noMatch->setFocus();
    // Item 0 leaves the profile as it is, and the profiles follow from item 1. Two steps down
    // reach item 2, profile 2, which is stored as 1. Home goes back to item 0, stored as no value.
    QTest::keyClick(noMatch, Qt::Key_Down);
    QTest::keyClick(noMatch, Qt::Key_Down);
    EXPECT_EQ(LoadAppRules().noMatchProfile, std::optional<int>(1)) << "the second item is profile 2";
    QTest::keyClick(noMatch, Qt::Key_Home);
    EXPECT_EQ(LoadAppRules().noMatchProfile, std::nullopt);

    auto* on = qobject_cast<QCheckBox*>(apps->Control(app_profiles_ids::kSwitch));
    EXPECT_TRUE(on->isChecked());
    on->click();
    EXPECT_FALSE(LoadAppRules().enabled);
    on->click();
    EXPECT_TRUE(LoadAppRules().enabled);

    // Shown as stored when the dialog opens again.
    StoreNoMatchProfile(2);
    StoreAppSwitching(false);
    // The same dialog object is closed and shown again, so the widget pointers taken above stay
    // valid and the values must be read anew on showing. The stored 2 appears as profile 3.
    apps->OnOK();
    apps->show();
    EXPECT_EQ(noMatch->currentText().toStdString(), FormatTextWithNumber(text("APPS_PROFILE_N"), 3));
    EXPECT_FALSE(on->isChecked());
}

TEST_F(AppProfilesDlgTest, ARuleKeyvaneCtlAddsMeanwhileIsShownAndSaid) {
    type("game", "", 3);
    EXPECT_TRUE(apps->noteText(app_profiles_ids::kOutsideNote).isEmpty()) << "its own changes are not news";
    // The tool runs as a process of its own from the program folder, so it has to be built there.
    // Its output goes to a file in the test's home folder.
    const std::filesystem::path out = home.path() / "ctl.out";
    ASSERT_EQ(RunToEnd({(ProgramFolder() / "keyvane-ctl").string(), "apps", "add", "--title", "*Vim*", "editor", "2"},
                       out),
              0);
    // Waiting this way keeps the event loop running, which the dialog needs to take in the change;
    // the test gives up after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return apps->list()->GetItemCount() == 2; }, 10000));
    EXPECT_EQ(shownApps(), (std::vector<std::string>{"game", "editor"}));
    EXPECT_EQ(apps->noteText(app_profiles_ids::kOutsideNote).toStdString(), text("APPS_CHANGED_OUTSIDE"));

    // The rules the dialog then changes are the ones as they are now.
    choose(0);
    // Moving game below editor must keep the rule the tool added, title included. Had the dialog
    // written back the list it held before, editor would be gone from the store.
    press(app_profiles_ids::kDown);
    EXPECT_EQ(storedApps(), (std::vector<std::string>{"editor/*Vim*/2", "game//3"}));
}

TEST_F(AppProfilesDlgTest, WhereNoWindowCanBeClickedPickOffersTheWindowsSeen) {
    // No windows have been seen yet, so the menu holds a single disabled line that says so.
    press(app_profiles_ids::kPick);
    ASSERT_TRUE(apps->seenMenu()->isVisible());
    ASSERT_EQ(apps->seenMenu()->actions().size(), 1);
    EXPECT_EQ(apps->seenMenu()->actions()[0]->text().toStdString(), text("APPS_SEEN_NONE"));
    EXPECT_FALSE(apps->seenMenu()->actions()[0]->isEnabled());
    apps->seenMenu()->hide();

    // The callback reads this list anew at the next press, so the dialog need not be reopened. The
    // second window has no class, just a title.
    seen = {{"Firefox", "firefox", "Mozilla Firefox", 10}, {"", "", "Untitled window", 11}};
    press(app_profiles_ids::kPick);
    ASSERT_EQ(apps->seenMenu()->actions().size(), 2);
    EXPECT_EQ(apps->seenMenu()->actions()[0]->text().toStdString(), "Firefox \u2014 Mozilla Firefox");
    apps->seenMenu()->actions()[0]->trigger();
    EXPECT_EQ(qobject_cast<QLineEdit*>(apps->Control(app_profiles_ids::kAppEdit))->text(), "Firefox");
    EXPECT_NE(apps->noteText(app_profiles_ids::kPickNote).toStdString().find("Firefox"), std::string::npos);
    // No profile was chosen, so the rule gets the first one and reads "Firefox//1".
    press(app_profiles_ids::kAdd);
    EXPECT_EQ(storedApps(), std::vector<std::string>{"Firefox//1"});
    // A window without a class is told by its title.
    press(app_profiles_ids::kPick);
    apps->seenMenu()->actions()[1]->trigger();
    EXPECT_EQ(qobject_cast<QLineEdit*>(apps->Control(app_profiles_ids::kTitleEdit))->text(), "Untitled window");
}

// A watch with a source and no problem noted for X11 or Wayland.
FocusWatch Watching(FocusWatchKind kind, std::string display = {}, bool waiting = false) {
    return {{kind, std::move(display), waiting}, {}, {}};
}
// A watch with no source, just the reasons. The Wayland reason may be left out, as in a plain X11
// session.
FocusWatch NoneBecause(FocusWatchProblem x11, FocusWatchProblem wayland = {}) { return {{}, std::move(x11), std::move(wayland)}; }

// Every kind of watcher and every reason for none is told in the language in force, from its
// texts; only the names of displays are shown as they are, and nothing of the English the doctor
// prints reaches the note.
TEST_F(AppProfilesDlgTest, TheDialogSaysWhatWatchesTheWindowInFrontOrWhyNothingDoesInTheLanguage) {
    using K = FocusWatchKind;
    using F = FocusWatchFailure;
    const FocusWatchProblem noX{F::NoXDisplay, {}};
    const struct {
        FocusWatch watch;
        const char* wayland;
        const char* desktop;
        std::vector<const char*> keys;  // texts the note holds
        std::string display;            // the name shown as it is
    } cases[] = {
        {Watching(K::X11, ":5"), nullptr, "XFCE", {"APPS_WATCH_ACTIVE", "APPS_WATCH_X11"}, "(:5)"},
        {Watching(K::X11, ":5", true), nullptr, "XFCE", {"APPS_WATCH_ACTIVE", "APPS_WATCH_X11", "APPS_WATCH_WAITING"}, "(:5)"},
        {Watching(K::X11, ":0"), "wayland-0", "sway", {"APPS_WATCH_ACTIVE", "APPS_WATCH_X11", "APPS_WATCH_XWAYLAND_ONLY"}, "(:0)"},
        {Watching(K::Wlroots, "wayland-1"), "wayland-1", "sway", {"APPS_WATCH_ACTIVE", "APPS_WATCH_WLR"}, "(wayland-1)"},
        {Watching(K::Wlroots, "wayland-1", true), "wayland-1", "sway", {"APPS_WATCH_WLR", "APPS_WATCH_WAITING"}, "(wayland-1)"},
        {Watching(K::KWinScript), "wayland-0", "KDE", {"APPS_WATCH_ACTIVE", "APPS_WATCH_KWIN"}, ""},
        {Watching(K::ShellExtension), "wayland-0", "ubuntu:GNOME", {"APPS_WATCH_GNOME", "APPS_WATCH_ACTIVE", "APPS_WATCH_SHELL"}, ""},
        {NoneBecause(noX), nullptr, "", {"APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_DISPLAY"}, ""},
        {NoneBecause({F::NoX11Support, {}}), nullptr, "", {"APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_X11"}, ""},
        {NoneBecause({F::XDisplayUnreachable, ":7"}), nullptr, "", {"APPS_WATCH_NONE", "APPS_WATCH_NONE_X_UNREACHABLE"}, "(:7)"},
        {NoneBecause({F::XDisplayNoScreen, ":7.3"}), nullptr, "", {"APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_SCREEN"}, "(:7.3)"},
        {NoneBecause(noX, {F::NoWaylandSupport, {}}), "wayland-0", "sway",
         {"APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_WAYLAND", "APPS_WATCH_NONE_NO_DISPLAY"}, ""},
        {NoneBecause(noX, {F::NoWaylandDisplay, {}}), "wayland-0", "sway",
         {"APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_WAYLAND_DISPLAY", "APPS_WATCH_NONE_NO_DISPLAY"}, ""},
        {NoneBecause(noX, {F::WaylandUnreachable, "wayland-9"}), "wayland-9", "sway",
         {"APPS_WATCH_NONE", "APPS_WATCH_NONE_WAYLAND_UNREACHABLE", "APPS_WATCH_NONE_NO_DISPLAY"}, "(wayland-9)"},
        {NoneBecause(noX, {F::CompositorSilent, "wayland-0"}), "wayland-0", "sway",
         {"APPS_WATCH_NONE", "APPS_WATCH_NONE_COMPOSITOR_SILENT", "APPS_WATCH_NONE_NO_DISPLAY"}, "(wayland-0)"},
        {NoneBecause({F::XDisplayUnreachable, ":1"}, {F::NoWindowList, "wayland-0"}), "wayland-0", "Hyprland",
         {"APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_WINDOW_LIST", "APPS_WATCH_NONE_X_UNREACHABLE"}, "(wayland-0); "},
        // On GNOME its own line says why the compositor tells nothing.
        {NoneBecause(noX, {F::NoWindowList, "wayland-0"}), "wayland-0", "ubuntu:GNOME",
         {"APPS_WATCH_GNOME", "APPS_WATCH_NONE", "APPS_WATCH_NONE_NO_DISPLAY"}, ""},
    };
    // Texts shown only where a case lists them.
    const char* const sometimes[] = {"APPS_WATCH_GNOME", "APPS_WATCH_XWAYLAND_ONLY", "APPS_WATCH_WAITING",
                                     "APPS_WATCH_NONE_NO_WINDOW_LIST"};
    for (const auto& c : cases) {
        // Set before the dialog opens, because the same watch reads differently by session: X11 on
        // a Wayland desktop adds the Xwayland text, and GNOME adds a line of its own. Both
        // variables get their old values back at the end of each case.
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland ? std::optional<std::string>(c.wayland) : std::nullopt);
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string(c.desktop));
        // Used only to name the case when a check fails.
        const std::string english = Describe(c.watch);
        for (int lang : {0, 1}) {
            // Each language gets a new dialog, so no text of the previous round can remain in the
            // note.
            open(c.watch);
            apps->applyLanguage(lang);
            const std::string note = apps->noteText(app_profiles_ids::kWatchNote).toStdString();
            const std::string where = english + ", language " + std::to_string(lang) + ": " + note;
            for (const char* key : c.keys) {
                // A format's text around the filled-in part.
                const std::string text = LangText(key, lang);
                // The note holds the format with its gap filled, so the parts on either side are
                // looked for one by one: "A %s B" is cut at 2 into "A " and " B". Without a gap
                // the first part is the whole text.
                const size_t cut = text.find("%s");
                for (const std::string& part : {text.substr(0, cut), cut == std::string::npos ? "" : text.substr(cut + 2)})
                    EXPECT_NE(note.find(part), std::string::npos) << key << " in " << where;
            }
            for (const char* key : sometimes) {
                // The search value is a string_view, so the keys are compared by their characters
                // and not by address.
                if (std::find(c.keys.begin(), c.keys.end(), std::string_view(key)) == c.keys.end()) {
                    EXPECT_EQ(note.find(LangText(key, lang)), std::string::npos) << key << " in " << where;
                }
            }
            // The name is expected with its brackets. In the Hyprland case "; " is included too,
            // which also pins the separator that follows it.
            EXPECT_NE(note.find(c.display), std::string::npos) << where;
            // Nothing of the core's English: neither its descriptions nor their technical words.
            for (const std::string& core : {Describe(c.watch.source), Describe(c.watch.x11), Describe(c.watch.wayland)}) {
                // A part with nothing to tell may have an empty description, and an empty string
                // is found in any note, so it is skipped.
                if (!core.empty()) {
                    EXPECT_EQ(note.find(core), std::string::npos) << where;
                }
            }
            for (const char* word : {"none", "_NET_ACTIVE_WINDOW", "zwlr_", "DISPLAY", "ReportActiveWindow", "xcb"})
                EXPECT_EQ(note.find(word), std::string::npos) << word << " in " << where;
            // English words are looked for in the Polish note alone. The spaces in " on " matter,
            // as those letters also occur inside Polish words such as "strona".
            if (lang == 1) {
                for (const char* word : {" on ", "display", "cannot", "not set", "through", "Reason", "watch", "the "})
                    EXPECT_EQ(note.find(word), std::string::npos) << word << " in " << where;
            }
        }
    }
}

// The texts the note is made of are in both files, and the Polish ones are translations.
TEST_F(AppProfilesDlgTest, TheWatcherNotesTextsAreTranslatedAndHoldNoFormat) {
    // APPS_WATCH_ACTIVE is not listed, since it is a format with a place for the watcher's name.
    for (const char* key : {"APPS_WATCH_X11", "APPS_WATCH_WLR", "APPS_WATCH_KWIN", "APPS_WATCH_SHELL",
                            "APPS_WATCH_WAITING", "APPS_WATCH_NONE_NO_X11", "APPS_WATCH_NONE_NO_DISPLAY",
                            "APPS_WATCH_NONE_X_UNREACHABLE", "APPS_WATCH_NONE_NO_SCREEN", "APPS_WATCH_NONE_NO_WAYLAND",
                            "APPS_WATCH_NONE_NO_WAYLAND_DISPLAY", "APPS_WATCH_NONE_WAYLAND_UNREACHABLE",
                            "APPS_WATCH_NONE_COMPOSITOR_SILENT", "APPS_WATCH_NONE_NO_WINDOW_LIST"}) {
        const std::string english = LangText(key, 0), polish = LangText(key, 1);
        // The made-up key gives whatever an unknown key gives in that language; a text equal to it
        // counts as missing.
        EXPECT_NE(english, LangText("NO_SUCH_KEY_EVER", 0)) << key;
        EXPECT_NE(polish, LangText("NO_SUCH_KEY_EVER", 1)) << key;
        EXPECT_NE(english, polish) << key;
        // Joining the two texts lets one search cover both languages; a percent sign could be
        // taken for a place to fill in.
        EXPECT_EQ((english + polish).find('%'), std::string::npos) << key;
    }
}

}  // namespace
}  // namespace keyvane::test

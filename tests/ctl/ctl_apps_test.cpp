// keyvane-ctl apps as a process: the rules it stores are the ones the program reads back, in
// order, with profiles typed and shown 1..3; what it refuses it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ctl_fixture.h"
#include "model/app_rules.h"

namespace keyvane {
namespace {

using AppsTest = CtlTest;

// Changes go through separate keyvane-ctl processes and are then read back twice: in this process
// by LoadAppRules, and as text by the list command. The two count differently, with profiles
// stored from 0 and shown from 1.
TEST_F(AppsTest, RulesAddedAndRemovedAreStoredInOrderAndListed) {
    const CtlRun empty = Ctl({"apps", "list"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out,
              "Switching by application: on\nWhen no rule matches: none (the profile stays as it is)\nNo rules.\n");

    // With --title the order is title, application, profile. The last rule's empty application
    // leaves the title as its only condition.
    for (std::vector<std::string> add : {std::vector<std::string>{"steam_app_*", "3"},
                                         {"--title", "*YouTube*", "Firefox", "2"},
                                         {"xterm", "1"},
                                         {"--title", "*Blender*", "", "2"}}) {
        // Puts the command words in front of the rule's own arguments, which is why the loop takes
        // each vector by value.
        add.insert(add.begin(), {"apps", "add"});
        const CtlRun r = Ctl(add);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    // Rules are numbered from 1 in list order, so this removes xterm, and the Blender rule moves
    // up from 4 to 3.
    const CtlRun removed = Ctl({"apps", "remove", "3"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(Ctl({"apps", "default", "1"}).exitCode, 0);
    EXPECT_EQ(Ctl({"apps", "off"}).exitCode, 0);

    const AppRules stored = LoadAppRules();
    // An AppRule holds application, title, profile, in another order than the command line. Typed
    // profile 3 is stored as 2, and typed 2 as 1.
    EXPECT_EQ(stored.rules,
              (std::vector<AppRule>{{"steam_app_*", "", 2}, {"Firefox", "*YouTube*", 1}, {"", "*Blender*", 1}}));
    // Typed profile 1 is stored as 0, so 0 is a real choice here; "none" is stored as an empty
    // optional, as the end of this test checks.
    EXPECT_EQ(stored.noMatchProfile, 0);
    EXPECT_FALSE(stored.enabled);

    const CtlRun list = Ctl({"apps", "list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Switching off keeps the rules and the default: they are still listed in full.
    EXPECT_EQ(list.out,
              "Switching by application: off\n"
              "When no rule matches: profile 1\n"
              "  N  PROFILE  APPLICATION               TITLE\n"
              "  1  3        steam_app_*               -\n"
              "  2  2        Firefox                   *YouTube*\n"
              "  3  2        -                         *Blender*\n");

    EXPECT_EQ(Ctl({"apps", "on"}).exitCode, 0);
    EXPECT_EQ(Ctl({"apps", "default", "none"}).exitCode, 0);
    EXPECT_TRUE(LoadAppRules().enabled);
    EXPECT_EQ(LoadAppRules().noMatchProfile, std::nullopt);
}

TEST_F(AppsTest, BadRulesAndArgumentsAreRefusedAndChangeNothing) {
    // Gives the refused commands something they could damage, and makes "no rule 2 (there are 1)"
    // a true message below.
    ASSERT_EQ(Ctl({"apps", "add", "kept", "1"}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        const char* message;  // part of standard error
    };
    // "steam[" leaves its bracket open, and the title is an x followed by a single backslash with
    // nothing left to escape. Profiles 0 and 4 lie just outside the range 1 to 3, as rules 0 and 2
    // do with one rule stored.
    const Case cases[] = {
        {{"apps", "add", "steam[", "2"}, "\"steam[\""},
        {{"apps", "add", "--title", "x\\", "app", "2"}, "title pattern"},
        {{"apps", "add", "app", "0"}, "profile \"0\" is not 1, 2 or 3"},
        {{"apps", "add", "app", "4"}, "is not 1, 2 or 3"},
        {{"apps", "add", "", "1"}, "needs an application or a title"},
        {{"apps", "add", "app"}, "usage: keyvane-ctl apps"},
        {{"apps", "add", "--title", "t", "app"}, "usage: keyvane-ctl apps"},
        {{"apps", "remove", "2"}, "no rule 2 (there are 1)"},
        {{"apps", "remove", "0"}, "no rule 0"},
        {{"apps", "remove", "x"}, "usage: keyvane-ctl apps"},
        {{"apps", "default", "0"}, "not 1, 2, 3 or none"},
        {{"apps", "list", "extra"}, "usage: keyvane-ctl apps"},
        {{"apps", "maybe"}, "usage: keyvane-ctl apps"},
        {{"apps"}, "usage: keyvane-ctl apps"},
    };
    for (const Case& c : cases) {
        const CtlRun r = Ctl(c.args);
        // Each case has at least the word "apps", so back() is valid.
        EXPECT_EQ(r.exitCode, 2) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Checked once after all the refusals: a single one that stored, removed or altered a rule
    // would show here.
    EXPECT_EQ(LoadAppRules().rules, (std::vector<AppRule>{{"kept", "", 0}}));

    const CtlRun help = Ctl({"apps", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("add [--title GLOB] APP PROFILE"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("default PROFILE|none"), std::string::npos);
}

TEST_F(AppsTest, TwoProgramsAddingRulesAtOnceLoseNone) {
    // Two shells, each adding its rules one keyvane-ctl after another, at the same time.
    constexpr int kEach = 25;
    // The arguments after the script become its $0, $1 and $2: the keyvane-ctl path, the prefix
    // and the count. The shell stops with 1 at the first add that fails, so an exit code of 0
    // means that all 25 reported success.
    auto adder = [&](const char* prefix) {
        return std::make_unique<test::ChildProcess>(std::vector<std::string>{
            "/bin/sh", "-c", "i=0; while [ $i -lt $2 ]; do \"$0\" apps add \"$1$i\" 1 || exit 1; i=$((i+1)); done",
            KEYVANE_CTL, prefix, std::to_string(kEach)});
    };
    // Both children are created before the first wait, so that their adds can overlap. Each add
    // reads the stored rules and writes them back with one more; without exclusion between
    // processes, one could overwrite the other's new rule.
    auto a = adder("a"), b = adder("b");
    EXPECT_EQ(a->wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(b->wait(std::chrono::seconds(60)), 0);
    const std::vector<AppRule> rules = LoadAppRules().rules;
    // The total alone is not enough, as a lost rule and a doubled one would cancel out; the loop
    // below therefore wants a0 to a24 and b0 to b24 exactly once each.
    EXPECT_EQ(rules.size(), 2u * kEach);
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < kEach; ++i) {
            const std::string app = prefix + std::to_string(i);
            EXPECT_EQ(std::count_if(rules.begin(), rules.end(), [&](const AppRule& r) { return r.app == app; }), 1) << app;
        }
}

TEST_F(AppsTest, DoctorSaysWhichFocusWatcherSwitchingUsesAndWhy) {
    // Gives doctor the "1 rule" that the expected line counts.
    ASSERT_EQ(Ctl({"apps", "add", "steam_app_*", "2"}).exitCode, 0);
    // Desktops without an X display and without a compositor to reach (wlroots desktops are
    // checked under sway, X11 under Xvfb): what is chosen by the session's own words.
    struct Case {
        // The desktop goes into XDG_CURRENT_DESKTOP; the watcher and the note are the two parts of
        // doctor's answer that depend on it.
        const char* desktop;
        const char* watcher;
        const char* note;
    } cases[] = {
        {"ubuntu:GNOME", "none: no X display (DISPLAY is not set)",
         "GNOME on Wayland tells no program which window is in front, so only windows of X11 programs (XWayland) "
         "are seen; a GNOME Shell extension calling ReportActiveWindow on org.keyvane.Keyvane would make every "
         "window count"},
        {"KDE", "KWin script (ReportActiveWindow on the session bus)",
         "KWin on Wayland: the program loads a KWin script through org.kde.KWin's scripting interface, and the "
         "script reports the window in front"},
        {"sway", "none: no X display (DISPLAY is not set)",
         "the Wayland compositor does not say which window is in front: cannot connect to the Wayland display "
         "keyvane-test-none"},
    };
    // Removes DISPLAY instead of emptying it, to match the "is not set" in the expected text. The
    // Wayland name below is one that no compositor should answer to, which gives the sway case its
    // connection error.
    test::ScopedEnv noX{"DISPLAY", std::nullopt};
    test::ScopedEnv wayland{"WAYLAND_DISPLAY", std::string("keyvane-test-none")};
    for (const Case& c : cases) {
        test::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", std::string(c.desktop)};
        const CtlRun r = Ctl({"doctor"});
        // Watcher and note are compared as one piece, line break included, so a right watcher with
        // another desktop's reason fails.
        EXPECT_NE(r.out.find(std::string("Profiles by application: on, 1 rule; focus watcher: ") + c.watcher + "\n  (" +
                             c.note + ")\n"),
                  std::string::npos)
            << c.desktop << "\n" << r.out;
    }
}

}  // namespace
}  // namespace keyvane

/*
 * Follows an application rule from its text patterns to the profile it picks and on to storage.
 * Pattern matching is checked first, then the choice WantedProfile() makes for a focused window,
 * then the refusal of bad rules. The last two tests cover the stored form, once as a round trip
 * and once with damaged text. Absence has two meanings here: no error from the checking functions,
 * and leave the keyboard alone from WantedProfile().
 */
#include "model/app_rules.h"

#include <gtest/gtest.h>

#include "model/glob_match.h"
#include "platform/settings_store.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

// Patterns cover the whole text, so "firefox" does not match "firefox-esr". Case folding and ?
// work on characters, not bytes: in UTF-8 "Łódź" has four characters but seven bytes, and "?ód?"
// must still match.
TEST(GlobMatch, PatternsMatchWholeTextsWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"firefox", "Firefox", true},       {"firefox", "firefox-esr", false},  // exact, whole name
        {"steam_app_*", "steam_app_570", true}, {"steam_app_*", "Steam", false},
        {"*", "", true},                    {"?", "", false},
        {"?ód?", "Łódź", true},             {"ŁÓDŹ*", "łódź maps", true},        // ? is one character
        {"*YouTube*", "Cats - youtube - Mozilla Firefox", true},
        {"[a-c]at", "Bat", true},           {"[!a-c]at", "bat", false},          {"[^x]", "y", true},
        {"[]]", "]", true},                 {"a[-]b", "a-b", true},
        {"\\*", "*", true},                 {"\\*", "x", false},                 {"a\\?", "a?", true},
        {"*a*b*c*", "xaybzc", true},        {"*a*b*c*", "xaybz", false},
        {"Привет*", "ПРИВЕТ мир", true},    {"Αθήνα", "αθήνα", true},
    };
    for (const Case& c : cases) EXPECT_EQ(GlobMatches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST(GlobMatch, InvalidPatternsAreNamedAndMatchNothing) {
    // A ] right after [ or [! is a member of the set, so "[]" and "x[!]" are never closed.
    // "steam\" ends in an escape with nothing to escape.
    for (const char* bad : {"[abc", "steam\\", "[]", "x[!]"}) {
        const std::optional<std::string> error = GlobError(bad);
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->find(std::string("\"") + bad + "\""), std::string::npos) << *error;
        // A bad pattern does not fall back to plain comparison: it fails even against its own
        // text.
        EXPECT_FALSE(GlobMatches(bad, bad));
    }
    // Valid despite its look: []] is a set holding ], and the last [ is escaped.
    EXPECT_FALSE(GlobError("a[]]b*?\\["));
    // A long run of stars against a long text ends quickly (no exponential backtracking).
    EXPECT_FALSE(GlobMatches(std::string(60, '*') + "b", std::string(5000, 'a')));
}

TEST(AppRules, FirstMatchingRuleWinsAndMissingClassOrTitleMatchesOnlyRulesThatDoNotAsk) {
    AppRules rules;
    rules.rules = {
        {"firefox", "*YouTube*", 2},
        {"FIREFOX", "", 1},
        {"", "*Blender*", 0},
        {"navigator", "", 0},  // WM_CLASS instance part
    };
    rules.noMatchProfile = 0;
    struct Case {
        FocusedWindow window;
        std::optional<int> wanted;
    };
    // "News" skips the YouTube rule and takes the second one, giving 1. The navigator rule would
    // match that window too and give 0, but it stands later in the list.
    const Case cases[] = {
        {{"Firefox", "Navigator", "Cats - YouTube"}, 2},
        {{"Firefox", "Navigator", "News"}, 1},
        {{"firefox", "", ""}, 1},                 // no title: only the rule that asks none
        {{"", "", "Blender 3.4"}, 0},             // no class: only class-less rules
        {{"xterm", "navigator", "x"}, 0},
        {{"", "", ""}, 0},                        // no window at all: the no-match profile
        {{"gimp", "gimp", "Image"}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WantedProfile(rules, c.window), c.wanted) << c.window.appId << "/" << c.window.title;

    rules.noMatchProfile.reset();  // leave as it is
    EXPECT_EQ(WantedProfile(rules, {"gimp", "gimp", "Image"}), std::nullopt);
    EXPECT_EQ(WantedProfile(rules, {"", "", ""}), std::nullopt);
    // This window matches the second rule, so the missing answer comes from the switch and not
    // from the cleared no-match profile.
    rules.enabled = false;
    EXPECT_EQ(WantedProfile(rules, {"Firefox", "Navigator", "News"}), std::nullopt);
}

// Profiles are numbered from 0, and 2 is accepted while 3 and -1 are refused. The message quotes
// the bad application pattern, or names the title when the fault is there.
TEST(AppRules, RulesWithInvalidPatternsOrProfilesAreRefused) {
    EXPECT_FALSE(AppRuleError({"steam_app_*", "[Tt]itle", 2}));
    const std::optional<std::string> app = AppRuleError({"steam[", "", 0});
    ASSERT_TRUE(app);
    EXPECT_NE(app->find("\"steam[\""), std::string::npos);
    ASSERT_TRUE(AppRuleError({"x", "*\\", 0}));
    EXPECT_NE(AppRuleError({"x", "*\\", 0})->find("title"), std::string::npos);
    EXPECT_TRUE(AppRuleError({"x", "", 3}));
    EXPECT_TRUE(AppRuleError({"x", "", -1}));
}

TEST(AppRules, StoredInOrderAndReadBackAsWritten) {
    test::TempFolder config;
    // Has to be set before the first load, so that the test starts from an empty store in its own
    // folder.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().string()};
    EXPECT_EQ(LoadAppRules(), AppRules{});  // nothing stored: on, no rules, leave as it is

    // Tab and newline separate fields and rules in the stored text, so the second rule comes back
    // whole only if its own ones are kept distinct.
    const std::vector<AppRule> list = {
        {"steam_app_*", "", 2}, {"", "Tab\there\\ and\nbreak", 0}, {"Łódź", "*", 1}};
    ASSERT_TRUE(StoreAppRuleList(list));
    ASSERT_TRUE(StoreNoMatchProfile(1));
    ASSERT_TRUE(StoreAppSwitching(false));
    const AppRules loaded = LoadAppRules();
    EXPECT_EQ(loaded.rules, list);
    EXPECT_EQ(loaded.noMatchProfile, 1);
    EXPECT_FALSE(loaded.enabled);
    // Storing no profile must remove the 1 stored before, not leave it standing.
    ASSERT_TRUE(StoreNoMatchProfile(std::nullopt));
    EXPECT_EQ(LoadAppRules().noMatchProfile, std::nullopt);
}

TEST(AppRules, DamagedStoredLinesAreLeftOutWithAReason) {
    std::vector<std::string> errors;
    // Stored profiles count from 1, so 2 is read as profile 1 and 4 falls outside the range. The
    // bad profile, the open bracket and the line without fields give the three errors; the blank
    // line gives none.
    const std::vector<AppRule> rules =
        DecodeAppRules("2\tgood\t\n4\tbad profile\t\n1\tsteam[\t\njunk\n\n3\t\t*x*\n", &errors);
    EXPECT_EQ(rules, (std::vector<AppRule>{{"good", "", 1}, {"", "*x*", 2}}));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[1].find("steam["), std::string::npos) << errors[1];
    // Rules are numbered from 1 in messages, so the second line is "rule 2".
    EXPECT_NE(errors[0].find("rule 2"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace keyvane

#include "model/app_profile_switcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/edit_state.h"

namespace keyvane {
namespace {

using namespace std::chrono_literals;
using Clock = AppProfileSwitcher::Clock;

// A keyboard that takes every switch, a fake clock, and a host that runs the switcher at its
// deadlines as the program's timer does.
class SwitcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEditState();
        AppRules rules;
        rules.rules = {{"game", "", 2}, {"editor", "", 1}};
        rules.noMatchProfile = 0;
        switcher.setRules(rules);
        advance(1s);
        switched.clear();
    }
    void TearDown() override { ResetEditState(); }

    // Moves the clock on by step, running the switcher at every deadline on the way.
    void advance(Clock::duration step) {
        const Clock::time_point end = now + step;
        while (std::optional<Clock::time_point> due = switcher.deadline()) {
            if (*due > end) break;
            now = std::max(now, *due);
            switcher.run();
        }
        now = end;
    }
    void focus(const char* app) { switcher.focusChanged({app, "", "title"}); }

    Clock::time_point now{};
    int profile = 0;
    std::vector<int> switched;
    std::vector<SwitchHold> holds;
    AppProfileSwitcher switcher{{[this] { return profile; },
                                 [this](int p) {
                                     profile = p;
                                     switched.push_back(p);
                                 }},
                                [this] { return now; }};
};

TEST_F(SwitcherTest, SwitchesOnceTheFocusHasSettledAndOnlyWhenTheProfileDiffers) {
    struct Step {
        const char* app;
        Clock::duration wait;
        std::vector<int> switchedSoFar;
    };
    const Step steps[] = {
        {"game", 100ms, {}},            // not yet settled
        {"game", 60ms, {}},             // a second report of the same window restarts the wait
        {"game", 150ms, {2}},
        {"game", 1s, {2}},              // already there: no switch
        {"editor", 149ms, {2}},
        {"other", 150ms, {2, 0}},       // editor never settled; other gets the no-match profile
        {"nothing", 1s, {2, 0}},        // 0 already
    };
    for (const Step& s : steps) {
        focus(s.app);
        advance(s.wait);
        EXPECT_EQ(switched, s.switchedSoFar) << s.app;
    }
}

TEST_F(SwitcherTest, TheDebounceCountsFromWhenTheDesktopMadeTheChange) {
    // Read 40 ms after it happened (the program was busy): due 110 ms after the reading.
    switcher.focusChanged({"game", "", "title"}, now - 40ms);
    advance(109ms);
    EXPECT_TRUE(switched.empty());
    advance(1ms);
    EXPECT_EQ(switched, std::vector<int>{2});
    // A time ahead of the clock (a desktop counting on another) counts as now.
    switcher.focusChanged({"editor", "", "title"}, now + 1h);
    advance(149ms);
    EXPECT_EQ(switched, std::vector<int>{2});
    advance(1ms);
    EXPECT_EQ(switched, (std::vector<int>{2, 1}));
}

TEST_F(SwitcherTest, AFloodOfFocusChangesMakesAFewSwitchesAndEndsOnTheLastWindow) {
    for (int i = 0; i < 200; ++i) {  // 200 changes in one second
        focus(i % 2 ? "game" : "editor");
        advance(5ms);
    }
    EXPECT_LE(switched.size(), 2u);
    advance(1s);
    EXPECT_LE(switched.size(), 3u);
    EXPECT_EQ(profile, 2);  // the last window was the game
    EXPECT_EQ(switcher.deadline(), std::nullopt);  // nothing left over
}

TEST_F(SwitcherTest, WaitsWhileEditingAndSwitchesOnceTheHoldEnds) {
    switcher.onHoldChanged = [this](SwitchHold h) { holds.push_back(h); };
    struct Hold {
        std::atomic<int> EditState::*count;
        std::atomic<bool> EditState::*flag;
        SwitchHold reason;
    };
    const Hold cases[] = {
        {&EditState::compositeOpenCount, nullptr, SwitchHold::KeyDialog},
        {&EditState::profileManagerOpenCount, nullptr, SwitchHold::ProfileManager},
        {&EditState::appProfilesOpenCount, nullptr, SwitchHold::AppProfiles},
        {&EditState::profileManagerApplyEnabled, nullptr, SwitchHold::UnsavedEdits},
        {nullptr, &EditState::unsavedChanges, SwitchHold::UnsavedEdits},
    };
    const char* apps[] = {"game", "editor"};
    int n = 0;
    for (const Hold& c : cases) {
        if (c.count) Edits().*c.count = 1;
        else Edits().*c.flag = true;
        const int before = profile;
        focus(apps[n++ % 2]);
        advance(5s);
        EXPECT_EQ(profile, before);  // nothing while held, however long
        EXPECT_EQ(switcher.hold(), c.reason);
        ResetEditState();
        advance(1s);
        EXPECT_NE(profile, before);
        EXPECT_EQ(switcher.hold(), SwitchHold::None);
    }
    EXPECT_EQ(holds.size(), 10u);  // each hold reported once, and its end once

    // A window that asks for the profile the keyboard has needs no switch, so nothing waits.
    Edits().unsavedChanges = true;
    focus(profile == 2 ? "game" : "editor");
    advance(1s);
    EXPECT_EQ(switcher.hold(), SwitchHold::None);
    EXPECT_EQ(switcher.deadline(), std::nullopt);
}

TEST_F(SwitcherTest, WaitsQuietlyForAKeyboardAndNeverSwitchesWhenLeftAsItIs) {
    profile = -1;  // unplugged
    focus("game");
    advance(3s);
    EXPECT_TRUE(switched.empty());
    EXPECT_EQ(switcher.hold(), SwitchHold::NoKeyboard);
    profile = 0;  // plugged in again
    advance(1s);
    EXPECT_EQ(switched, std::vector<int>{2});

    AppRules rules = switcher.rules();
    rules.noMatchProfile.reset();
    switcher.setRules(rules);
    focus("other");
    advance(1s);
    EXPECT_EQ(profile, 2);  // left as it is
    rules.enabled = false;
    switcher.setRules(rules);
    focus("editor");
    advance(1s);
    EXPECT_EQ(profile, 2);  // switching off
    rules.enabled = true;
    switcher.setRules(rules);  // new rules look at the window in front again
    advance(1s);
    EXPECT_EQ(profile, 1);
}

}  // namespace
}  // namespace keyvane

// Recording macros as a user does: the composite key dialog (opened on a key, or macros only from
// the main window's macro button), its macro page, Add, real key presses and releases recorded
// with the record-delays option on and then off, the dialog's Apply or OK, the main window's
// Apply. The keyboard's macro memory and key action table are then compared byte for byte with
// what the keyboard's packing rules give, worked out here; delays measured on the desktop are
// checked against the times the keys were sent.
#include <array>
#include <thread>

#include "desktop_session.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

constexpr const char* kLayout = "Skins/Composite.ini";
const int kButtonA = KeyButtonControlId(0x1E);  // key A in the main window
constexpr int kMacroButton = kMacro;  // macro-only editing
constexpr int kMainApply = kApply;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// A key as the keyboard plays it in a macro: its X key name and the action word's type and
// operands (modifiers by their bit, other keyboard keys by their HID usage).
struct MacroKey {
    const char* keysym;
    uint8_t type, b1, b2;
};
constexpr MacroKey kA{"a", 2, 0x02, 0x04}, kB{"b", 2, 0x02, 0x05}, kShiftL{"Shift_L", 2, 0x01, 0x02},
    kF5{"F5", 2, 0x02, 0x3E}, kPrint{"Print", 2, 0x02, 0x46}, kSuperL{"Super_L", 2, 0x01, 0x08};

// One recorded action: the key, press or release, and the wait after it in ms (or, when
// measured, the least and most it can be given when the keys were sent).
struct Expected {
    MacroKey key;
    bool release;
    uint32_t minDelay, maxDelay;
};

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The keyboard's macro memory for macros named names (ASCII) with these actions, names left out
// when they do not fit capacity. Delays measured on the desktop are taken from recorded, where
// they must lie within the expected range (checked by the caller).
Bytes PackMacros(const std::vector<std::pair<std::string, std::vector<Expected>>>& macros, size_t capacity,
                 const Bytes& recorded) {
    size_t withoutNames = 16 + 2 * macros.size(), names = 0;
    for (const auto& [name, actions] : macros) {
        withoutNames += 4 + 4 * actions.size();
        names += 2 * name.size();
    }
    const bool withNames = withoutNames + names <= capacity;
    const size_t size = withNames ? withoutNames + names : withoutNames;
    Bytes b(size, 0);
    Put16(b, 0, 0x55AA);
    Put16(b, 2, static_cast<uint16_t>(size));
    Put16(b, 4, static_cast<uint16_t>(macros.size()));
    Put16(b, 6, withNames ? 1 : 0);
    size_t at = 16 + 2 * macros.size();
    for (size_t m = 0; m < macros.size(); ++m) {
        const auto& [name, actions] = macros[m];
        Put16(b, 16 + 2 * m, static_cast<uint16_t>(at));
        Put16(b, at, static_cast<uint16_t>(actions.size()));
        b[at + 2] = 1;  // played once
        b[at + 3] = withNames ? static_cast<uint8_t>(name.size()) : 0;
        at += 4;
        for (const Expected& a : actions) {
            uint16_t units = static_cast<uint16_t>(a.minDelay / 10);
            // A measured delay: whatever the keyboard got, when it lies in the range.
            const uint16_t got = at + 1 < recorded.size()
                                     ? static_cast<uint16_t>((recorded[at] | recorded[at + 1] << 8) & 0xFFF)
                                     : 0;
            if (a.minDelay != a.maxDelay && got >= a.minDelay / 10 && got <= a.maxDelay / 10) units = got;
            Put16(b, at,
                  static_cast<uint16_t>((units & 0xFFF) | a.key.type << 12 | (a.release ? 0 : 0x8000)));
            b[at + 2] = a.key.b1;
            b[at + 3] = a.key.b2;
            at += 4;
        }
        if (withNames)
            for (char c : name) {
                Put16(b, at, static_cast<uint8_t>(c));
                at += 2;
            }
    }
    return b;
}

// In a key action table: the position whose default action is from gets to instead.
bool ReplaceAction(Bytes& table, std::array<uint8_t, 3> from, std::array<uint8_t, 3> to) {
    for (size_t k = 0; k + 2 < table.size(); k += 3)
        if (table[k] == from[0] && table[k + 1] == from[1] && table[k + 2] == from[2]) {
            std::copy(to.begin(), to.end(), table.begin() + static_cast<long>(k));
            return true;
        }
    return false;
}

std::string Hex(const Bytes& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i && i % 4 == 0) s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

class MacroFlows : public DesktopSession {
  protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped()) return;
        startWithKeyboard();
    }

    // The composite key dialog once it is on the display.
    std::optional<DesktopWindow> compositeDialog() {
        return waitForDialog([](const DesktopWindow& w) { return w.width > 300 && w.height > 200; });
    }

    // A click on the dialog's control placed by skinKey, and a moment for the dialog to take it.
    void click(const DesktopWindow& dialog, const std::string& skinKey) {
        ASSERT_TRUE(clickPlacement(dialog, kLayout, skinKey)) << skinKey;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // Sets the record-delays option as the user sees it stored.
    void setRecordDelays(const DesktopWindow& dialog, bool on) {
        const std::string name = languageText("MACRO_ACTION_RECORD_DELAY") + "=";
        const std::string stored = name + "sz:\"" + (on ? "1" : "0") + "\"";
        // Never stored reads as off.
        const bool absent = settings().find(name) == std::string::npos;
        if (settings().find(stored) != std::string::npos || (absent && !on)) return;
        click(dialog, "FUNC_MACRO_RECORD_DELAY");
        ASSERT_TRUE(WaitUntil([&] { return settings().find(stored) != std::string::npos; })) << settings();
    }

    // Sends "keydown" or "keyup" for each key with gapMs between them, and gives each recorded
    // action the range its delay must lie in: the X server stamps an event while the xdotool that
    // sends it runs, so the wait after event i lies between the end of its sending and the start of
    // the next one's, and the start of its sending and the end of the next one's (1 ms either way
    // for the server's whole milliseconds).
    std::vector<Expected> sendKeys(const std::vector<std::pair<MacroKey, bool>>& keys, int gapMs) {
        std::vector<Clock::time_point> before, after;
        for (const auto& [key, release] : keys) {
            before.push_back(Clock::now());
            xdotool({release ? "keyup" : "keydown", key.keysym});
            after.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
        auto ms = [](Clock::duration d) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
        };
        std::vector<Expected> out;
        for (size_t i = 0; i < keys.size(); ++i) {
            Expected e{keys[i].first, keys[i].second, 0, 0};
            if (i + 1 < keys.size()) {
                e.minDelay = static_cast<uint32_t>(std::max<long long>(ms(before[i + 1] - after[i]) - 1, 0));
                e.maxDelay = static_cast<uint32_t>(ms(after[i + 1] - before[i]) + 1);
            }
            out.push_back(e);
        }
        return out;
    }

    // Records keys into the selected macro: the record button, the keys, the record button again.
    std::vector<Expected> record(const DesktopWindow& dialog,
                                 const std::vector<std::pair<MacroKey, bool>>& keys, int gapMs) {
        const int recordings = logCount("macro recording on");
        click(dialog, "FUNC_MACRO_RECORD");
        // Logged once the recorder holds the keyboard.
        EXPECT_TRUE(WaitUntil([&] { return logCount("macro recording on") > recordings; })) << log();
        std::vector<Expected> sent = sendKeys(keys, gapMs);
        click(dialog, "FUNC_MACRO_RECORD");
        EXPECT_TRUE(WaitUntil([&] { return logCount("macro recording off") > recordings; })) << log();
        return sent;
    }

    std::string macroName(int n) { return languageText("MACRO_NEW_PREFIX") + std::to_string(n); }

    void applyInMainWindow() {
        ASSERT_TRUE(clickControl(kMainApply));
        ASSERT_TRUE(waitForLog("apply 1 1")) << log();
    }
};

// With the delays off every recorded wait is 50 ms and the last action's is 0.
std::vector<Expected> FixedDelays(std::vector<Expected> actions) {
    for (size_t i = 0; i < actions.size(); ++i) {
        const uint32_t d = i + 1 == actions.size() ? 0 : 50;
        actions[i].minDelay = actions[i].maxDelay = d;
    }
    return actions;
}

TEST_F(MacroFlows, AMacroRecordedWithAndWithoutDelaysPlaysFromTheKeyItWasGiven) {
    const auto dialog = openKeyEditor(kButtonA, 0x1E);
    ASSERT_TRUE(dialog) << log();
    click(*dialog, "CONTROL_MACRO");
    click(*dialog, "FUNC_MACRO_ADD");

    // Delays on: A tapped, then Shift held over a tap of B, each event 120 ms after the one before.
    setRecordDelays(*dialog, true);
    std::vector<Expected> actions = record(
        *dialog, {{kA, false}, {kA, true}, {kShiftL, false}, {kB, false}, {kB, true}, {kShiftL, true}}, 120);
    // Delays off, recorded after the last row: F5, Print Screen (its press is not taken, as a key
    // that reports only its release; the recorder puts a press row in before the release) and the
    // Windows key, which the recorder holds for itself with its keyboard grab.
    setRecordDelays(*dialog, false);
    const auto fixed = record(
        *dialog,
        {{kF5, false}, {kF5, true}, {kPrint, false}, {kPrint, true}, {kSuperL, false}, {kSuperL, true}}, 80);
    // The last action of the first recording waits 50 ms now: a row was recorded after it.
    actions.back().minDelay = actions.back().maxDelay = 50;
    for (const Expected& e : FixedDelays(fixed)) actions.push_back(e);

    click(*dialog, "CONTROL2_APPLY");
    click(*dialog, "CONTROL_CANCEL");  // the dialog's Apply has stored everything
    ASSERT_TRUE(waitUntilClosed(*dialog)) << log();
    applyInMainWindow();

    const KeyboardMemory memory = keyboard();
    const Bytes& macroMemory = memory.macroMemory;
    ASSERT_GT(memory.deviceInfo.size(), 11u);
    const Bytes expected = PackMacros({{macroName(1), actions}}, memory.deviceInfo[11] * 128u, macroMemory);
    ASSERT_GE(macroMemory.size(), expected.size());
    EXPECT_EQ(Hex(Bytes(macroMemory.begin(), macroMemory.begin() + static_cast<long>(expected.size()))),
              Hex(expected));
    for (size_t i = 0; i + 1 < actions.size(); ++i) {
        const size_t at = 16 + 2 + 4 + 4 * i;
        const unsigned units = (macroMemory[at] | macroMemory[at + 1] << 8) & 0xFFF;
        EXPECT_TRUE(units >= actions[i].minDelay / 10 && units <= actions[i].maxDelay / 10)
            << "action " << i << ": " << units * 10 << " ms, sent " << actions[i].minDelay << ".."
            << actions[i].maxDelay;
    }

    // Key A plays macro 0; every other position keeps its default action.
    Bytes table = memory.defaultKeyActions;
    ASSERT_TRUE(ReplaceAction(table, {kA.type, kA.b1, kA.b2}, {5, 1, 0}));
    EXPECT_EQ(Hex(memory.keyActions.at(static_cast<size_t>(memory.activeProfile()))), Hex(table));
}

TEST_F(MacroFlows, MacrosEditedAloneReachTheKeyboardInListOrder) {
    ASSERT_TRUE(clickControl(kMacroButton));
    const auto dialog = compositeDialog();
    ASSERT_TRUE(dialog) << log();
    setRecordDelays(*dialog, false);
    click(*dialog, "FUNC_MACRO_ADD");
    const auto first = record(*dialog, {{kB, false}, {kB, true}}, 60);
    click(*dialog, "FUNC_MACRO_ADD");
    const auto second = record(*dialog, {{kShiftL, false}, {kA, false}, {kA, true}, {kShiftL, true}}, 60);
    click(*dialog, "CONTROL_OK");
    ASSERT_TRUE(waitUntilClosed(*dialog)) << log();
    applyInMainWindow();

    const KeyboardMemory memory = keyboard();
    const Bytes& macroMemory = memory.macroMemory;
    ASSERT_GT(memory.deviceInfo.size(), 11u);
    const Bytes expected =
        PackMacros({{macroName(1), FixedDelays(first)}, {macroName(2), FixedDelays(second)}},
                   memory.deviceInfo[11] * 128u, {});
    ASSERT_GE(macroMemory.size(), expected.size());
    EXPECT_EQ(Hex(Bytes(macroMemory.begin(), macroMemory.begin() + static_cast<long>(expected.size()))),
              Hex(expected));
    // The macro button edits G9 of bank A, which now plays the macro selected last; its position,
    // where the keyboard's default table has one, plays macro 1. Every other position keeps its
    // default action.
    Bytes table = memory.defaultKeyActions;
    ReplaceAction(table, {6, 0xA2, 9}, {5, 1, 1});
    EXPECT_EQ(Hex(memory.keyActions.at(static_cast<size_t>(memory.activeProfile()))), Hex(table));
}

}  // namespace
}  // namespace keyvane::test

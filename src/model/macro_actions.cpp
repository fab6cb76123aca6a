/*
 * Edits a macro's fixed action array in place, shifting rows so that the used ones stay contiguous
 * from the start. Each row operation checks its row against the clamped action count before
 * touching the array. RecordKeyEvent turns event times into delays and hands them to InsertAction,
 * which moves each delay to the row it belongs to. The recorder's clock carries the last event
 * time from one call to the next.
 */
#include "model/macro_actions.h"

#include <algorithm>

#include "model/decimal_text.h"

namespace keyvane {

std::optional<TypedDelay> DelayFromText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // The limit is one above the cap so that a text over 40000 can still be told from exactly
    // 40000 below.
    const std::optional<uint64_t> value = DecimalUpTo(text, kMaxMacroDelayMs + 1);
    if (!value) return std::nullopt;
    const uint32_t delay = ClampMacroDelay(*value);
    // Typing 1239 gives 1230, and anything below 10 gives 0.
    return TypedDelay{delay - delay % 10, *value > kMaxMacroDelayMs};
}

namespace {

bool InRange(const MacroRecord& macro, int row) {
    return row >= 0 && static_cast<size_t>(row) < MacroActionCount(macro);
}

}  // namespace

bool SetActionDelay(MacroRecord& macro, int row, uint32_t delayMs) {
    if (!InRange(macro, row)) return false;
    macro.actions[row].delay = delayMs;
    return true;
}

bool SetActionKey(MacroRecord& macro, int row, KeyCode key) {
    if (!InRange(macro, row)) return false;
    macro.actions[row].key = key;
    return true;
}

bool SetActionRelease(MacroRecord& macro, int row, bool release) {
    if (!InRange(macro, row)) return false;
    macro.actions[row].release = release ? 1 : 0;
    return true;
}

bool DeleteAction(MacroRecord& macro, int row) {
    if (!InRange(macro, row)) return false;
    const size_t count = MacroActionCount(macro);
    // The rows move towards the front, so a forward copy is right for the overlapping ranges. For
    // the last row the range is empty.
    std::copy(macro.actions + row + 1, macro.actions + count, macro.actions + row);
    macro.actions[count - 1] = MacroAction{};
    macro.actionCount = static_cast<uint16_t>(count - 1);
    return true;
}

void ClearActions(MacroRecord& macro) {
    std::fill(macro.actions, macro.actions + kMaxMacroActions, MacroAction{});
    macro.actionCount = 0;
}

int MoveAction(MacroRecord& macro, int row, MoveTo where) {
    if (!InRange(macro, row)) return -1;
    const int last = static_cast<int>(MacroActionCount(macro)) - 1;
    int to = row;
    switch (where) {
        case MoveTo::Top: to = 0; break;
        case MoveTo::Up: to = std::max(row - 1, 0); break;
        case MoveTo::Down: to = std::min(row + 1, last); break;
        case MoveTo::Bottom: to = last; break;
    }
    MacroAction* a = macro.actions;
    // Rotating moves one row and keeps the order of the rest: in A B C D, row 2 sent to the top
    // gives C A B D. Delays travel with their rows.
    if (to < row) std::rotate(a + to, a + row, a + row + 1);
    if (to > row) std::rotate(a + row, a + row + 1, a + to + 1);
    return to;
}

int InsertAction(MacroRecord& macro, int selected, MacroAction action) {
    const size_t count = MacroActionCount(macro);
    if (count >= kMaxMacroActions) return -1;
    if (action.release > 1) action.release = 0;
    const int at = InRange(macro, selected) ? selected + 1 : static_cast<int>(count);
    // Copying from the back keeps the overlapping rows intact, and the full check above guarantees
    // a slot for the last one.
    std::copy_backward(macro.actions + at, macro.actions + count, macro.actions + count + 1);
    // Only an empty list gives 0 here, because a valid selection inserts at 1 or later.
    if (at == 0) {
        action.delay = 0;
    } else {
        // A delay is the wait after its action, so the time before the new key belongs to the
        // previous row. Inserting 120 after a row holding 50 leaves 120 there and 50 in the new
        // row.
        std::swap(action.delay, macro.actions[at - 1].delay);
    }
    macro.actions[at] = action;
    macro.actionCount = static_cast<uint16_t>(count + 1);
    return at;
}

int RecordKeyEvent(MacroRecord& macro, int selected, KeyCode key, bool release, uint64_t timeMs,
                   RecordClock& clock) {
    const uint64_t elapsed = timeMs > clock.lastEventMs ? timeMs - clock.lastEventMs : 0;
    // The clock never runs backwards, and it advances even when the list turns out to be full.
    clock.lastEventMs = std::max(clock.lastEventMs, timeMs);
    // With recordDelays off the measured time is ignored; otherwise it is capped before narrowing
    // so that a long pause cannot wrap to a short one.
    auto delay = [&clock](uint64_t measured) {
        return clock.recordDelays ? static_cast<uint32_t>(std::min<uint64_t>(measured, UINT32_MAX))
                                  : kFixedRecordDelayMs;
    };
    // A key that reports only its release: its press goes in first, at the measured time, and
    // the release follows it 2 ms later (the press row holds that short wait).
    uint64_t gap = elapsed;
    int row = selected;
    if (IsReleaseOnlyKey(key)) {
        const int pressed = InsertAction(macro, row, MacroAction{delay(elapsed), key, 0});
        if (pressed < 0) return -1;
        row = pressed;
        gap = kInsertedPressDelayMs;
    }
    const int inserted =
        InsertAction(macro, row, MacroAction{delay(gap), key, static_cast<uint16_t>(release ? 1 : 0)});
    return inserted >= 0 ? inserted : row == selected ? -1 : row;
}

}  // namespace keyvane

#pragma once
// Edits of one macro's action list, as the macro page and its recorder make them. Every function
// keeps actionCount within 0..2000 and ignores rows out of range.
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/key_table.h"
#include "model/macro_records.h"

namespace keyvane {

// The delay recorded between keys while the record-delays option is off.
inline constexpr uint32_t kFixedRecordDelayMs = 50;
// The delay given to the press put before a key that reports only its release.
inline constexpr uint32_t kInsertedPressDelayMs = 2;

// A delay typed into the list: an unsigned decimal number (surrounding blanks allowed), capped
// at 40000 and cut down to a multiple of 10. Nothing for other text, which leaves the delay as it
// was.
struct TypedDelay {
    uint32_t delayMs;
    bool capped;  // the text said more than 40000: the screen tells the user
};
std::optional<TypedDelay> DelayFromText(std::string_view text);

bool SetActionDelay(MacroRecord& macro, int row, uint32_t delayMs);
bool SetActionKey(MacroRecord& macro, int row, KeyCode key);
bool SetActionRelease(MacroRecord& macro, int row, bool release);
// Removes one row. False for a row out of range.
bool DeleteAction(MacroRecord& macro, int row);
void ClearActions(MacroRecord& macro);

enum class MoveTo { Top, Up, Down, Bottom };
// Moves a row; its new position (-1 for a row out of range).
int MoveAction(MacroRecord& macro, int row, MoveTo where);

// Inserts an action after row selected (at the end when selected is -1 or out of range). The
// new row's delay goes to the row before it, which hands its own delay on to the new row; a
// new first row waits 0. A release above 1 counts as a press. The new row's position; -1 when
// the macro already holds 2000 actions.
int InsertAction(MacroRecord& macro, int selected, MacroAction action);

// The recorder's state between key events of one recording.
struct RecordClock {
    uint64_t lastEventMs = 0;  // the time of the last recorded event (or the start)
    bool recordDelays = false;
};

// Records a key event at timeMs after row selected; delays are the time since the last event,
// or 50 each with the record-delays option off. A key that reports only its release gets its
// press inserted first, at the measured time, with a 2 ms wait before the release. An event older
// than the last one counts as 0 ms. The position of the last row inserted, -1 when nothing fitted.
int RecordKeyEvent(MacroRecord& macro, int selected, KeyCode key, bool release, uint64_t timeMs,
                   RecordClock& clock);

}  // namespace keyvane

#pragma once
// Macros: named, timed lists of key presses and releases. A MacroRecord has one fixed layout in
// memory, in profile files and in the upload snapshot. Key entries refer to a macro by its id;
// the keyboard knows it by its position in the table.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/config_image.h"

namespace keyvane {

inline constexpr size_t kMaxMacros = 100;
inline constexpr size_t kMaxMacroActions = 2000;
inline constexpr size_t kMacroNameUnits = 250;     // UTF-16 units of the name field
inline constexpr size_t kMaxMacroNameChars = 249;  // a NUL always follows
inline constexpr uint32_t kMaxMacroDelayMs = 40000;

struct MacroAction {
    uint32_t delay;    // milliseconds to wait after this action
    uint16_t key;      // KeyCode pressed or released
    uint16_t release;  // 0 press, 1 release
};
static_assert(sizeof(MacroAction) == 8);

struct MacroRecord {
    char16_t name[kMacroNameUnits];  // UTF-16, NUL-terminated
    uint8_t cycles;                  // how many times the keyboard plays it per press
    uint8_t reserved0;
    uint16_t isNew;  // 1 while an editor's new macro is not applied; 0 in tables and files
    uint16_t playMode;
    uint16_t id;  // 1..100, unique within the table
    uint16_t actionCount;
    uint16_t reserved1;
    MacroAction actions[kMaxMacroActions];
};
static_assert(sizeof(MacroRecord) == 16512);
static_assert(offsetof(MacroRecord, cycles) == 500 && offsetof(MacroRecord, isNew) == 502 &&
              offsetof(MacroRecord, id) == 506 && offsetof(MacroRecord, actionCount) == 508 &&
              offsetof(MacroRecord, actions) == 512);

inline constexpr uint32_t kMacroRecordBytes = sizeof(MacroRecord);

// The macros of the working configuration, in the order the keyboard numbers them. Replaced as
// a whole, never resized in place.
struct MacroTable {
    std::vector<MacroRecord> records;
    uint16_t macroCount() const { return static_cast<uint16_t>(records.size()); }
};

// Records come from files and the keyboard: these read them without trusting their counts.
// Number of meaningful actions: actionCount, at most 2000.
size_t MacroActionCount(const MacroRecord& record);
// The name up to its NUL, at most 249 characters, as UTF-16.
std::u16string_view MacroRecordName(const MacroRecord& record);
// Sets the name, cut to 249 UTF-16 units (a surrogate pair is never split), NUL-filled.
void SetMacroRecordName(MacroRecord& record, std::u16string_view name);
// The same in UTF-8, the form the screens use.
std::string MacroName(const MacroRecord& record);
void SetMacroName(MacroRecord& record, std::string_view name);

// Packed size of a macro table in the keyboard's macro memory.
struct MacroBudgetSizes {
    uint32_t withoutNames;  // 16 + 2n + sum(4 + 4 * actions)
    uint32_t withNames;     // plus sum(2 * name length)
};
MacroBudgetSizes MacroBudgetOf(std::span<const MacroRecord> macros);

// Position of the first of macros with that id; 0 when none.
uint16_t MacroPositionIn(std::span<const MacroRecord> macros, uint32_t id);

// Operations on the working configuration's table (see working_config.h for the locks).
// Frees the table.
void FreeMacroTable();
// MacroPositionIn the working table. Takes workingLock.
uint16_t MacroIndexById(uint16_t id);
// Id of the record at position; 0 when out of range. Takes workingLock.
uint16_t MacroIdAt(int position);
// The name of the macro with that id (UTF-8); empty when none. Caller holds workingLock.
std::string MacroNameById(uint16_t id);
// Installs records as the table, under workingLock. False when there are more than 100.
bool ReplaceMacroTable(std::vector<MacroRecord> records);
// Budget of the upload snapshot's macros, under snapshotLock.
MacroBudgetSizes MacroBudget();

// Editor rules.
// The smallest id in 1..100 that no macro of list uses; 0 when all are taken.
uint16_t NewMacroId(std::span<const MacroRecord> list);
// A new macro: all zero, then name, cycles 1, isNew 1, the id.
MacroRecord NewMacro(std::u16string_view name, uint16_t id);
MacroRecord NewMacro(std::string_view name, uint16_t id);
// Default name of a new macro: prefix followed by the next counter value in decimal ("%s%d").
// The counter restarts at 0 when the list is empty and is increased before each use; a value
// whose name begins some name of the list (ASCII case-insensitive) is skipped.
std::string NextDefaultMacroName(int& counter, std::string_view prefix, std::span<const std::string> listNames);
// Delay typed into the editor, capped at 40000 ms.
uint32_t ClampMacroDelay(uint64_t delayMs);

}  // namespace keyvane

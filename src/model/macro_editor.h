#pragma once
// The macro editor's private copies of the macro table: what the macro page adds, renames and
// deletes until the dialog's Apply stores them. Apply also settles every play-macro key entry
// whose macro went away.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/macro_records.h"

namespace keyvane {

// AddMacro's answer when the list already holds the most macros allowed.
inline constexpr int MacroListFull = -1;

class MacroEditor {
  public:
    // Copies of the working configuration's macros in table order, isNew cleared. Takes
    // workingLock.
    void Load();
    void Clear() { copies_.clear(); }

    const std::vector<MacroRecord>& Copies() const { return copies_; }
    int Count() const { return static_cast<int>(copies_.size()); }
    MacroRecord* At(int index);
    const MacroRecord* At(int index) const;
    // Position of the copy with that id; -1 when none.
    int IndexOfId(uint16_t id) const;

    // Appends a new macro named prefix followed by the next counter value, with the smallest free
    // id. Its position, or MacroListFull when 100 are listed.
    int AddMacro(std::string_view prefix);
    // The copy at index takes name (cut to 249 characters). With an empty list a new macro with
    // id 1 and that name is made instead. The renamed or new copy's position; -1 for an index out
    // of range.
    int Rename(int index, std::string_view name);
    // Removes the copy at index. The position to select next: the one before it, else the first,
    // -1 when the list is empty (or the index was out of range).
    int Delete(int index);
    // Whether deleting the copy at index needs the user's confirmation: it was applied before and
    // a play-macro entry of any profile block plays it. Takes workingLock.
    bool DeleteNeedsConfirmation(int index) const;
    // The copies were stored as the table: none of them is new any more.
    void MarkApplied();

  private:
    std::vector<MacroRecord> copies_;
    int newMacroCounter_ = 0;
};

// Whether a play-macro entry of the working image (every profile block) plays the macro with that
// id. Takes workingLock.
bool IsMacroUsedByKey(uint16_t id);

// Stores copies as the working configuration's macro table (isNew cleared), after settling the
// play-macro entries of all 2048 key entries: an entry without a macro (value 0) plays the first
// copy; an entry whose id no copy has, or whose copy is new (an id reused by a macro made since
// the last Apply), gets its factory action back (kind 0). Under workingLock. The number of
// entries changed; -1, with nothing changed, when there is no working image, more than 100
// copies or no memory for the new table.
int ApplyMacros(const std::vector<MacroRecord>& copies);

}  // namespace keyvane

/*
 * Keeps edits in private copies, apart from the working configuration, until ApplyMacros stores
 * them. Load takes the copies under workingLock, and the editing methods then change only those.
 * The isNew flag links the steps: ApplyMacros reads it to spot reused ids, so MarkApplied must
 * come after it, not before.
 */
#include "model/macro_editor.h"

#include <mutex>
#include <new>

#include "model/working_config.h"

namespace keyvane {

void MacroEditor::Load() {
    std::lock_guard lock(workingLock);
    copies_ = Working().macros.records;
    for (MacroRecord& m : copies_) m.isNew = 0;
}

MacroRecord* MacroEditor::At(int index) {
    return index >= 0 && index < Count() ? &copies_[static_cast<size_t>(index)] : nullptr;
}

const MacroRecord* MacroEditor::At(int index) const {
    return index >= 0 && index < Count() ? &copies_[static_cast<size_t>(index)] : nullptr;
}

int MacroEditor::IndexOfId(uint16_t id) const {
    for (int i = 0; i < Count(); ++i)
        if (copies_[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

int MacroEditor::AddMacro(std::string_view prefix) {
    if (copies_.size() >= kMaxMacros) return MacroListFull;
    std::vector<std::string> names;
    names.reserve(copies_.size());
    for (const MacroRecord& m : copies_) names.push_back(MacroName(m));
    const std::string name = NextDefaultMacroName(newMacroCounter_, prefix, names);
    // The list holds fewer than 100 macros here, so an id in 1..100 is free and NewMacroId does
    // not return 0.
    copies_.push_back(NewMacro(name, NewMacroId(copies_)));
    return Count() - 1;
}

int MacroEditor::Rename(int index, std::string_view name) {
    // With an empty list the index is not looked at, so even -1 creates a macro.
    if (copies_.empty()) {
        copies_.push_back(NewMacro(name, 1));
        return 0;
    }
    MacroRecord* m = At(index);
    if (!m) return -1;
    SetMacroName(*m, name);
    return index;
}

int MacroEditor::Delete(int index) {
    if (!At(index)) return -1;
    copies_.erase(copies_.begin() + index);
    if (copies_.empty()) return -1;
    // Deleting position 2 selects 1; deleting position 0 selects the macro that moved up into its
    // place.
    return index > 0 ? index - 1 : 0;
}

bool MacroEditor::DeleteNeedsConfirmation(int index) const {
    const MacroRecord* m = At(index);
    // A new copy may have taken the id of a deleted macro that keys still play, so a match on the
    // id alone would not mean this copy is in use. Testing isNew first also spares the scan.
    return m && m->isNew == 0 && IsMacroUsedByKey(m->id);
}

void MacroEditor::MarkApplied() {
    for (MacroRecord& m : copies_) m.isNew = 0;
}

bool IsMacroUsedByKey(uint16_t id) {
    std::lock_guard lock(workingLock);
    const ConfigImage* image = Working().image.get();
    if (!image) return false;
    for (const KeyEntry& e : image->entries)
        if (e.kind == KindPlayMacro && e.value == id) return true;
    return false;
}

int ApplyMacros(const std::vector<MacroRecord>& copies) {
    if (copies.size() > kMaxMacros) return -1;
    // Up to 1.6 MB: when it cannot be had, the table and the key entries stay as they were.
    std::vector<MacroRecord> table;
    try {
        table = copies;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Only the table loses its flags; the lookup below searches copies, where isNew still tells
    // new macros from applied ones.
    for (MacroRecord& m : table) m.isNew = 0;

    std::lock_guard lock(workingLock);
    ConfigImage* image = Working().image.get();
    if (!image) return -1;
    auto copyWithId = [&copies](uint32_t id) -> const MacroRecord* {
        for (const MacroRecord& m : copies)
            if (m.id == id) return &m;
        return nullptr;
    };
    int changed = 0;
    for (KeyEntry& e : image->entries) {
        if (e.kind != KindPlayMacro) continue;
        // This entry is settled without the isNew test below, so it may play a new macro. With no
        // copies at all it falls through and becomes a default entry.
        if (e.value == 0 && !copies.empty()) {
            e.value = copies.front().id;
            ++changed;
            continue;
        }
        const MacroRecord* m = copyWithId(e.value);
        // If macro 3 was deleted and a new one received id 3, an entry still holding 3 meant the
        // old macro. Its value is left as it is and only the kind changes.
        if (!m || m->isNew == 1) {
            e.kind = KindDefault;
            ++changed;
        }
    }
    // The size check at the top matches the one in ReplaceMacroTable, so the table is not refused
    // after the entries were changed.
    ReplaceMacroTable(std::move(table));
    return changed;
}

}  // namespace keyvane

#include "model/macro_records.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "model/working_config.h"
#include "platform/text_encoding.h"

namespace keyvane {

size_t MacroActionCount(const MacroRecord& record) {
    // A stored count of 5000 reads as 2000, the size of the array.
    return std::min<size_t>(record.actionCount, kMaxMacroActions);
}

std::u16string_view MacroRecordName(const MacroRecord& record) {
    size_t length = 0;
    while (length < kMaxMacroNameChars && record.name[length] != 0) ++length;
    return {record.name, length};
}

void SetMacroRecordName(MacroRecord& record, std::u16string_view name) {
    size_t length = std::min(name.size(), kMaxMacroNameChars);
    // Cutting between the halves of a surrogate pair would leave half a character.
    if (length < name.size() && length > 0 && name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF) --length;
    // Clearing all 250 units first supplies the final NUL, as at most 249 are copied. The name
    // must not be a view into this same record, or it would be wiped before the copy.
    std::memset(record.name, 0, sizeof record.name);
    std::copy_n(name.data(), length, record.name);
}

std::string MacroName(const MacroRecord& record) { return Utf16ToUtf8(MacroRecordName(record)); }

void SetMacroName(MacroRecord& record, std::string_view name) { SetMacroRecordName(record, Utf8ToUtf16(name)); }

MacroBudgetSizes MacroBudgetOf(std::span<const MacroRecord> macros) {
    MacroBudgetSizes sizes{16, 0};
    uint32_t names = 0;
    for (const MacroRecord& m : macros) {
        // A macro with 3 actions adds 6 + 12 = 18 bytes, so alone it takes 34 with the fixed 16. A
        // two-unit name brings that to 38.
        sizes.withoutNames += 2 + 4 + 4 * static_cast<uint32_t>(MacroActionCount(m));
        names += 2 * static_cast<uint32_t>(MacroRecordName(m).size());
    }
    sizes.withNames = sizes.withoutNames + names;
    return sizes;
}

void FreeMacroTable() {
    std::lock_guard lock(workingLock);
    // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
    std::vector<MacroRecord>().swap(Working().macros.records);
}

uint16_t MacroPositionIn(std::span<const MacroRecord> macros, uint32_t id) {
    for (size_t i = 0; i < macros.size(); ++i)
        if (macros[i].id == id) return static_cast<uint16_t>(i);
    return 0;
}

uint16_t MacroIndexById(uint16_t id) {
    std::lock_guard lock(workingLock);
    return MacroPositionIn(Working().macros.records, id);
}

uint16_t MacroIdAt(int position) {
    std::lock_guard lock(workingLock);
    const auto& records = Working().macros.records;
    if (position < 0 || static_cast<size_t>(position) >= records.size()) return 0;
    return records[position].id;
}

std::string MacroNameById(uint16_t id) {
    std::lock_guard lock(workingLock);
    for (const MacroRecord& m : Working().macros.records)
        if (m.id == id) return MacroName(m);
    return {};
}

bool ReplaceMacroTable(std::vector<MacroRecord> records) {
    if (records.size() > kMaxMacros) return false;
    std::lock_guard lock(workingLock);
    Working().macros.records = std::move(records);
    return true;
}

MacroBudgetSizes MacroBudget() {
    std::lock_guard lock(snapshotLock);
    return MacroBudgetOf(Snapshot().macros);
}

uint16_t NewMacroId(std::span<const MacroRecord> list) {
    // Indexed directly by id, with place 0 unused. Ids outside 1..100 are passed over, which keeps
    // the writes inside the array. With 1, 2 and 4 taken the answer is 3.
    bool used[kMaxMacros + 1] = {};
    for (const MacroRecord& m : list)
        if (m.id >= 1 && m.id <= kMaxMacros) used[m.id] = true;
    for (uint16_t id = 1; id <= kMaxMacros; ++id)
        if (!used[id]) return id;
    return 0;
}

MacroRecord NewMacro(std::u16string_view name, uint16_t id) {
    MacroRecord record;
    // Everything not set below stays zero, including the action count, the play mode and the
    // reserved fields.
    std::memset(&record, 0, sizeof record);
    SetMacroRecordName(record, name);
    record.cycles = 1;
    record.isNew = 1;
    record.id = id;
    return record;
}

MacroRecord NewMacro(std::string_view name, uint16_t id) { return NewMacro(Utf8ToUtf16(name), id); }

namespace {

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only A to Z are folded, so the bytes of other UTF-8 characters must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::string NextDefaultMacroName(int& counter, std::string_view prefix, std::span<const std::string> listNames) {
    // The caller keeps the counter between calls, so numbers of deleted macros are not offered
    // again until the list is empty.
    if (listNames.empty()) counter = 0;
    for (;;) {
        ++counter;
        std::string name = std::string(prefix) + std::to_string(counter);
        // The test is for a prefix, not equality: with "macro12" listed, "Macro1" counts as taken
        // and "Macro2" is the next one tried.
        bool taken = std::any_of(listNames.begin(), listNames.end(),
                                 [&](const std::string& n) { return StartsWithIgnoringAsciiCase(n, name); });
        if (!taken) return name;
    }
}

uint32_t ClampMacroDelay(uint64_t delayMs) {
    // The cap is applied in 64 bits, before narrowing; otherwise 4294967296 would turn into 0.
    return static_cast<uint32_t>(std::min<uint64_t>(delayMs, kMaxMacroDelayMs));
}

}  // namespace keyvane

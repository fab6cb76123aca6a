// The macro memory comes from the keyboard: any bytes must decode without reading outside them.
// Whatever decodes must encode (with names) to a memory that decodes to the same macros; an
// action whose operands name a key a macro cannot send (action types 5 to 7 name keyboard
// functions) comes back as no key.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/macro_memory.h"
#include "fuzz_check.h"

namespace {

bool SameMacro(const keyvane::MacroRecord& a, const keyvane::MacroRecord& b) {
    if (a.cycles != b.cycles || a.id != b.id || a.actionCount != b.actionCount) return false;
    if (keyvane::MacroRecordName(a) != keyvane::MacroRecordName(b)) return false;
    for (size_t i = 0; i < a.actionCount; ++i) {
        const keyvane::MacroAction& x = a.actions[i];
        const keyvane::MacroAction& y = b.actions[i];
        const keyvane::KeyCode key = keyvane::MacroKeyAction(x.key).type ? x.key : 0;
        if (x.delay != y.delay || y.key != key || x.release != y.release) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keyvane;
    const std::span<const uint8_t> memory(data, size);
    const auto header = ReadMacroMemoryHeader(memory);
    FUZZ_CHECK((size >= kMacroMemoryHeaderSize) == header.has_value());

    const auto decoded = DecodeMacroMemory(memory, "M");
    if (!decoded) return 0;
    FUZZ_CHECK(decoded->size() == header->count && decoded->size() <= kMaxMacros);
    for (const MacroRecord& m : *decoded)
        FUZZ_CHECK(m.actionCount <= kMaxMacroActions);

    // The keyboard's memory is addressed with 16 bits; larger sets are never encoded.
    const MacroBudgetSizes sizes = MacroBudgetOf(*decoded);
    if (sizes.withNames > 0xFFFF) return 0;
    const std::vector<uint8_t> encoded = EncodeMacroMemory(*decoded, true);
    FUZZ_CHECK(encoded.size() == sizes.withNames);
    const auto again = DecodeMacroMemory(encoded, "M");
    FUZZ_CHECK(again && again->size() == decoded->size());
    for (size_t i = 0; i < decoded->size(); ++i)
        FUZZ_CHECK(SameMacro((*decoded)[i], (*again)[i]));
    return 0;
}

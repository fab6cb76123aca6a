#pragma once
// The live macro memory budget the macro page shows: the bytes the macros take in the keyboard's
// macro memory against the capacity the keyboard reported.
#include <cstdint>
#include <span>

#include "model/macro_records.h"

namespace keyvane {

enum class BudgetState {
    Unknown,    // no capacity known (no keyboard read yet)
    Fits,       // fits with the names
    NamesDropped,  // fits only without the names
    TooBig,     // does not fit even without the names
};

struct MacroBudgetView {
    BudgetState state;
    uint32_t usedBytes;  // what will be written: with names unless they are dropped
    uint32_t capacityBytes;
};

// The state of macros against capacity bytes (0: not known), decided as the upload decides it.
MacroBudgetView MacroBudgetAgainst(std::span<const MacroRecord> macros, uint32_t capacity);

}  // namespace keyvane

/*
 * Compares the size with names first, then without, and reports the first that fits; a capacity of
 * 0 is answered beforehand because it would otherwise count as too big.
 */
#include "model/macro_budget.h"

namespace keyvane {

MacroBudgetView MacroBudgetAgainst(std::span<const MacroRecord> macros, uint32_t capacity) {
    const MacroBudgetSizes sizes = MacroBudgetOf(macros);
    if (capacity == 0) return {BudgetState::Unknown, sizes.withNames, 0};
    if (sizes.withNames <= capacity) return {BudgetState::Fits, sizes.withNames, capacity};
    if (sizes.withoutNames <= capacity) return {BudgetState::NamesDropped, sizes.withoutNames, capacity};
    return {BudgetState::TooBig, sizes.withoutNames, capacity};
}

}  // namespace keyvane

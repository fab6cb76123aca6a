#pragma once
// What the key-table tests ask of a record: is it an empty slot of the table?
#include "model/key_table.h"

namespace keyvane::test {

inline bool IsEmpty(const KeyInfo& key) {
    return key.choiceIndex == EmptyChoice;
}

}  // namespace keyvane::test

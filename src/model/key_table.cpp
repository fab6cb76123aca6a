/*
 * Resolves codes and choice indices against KeyTable, with one shared empty record standing in for
 * slots past its end.
 */
#include "model/key_table.h"

#include "model/key_table_data.h"

namespace keyvane {

namespace {

constexpr KeyInfo EmptyKey{};

}  // namespace

const std::array<KeyInfo, KeyTableSize> KeyTable = key_table_data::KeyTableData;

const KeyInfo& KeyInfoFromCode(KeyCode code) {
    const KeySlot slot = SlotFromCode(code);
    return slot < KeyTableSize ? KeyTable[slot] : EmptyKey;
}

KeyChoiceIndex ChoiceFromCode(KeyCode code) {
    return KeyInfoFromCode(code).choiceIndex;
}

KeyCode CodeFromChoice(KeyChoiceIndex choice) {
    // Lowest slot first: choice 103 is in slots 0x36 and 0xB6 and gives code 0x036.
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        if (KeyTable[slot].choiceIndex == choice) return CodeFromSlot(slot);
    }
    return 0;
}

}  // namespace keyvane

#pragma once
// The names shown for keys, read from the language file under the key's text key. The
// English names of KeyTable are reference texts only; the wording lives in the language files.
#include <cstddef>
#include <string>
#include <vector>

#include "model/key_table.h"

namespace keyvane {

// The buffer size, in UTF-16 units with the terminator, that key names are shown in.
inline constexpr std::size_t KeyNameCapacity = 260;

// Display name of a key in the current language: its TEXT entry ("#Error" when absent); when
// the key has no text key or the entry is empty, "UNKNOWN_KEY" formatted with the code. Cut to
// capacity - 1 UTF-16 units without splitting a character.
std::string KeyName(KeyCode code, std::size_t capacity = KeyNameCapacity);
// The same from texts already read (for callers naming many keys at once).
class LangTexts;
std::string KeyName(KeyCode code, const LangTexts& texts, std::size_t capacity = KeyNameCapacity);

// Name of the key-choice list item: the TEXT entry of the lowest slot with that choice index;
// empty when no slot has it or the slot has no text key.
std::string KeyChoiceName(KeyChoiceIndex choice);

// Every text key the key names read: the distinct text keys of KeyTable and MediaKeyList in
// slot order, then "UNKNOWN_KEY". Both language files must hold them all.
std::vector<std::string> KeyTextKeys();

}  // namespace keyvane

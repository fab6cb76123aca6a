#pragma once
// The options that only inform: --help (-h) prints the usage, --version the version. Either
// ends the process before it touches the running instance, the display or the keyboard.
#include <optional>

namespace keyvane {

// The exit code when an argument asks for the usage or the version (printed on standard
// output); nothing when the program is to start.
std::optional<int> AnswerInformationOption(int argc, char** argv);

}  // namespace keyvane

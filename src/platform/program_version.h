#pragma once
// The program's version, the same for every program of the build and for its package:
// <release>+git<commits>.<hash> in a git checkout, the plain release number elsewhere.

namespace keyvane {

const char* ProgramVersion();

}  // namespace keyvane

#pragma once
#include <QIcon>

namespace keyvane {
// The program's icons by number: 128 (no keyboard), 141 (connected), 142 (signalled).
QIcon ProgramIcon(int number);
}  // namespace keyvane

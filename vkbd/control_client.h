#pragma once
// "keyvane-vkbd ctl ...": sends one command to a running virtual keyboard and prints its reply.
#include "options.h"

namespace keyvane::vkbd {

// Returns the process's exit code: 0 when the keyboard carried the command out.
int RunControl(const Options& options);

}  // namespace keyvane::vkbd

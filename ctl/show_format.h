#pragma once
// What a profile file holds, for people (text) and for programs (JSON): the header, the assigned
// keys and G keys of each profile block with what they do, the macros with their actions, and
// the strings of launch-program and text-block keys.
#include <string>
#include <vector>

#include "device/default_key_actions.h"
#include "model/working_config.h"

namespace keyvane::ctl {

std::string ShowProfileText(const WorkingConfig& config, const std::string& path);
std::string ShowProfileJson(const WorkingConfig& config, const std::string& path);

// One warning (a language text) for each assignment of config that can never reach a keyboard
// whose default key action table is defaults.
std::vector<std::string> OffKeyboardWarnings(const WorkingConfig& config, const KeyActionTable& defaults);

}  // namespace keyvane::ctl

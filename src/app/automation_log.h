#pragma once
// A line-per-event record of what the user would see (message boxes, the window shown or hidden,
// the tray picture, the end of the program), written when KEYVANE_AUTOMATION_LOG names a file.
// End-to-end tests and scripted runs read it; while it is on, message boxes are answered at once
// with their default button instead of waiting for a person.
#include <string>

namespace keyvane {

bool AutomationLogEnabled();
void AutomationLog(const std::string& line);

}  // namespace keyvane

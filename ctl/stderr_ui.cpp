/*
 * Prints each message box to standard error and answers it at once without reading any input, so a
 * box never makes the program wait.
 */
#include "stderr_ui.h"

#include <cstdio>

namespace keyvane::ctl {

int StderrUi::messageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) {
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if (style.buttons == MessageBoxButtons::YesNo) return style.defaultNo ? IDNO : IDYES;
    return IDOK;
}

}  // namespace keyvane::ctl

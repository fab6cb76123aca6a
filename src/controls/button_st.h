#pragma once
// CButtonST: the class of the main window's hidden test button. Nothing configures it and it
// is never shown; a plain push button.
#include <QPushButton>

namespace keyvane {

class CButtonST : public QPushButton {
  public:
    using QPushButton::QPushButton;
};

}  // namespace keyvane

#pragma once
// BCMenu: the profile menu. Items and separators are added, checked, read and removed as on
// any popup menu; no item is owner-drawn, so it is a plain popup menu.
#include <QMenu>

namespace keyvane {

class BCMenu : public QMenu {
  public:
    using QMenu::QMenu;
};

}  // namespace keyvane

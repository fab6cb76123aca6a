#pragma once
// Keys the main window sees before its controls do. Return and Escape never reach the dialog
// (they would close it as a dialog's default and cancel keys); the arrow keys are kept from the
// effect list while it has the focus, so that they do not change the effect by accident;
// F1 opens the help.
#include <QObject>
#include <functional>

namespace keyvane {

class CBaseDialog;

class MainKeyFilter : public QObject {
public:
    MainKeyFilter(CBaseDialog* window, std::function<void()> onHelp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* watched) const;

    CBaseDialog* window_;
    std::function<void()> onHelp_;
};

}  // namespace keyvane

#pragma once
// The About dialog: what Keyvane is and who made it, in the language in force.
#include <QDialog>

class QLabel;
class QPushButton;

namespace keyvane {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
    // The language message: the texts of language index (any index other than 0 counts as 1).
    void applyLanguage(int index);

private:
    QLabel* description_;  // static 1206
    QLabel* copyright_;    // static 1205
    QPushButton* ok_;
};

}  // namespace keyvane

#pragma once
// The macro page of the composite key dialog: which macro a key plays and how many times. The
// page edits private copies of the macros; the dialog's Apply stores them.
#include <QObject>
#include <functional>
#include <vector>

#include "model/macro_records.h"
#include "model/skin_ini_file.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace keyvane {

class CBaseDialog;

class CompositeMacroPage : public QObject {
    Q_OBJECT
  public:
    explicit CompositeMacroPage(CBaseDialog* dlg);

    void place(const CIniFile& layout);
    void applyLanguage(int lang);
    void setVisible(bool visible);

    // Private copies of the working configuration's macros, the macro with id selected (the first
    // when none has it).
    void load(uint16_t selectId);
    // The selected macro's id; 0 when there is none.
    uint16_t selectedId() const;
    // The loop count shown.
    int loops() const;
    // The loop counts of the copies into the working configuration's macros, under workingLock.
    void store() const;

    std::function<void()> onModified;

  private:
    void showSelected();
    void onLoopsEdited(const QString& text);

    QLabel* nameLabel_;
    QComboBox* list_;
    QLabel* loopsLabel_;
    QLineEdit* loops_;
    std::vector<MacroRecord> copies_;
    int shownLoops_ = 1;
};

}  // namespace keyvane

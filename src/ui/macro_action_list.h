#pragma once
// The macro page's action list: one row per action of the selected macro (key, press or release,
// delay), edited in place, and the buttons that delete, clear and move rows. The rows show the
// macro record the page hands over; every edit goes into that record through the core.
#include <QObject>
#include <functional>

#include "model/macro_records.h"
#include "model/skin_ini_file.h"

class QComboBox;
class QLineEdit;

namespace keyvane {

class CBaseDialog;
class CPngButton;
class CReportCtrl;
class LangTexts;
class SkinImageSet;
enum class MoveTo;

class MacroActionList : public QObject {
    Q_OBJECT
  public:
    explicit MacroActionList(CBaseDialog* dlg);

    void place(const CIniFile& layout, const SkinImageSet& images);
    void applyLanguage(int lang);
    void setVisible(bool visible);

    // Shows the actions of macro (nullptr: none) and enables the buttons exactly when there is one.
    void show(MacroRecord* macro);
    // The macro's rows first..last changed or were inserted there: the list follows, and row
    // `select` becomes the selection, scrolled into view.
    void rowsInserted(int first, int count, int select);
    // The selected row; -1 when none.
    int selectedRow() const;
    CReportCtrl* list() const { return list_; }
    // The drop-down list over a key or action cell being chosen.
    QComboBox* cellChoice() const { return choice_; }

    std::function<void()> onModified;
    // A delay cell is about to be edited.
    std::function<void()> onDelayEditStarting;

  private:
    void showRow(int row, const LangTexts& texts);
    void refreshRows(int first, int last);
    void selectRow(int row);
    void deleteRow();
    void clearRows();
    void move(MoveTo where);
    int beginEdit(uint32_t* extraStyles);
    int commitDelay(QLineEdit* editBox);
    void openChoice(int row, int column);
    void choose(int index);
    void modified();

    CReportCtrl* list_;
    CPngButton* delete_;
    CPngButton* clear_;
    CPngButton* top_;
    CPngButton* up_;
    CPngButton* down_;
    CPngButton* bottom_;
    QComboBox* choice_;
    int choiceRow_ = -1;
    int choiceColumn_ = -1;
    MacroRecord* macro_ = nullptr;
    int lang_ = 0;
};

}  // namespace keyvane

#pragma once
// A list page of the composite key dialog: a hint and one drop-down list whose item number is the
// value the entry gets (the multimedia keys, the keyboard functions).
#include <QString>
#include <QStringList>
#include <string>

#include "model/skin_ini_file.h"

class QComboBox;
class QLabel;

namespace keyvane {

class CBaseDialog;

class CompositeListPage {
  public:
    // The controls hintId and listId on dlg, placed from the layout keys hintKey and listKey.
    CompositeListPage(CBaseDialog* dlg, int hintId, int listId, std::string hintKey, std::string listKey);

    void place(const CIniFile& layout);
    // The hint's text and the items, replacing any earlier ones; the selection is kept.
    void setTexts(const QString& hint, const QStringList& items);
    void setVisible(bool visible);
    void setHintHidden(bool hidden) { hintHidden_ = hidden; }
    // Selects item, or item 0 when there is no such item.
    void select(int item);
    int selected() const;

  private:
    QLabel* hint_;
    QComboBox* list_;
    std::string hintKey_;
    std::string listKey_;
    bool hintHidden_ = false;
};

// The items of the multimedia list (key names) and the function list, in language lang.
QStringList MediaListItems();
QStringList FunctionListItems(int lang);

}  // namespace keyvane

/*
 * Drives one hint label and one drop-down list whose row index is itself the value read back
 * through selected(). The two builders at the end supply rows in a fixed order, so row 0 of the
 * function list is the text numbered 1.
 */
#include "ui/composite_list_page.h"

#include <QComboBox>
#include <QLabel>

#include "controls/base_dialog.h"
#include "controls/skin_placement.h"
#include "model/composite_entry.h"
#include "model/key_names.h"
#include "model/lang_text.h"
#include "model/media_keys.h"

namespace keyvane {

CompositeListPage::CompositeListPage(CBaseDialog* dlg, int hintId, int listId, std::string hintKey,
                                     std::string listKey)
    : hint_(new QLabel(dlg)), list_(new QComboBox(dlg)), hintKey_(std::move(hintKey)), listKey_(std::move(listKey)) {
    hint_->setStyleSheet(QStringLiteral("color:#E4E4E4;background:transparent"));
    dlg->RegisterControl(hintId, hint_);
    dlg->RegisterControl(listId, list_);
}

void CompositeListPage::place(const CIniFile& layout) {
    PlaceControl(hint_, layout, "BUTTONINFO", hintKey_);
    PlaceControl(list_, layout, "BUTTONINFO", listKey_);
}

void CompositeListPage::setTexts(const QString& hint, const QStringList& items) {
    hint_->setText(hint);
    // clear() drops the current index to -1, so the row is remembered before the items are
    // replaced.
    const int keep = list_->currentIndex();
    list_->clear();
    list_->addItems(items);
    select(keep);
}

void CompositeListPage::setVisible(bool visible) {
    list_->setVisible(visible);
    // hintHidden_ is read only here, so a change made through setHintHidden() shows at the next
    // setVisible() call.
    hint_->setVisible(visible && !hintHidden_);
}

void CompositeListPage::select(int item) { list_->setCurrentIndex(item >= 0 && item < list_->count() ? item : 0); }

// An empty list has index -1, which is reported as 0, so a result of 0 does not prove that a row
// exists.
int CompositeListPage::selected() const { return list_->currentIndex() < 0 ? 0 : list_->currentIndex(); }

QStringList MediaListItems() {
    QStringList items;
    for (const MediaKey& key : MediaKeyList) items << QString::fromStdString(KeyName(key.code));
    return items;
}

QStringList FunctionListItems(int lang) {
    QStringList items;
    for (int i = 1; i <= KeyboardFunctionCount; ++i)
        items << QString::fromStdString(LangText("FUNC_KEY_DESC" + std::to_string(i), lang));
    return items;
}

}  // namespace keyvane

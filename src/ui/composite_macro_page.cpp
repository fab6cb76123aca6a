#include "ui/composite_macro_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <mutex>

#include "controls/base_dialog.h"
#include "controls/skin_placement.h"
#include "model/composite_entry.h"
#include "model/lang_text.h"
#include "model/working_config.h"

namespace keyvane {

CompositeMacroPage::CompositeMacroPage(CBaseDialog* dlg)
    : QObject(dlg),
      nameLabel_(new QLabel(dlg)),
      list_(new QComboBox(dlg)),
      loopsLabel_(new QLabel(dlg)),
      loops_(new QLineEdit(dlg)) {
    dlg->RegisterControl(1200, nameLabel_);
    dlg->RegisterControl(1126, list_);
    dlg->RegisterControl(1130, loopsLabel_);
    dlg->RegisterControl(1125, loops_);
    for (QLabel* label : {nameLabel_, loopsLabel_})
        label->setStyleSheet(QStringLiteral("color:#E4E4E4;background:transparent"));
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { showSelected(); });
    connect(loops_, &QLineEdit::textEdited, this, [this](const QString& text) { onLoopsEdited(text); });
}

void CompositeMacroPage::place(const CIniFile& layout) {
    PlaceControl(nameLabel_, layout, "BUTTONINFO", "MARCO_NAME_SETTING");
    PlaceControl(list_, layout, "BUTTONINFO", "FUNC_MACRO_LIST");
    PlaceControl(loopsLabel_, layout, "BUTTONINFO", "FUNC_MACRO_CYCLES_PROMPT");
    PlaceControl(loops_, layout, "BUTTONINFO", "FUNC_MACRO_CYCLES");
}

void CompositeMacroPage::applyLanguage(int lang) {
    nameLabel_->setText(QString::fromStdString(LangText("MACRO_NAME_SETTING", lang)));
    loopsLabel_->setText(QString::fromStdString(LangText("MACRO_CYCLES", lang)));
}

void CompositeMacroPage::setVisible(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{nameLabel_, list_, loopsLabel_, loops_}) w->setVisible(visible);
}

void CompositeMacroPage::load(uint16_t selectId) {
    {
        std::lock_guard lock(workingLock);
        copies_ = Working().macros.records;
    }
    const QSignalBlocker block(list_);
    list_->clear();
    int selected = 0;
    for (size_t i = 0; i < copies_.size(); ++i) {
        list_->addItem(QString::fromStdString(MacroName(copies_[i])));
        if (copies_[i].id == selectId && selectId != 0) selected = static_cast<int>(i);
    }
    list_->setCurrentIndex(copies_.empty() ? -1 : selected);
    showSelected();
}

uint16_t CompositeMacroPage::selectedId() const {
    const int i = list_->currentIndex();
    return i >= 0 && i < static_cast<int>(copies_.size()) ? copies_[i].id : 0;
}

int CompositeMacroPage::loops() const { return shownLoops_; }

void CompositeMacroPage::store() const {
    std::lock_guard lock(workingLock);
    for (MacroRecord& record : Working().macros.records)
        for (const MacroRecord& copy : copies_)
            if (copy.id == record.id) record.cycles = copy.cycles;
}

void CompositeMacroPage::showSelected() {
    const int i = list_->currentIndex();
    const bool any = i >= 0 && i < static_cast<int>(copies_.size());
    shownLoops_ = any ? std::clamp<int>(copies_[i].cycles, 1, 255) : 1;
    loops_->setText(any ? QString::number(shownLoops_) : QString());
    loops_->setEnabled(any);
}

void CompositeMacroPage::onLoopsEdited(const QString& text) {
    const std::optional<int> count = LoopCountFromText(text.trimmed().toStdString());
    if (!count) {
        // Not a number: the count stays as it was.
        loops_->setText(QString::number(shownLoops_));
        return;
    }
    shownLoops_ = *count;
    if (loops_->text() != QString::number(*count)) loops_->setText(QString::number(*count));
    const int i = list_->currentIndex();
    if (i >= 0 && i < static_cast<int>(copies_.size())) copies_[i].cycles = static_cast<uint8_t>(*count);
    if (onModified) onModified();
}

}  // namespace keyvane

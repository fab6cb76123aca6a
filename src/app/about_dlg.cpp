/*
 * Builds the About box as one column of labels above an OK button, then fills it through the same
 * method that can switch the language of an open dialog, so the translated texts are set in one
 * place.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/lang_text.h"

namespace keyvane {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), description_(new QLabel(this)), copyright_(new QLabel(this)), ok_(new QPushButton(this)) {
    // Closing by OK or by the window frame destroys the dialog, so it must be created with new and
    // no pointer to it used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<b>Keyvane</b>"), this);
    description_->setWordWrap(true);
    copyright_->setWordWrap(true);
    layout->addWidget(name);
    layout->addWidget(description_);
    layout->addWidget(copyright_);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(360);
    // The dialog reads its texts when it opens.
    applyLanguage(CurrentLanguageIndex());
}

void CAboutDlg::applyLanguage(int index) {
    auto text = [index](const char* key) { return QString::fromStdString(LangText(key, index)); };
    setWindowTitle(text("LANG_ABOUT_TITLE"));
    description_->setText(text("GUANYU_JIESHAO"));
    copyright_->setText(text("GUANYU_BANQUAN"));
    ok_->setText(text("LANG_ABOUT_OK"));
}

}  // namespace keyvane

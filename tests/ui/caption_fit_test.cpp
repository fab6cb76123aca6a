// Every caption the screens put on a button fits that button, and every label and check box
// text fits its control, in every language.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QLabel>
#include <QLineEdit>

#include "controls/png_button.h"
#include "main_window_fixture.h"
#include "model/key_button_map.h"
#include "model/lang_text.h"
#include "ui/about_dlg.h"
#include "ui/app_profiles_dlg.h"
#include "ui/control_ids/app_profiles.h"
#include "ui/composite_dlg.h"
#include "ui/profile_dlg.h"
#include "ui/update_dlg.h"
#include "ui/control_ids/composite.h"
#include "ui/profile_bar.h"

namespace keyvane::test {
namespace {

// The buttons of window whose caption is drawn, with what does not fit.
std::vector<std::string> CutCaptions(QWidget* window) {
    std::vector<std::string> cut;
    for (CPngButton* b : window->findChildren<CPngButton*>()) {
        if (!b->captionOn() || b->text().isEmpty() || b->isHidden()) continue;
        const QFontMetrics metrics(b->CaptionFont());
        const QRect box = b->CaptionBox();
        // A caption drawn with word breaks may take several lines of the box.
        const QSize needed = (b->captionFormat() & DT_WORDBREAK)
                                 ? metrics.boundingRect(box, Qt::TextWordWrap, b->text()).size()
                                 : QSize(metrics.horizontalAdvance(b->text()), metrics.height());
        const int width = needed.width();
        // A caption squeezed into a tiny font is cramped, however well it fits.
        if (b->CaptionFont().pointSize() < 8) {
            cut.push_back(std::to_string(b->controlId()) + " \"" + b->text().toStdString() + "\" is drawn at " +
                          std::to_string(b->CaptionFont().pointSize()) + " points");
        }
        if (width > box.width() || needed.height() > box.height()) {
            cut.push_back(std::to_string(b->controlId()) + " \"" + b->text().toStdString() + "\" needs " +
                          std::to_string(width) + "x" + std::to_string(needed.height()) + ", has " +
                          std::to_string(box.width()) + "x" + std::to_string(box.height()));
        }
    }
    return cut;
}

// The labels and check boxes of window (placed ones, shown or on a page not shown now) whose
// text does not fit.
std::vector<std::string> CutTexts(QWidget* window) {
    std::vector<std::string> cut;
    auto note = [&cut](QWidget* w, const QString& text, QSize needed) {
        cut.push_back(w->metaObject()->className() + std::string(" \"") + text.toStdString() + "\" needs " +
                      std::to_string(needed.width()) + "x" + std::to_string(needed.height()) + ", has " +
                      std::to_string(w->width()) + "x" + std::to_string(w->height()));
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText || label->width() <= 1) continue;
        if (label->window() != window) continue;
        const QRect box = label->contentsRect();
        const QFontMetrics metrics(label->font());
        const QSize needed = label->wordWrap() ? metrics.boundingRect(box, Qt::TextWordWrap, label->text()).size()
                                               : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
        if (needed.width() > box.width() || needed.height() > box.height()) {
            note(label, label->text(), needed);
            continue;
        }
        // A label wider than its text may still be covered by a control placed over its end.
        if (label->wordWrap() || !(label->alignment() & Qt::AlignLeft)) continue;
        const QRect text(label->mapTo(window, box.topLeft()), QSize(needed.width(), box.height()));
        for (QWidget* other : window->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(other) || qobject_cast<QComboBox*>(other) ||
                                 qobject_cast<QLineEdit*>(other) || qobject_cast<QAbstractItemView*>(other);
            if (!control || other->parentWidget() != label->parentWidget() || !other->isVisibleTo(window) ||
                !label->isVisibleTo(window)) {
                continue;
            }
            // A picture panel the label lies on is behind it, not over it.
            const QRect area(other->mapTo(window, QPoint(0, 0)), other->size());
            if (area.contains(QRect(label->mapTo(window, QPoint(0, 0)), label->size()))) continue;
            if (area.intersects(text)) {
                note(label, label->text() + " under " + other->metaObject()->className(), needed);
                break;
            }
        }
    }
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->text().isEmpty() || box->width() <= 1 || box->window() != window) continue;
        const QSize needed = box->sizeHint();
        if (needed.width() > box->width()) note(box, box->text(), needed);
    }
    // A drop-down list shows its chosen item in its edit field: the longest item must fit there.
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (combo->width() <= 1 || combo->window() != window) continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics metrics(combo->font());
        // Its prompt as well, shown while nothing is chosen.
        QStringList shown{combo->placeholderText()};
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        for (const QString& item : shown) {
            const int width = metrics.horizontalAdvance(item);
            if (width > field.width()) {
                cut.push_back("QComboBox item \"" + item.toStdString() + "\" needs " +
                              std::to_string(width) + ", has " + std::to_string(field.width()));
            }
        }
    }
    // A line edit's hint, shown while it is empty, fits its field.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (edit->placeholderText().isEmpty() || edit->width() <= 1 || edit->window() != window) continue;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect field = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // The edit leaves a margin of two pixels on each side of its text.
        const int width = QFontMetrics(edit->font()).horizontalAdvance(edit->placeholderText()) + 4;
        if (width > field.width()) {
            cut.push_back("QLineEdit hint \"" + edit->placeholderText().toStdString() + "\" needs " +
                          std::to_string(width) + ", has " + std::to_string(field.width()));
        }
    }
    // A column header's text with the style's margin on both sides fits its section.
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->isHidden() || header->window() != window) continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QFontMetrics metrics(header->font());
        for (int section = 0; section < header->count(); ++section) {
            const QString text = header->model()->headerData(section, header->orientation()).toString();
            const int width = std::max(metrics.horizontalAdvance(text) + 2 * margin, header->sectionSizeHint(section));
            if (!text.isEmpty() && width > header->sectionSize(section)) {
                cut.push_back("header \"" + text.toStdString() + "\" needs " + std::to_string(width) + ", has " +
                              std::to_string(header->sectionSize(section)));
            }
        }
    }
    return cut;
}

TEST_F(MainWindowTest, EveryButtonCaptionFitsInBothLanguages) {
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    ASSERT_NE(dlg->aboutDialog(), nullptr);
    for (int index : {0, 1}) {
        dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, index);
        for (QWidget* window : {static_cast<QWidget*>(dlg.get()), static_cast<QWidget*>(dlg->aboutDialog())}) {
            const auto cut = CutCaptions(window);
            EXPECT_TRUE(cut.empty()) << "language " << index << ": " << ::testing::PrintToString(cut);
        }
    }
}

TEST_F(MainWindowTest, EveryLabelAndCheckBoxTextFitsInBothLanguages) {
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    ASSERT_NE(dlg->aboutDialog(), nullptr);
    for (int index : {0, 1}) {
        dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, index);
        for (QWidget* window : {static_cast<QWidget*>(dlg.get()), static_cast<QWidget*>(dlg->aboutDialog())}) {
            const auto cut = CutTexts(window);
            EXPECT_TRUE(cut.empty()) << "language " << index << ": " << ::testing::PrintToString(cut);
        }
    }
}

// The dialogs, each page of the key dialog shown in turn (and its macro-only mode), the profile
// manager and the update dialog.
TEST_F(MainWindowTest, EveryDialogTextFitsInBothLanguages) {
    const KeyButton& keyA = *std::find_if(KeyButtonMap.begin(), KeyButtonMap.end(),
                                          [](const KeyButton& k) { return k.code == 0x1E; });
    for (int index : {0, 1}) {
        // Stored as the tray menu's choice stores it: a dialog opened later reads it.
        StoreLanguageId(LanguageIds[index]);
        dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, index);
        auto check = [index](QWidget* window, const char* what) {
            auto cut = CutCaptions(window);
            const auto texts = CutTexts(window);
            cut.insert(cut.end(), texts.begin(), texts.end());
            EXPECT_TRUE(cut.empty()) << what << ", language " << index << ": " << ::testing::PrintToString(cut);
        };
        // The heading names the key: the longest name of all must fit it too.
        {
            Keyvane_DlgComposite composite(dlg.get());
            composite.SetTarget(SlotFromCode(keyA.code), keyA.controlId);
            composite.show();
            auto* heading = qobject_cast<QLabel*>(composite.Control(composite_ids::kHeading));
            ASSERT_NE(heading, nullptr);
            const QFontMetrics metrics(heading->font());
            std::vector<int> slots;
            for (const KeyButton& k : KeyButtonMap) slots.push_back(SlotFromCode(k.code));
            for (int g = 0; g < kGSlotCount; ++g) slots.push_back(kGSlotBankA + g);
            for (int slot : slots) {
                for (bool macroOnly : {false, true}) {
                    const QString text = QString::fromStdString(CompositeHeadingText(slot, macroOnly, index));
                    EXPECT_LE(metrics.horizontalAdvance(text), heading->contentsRect().width())
                        << text.toStdString() << ", language " << index;
                }
            }
            composite.OnCancel();
        }
        // Key A, and G4 of bank B, whose note says the keyboard cannot store it.
        for (const auto& [slot, control] : {std::pair{static_cast<int>(SlotFromCode(keyA.code)), keyA.controlId},
                                            std::pair{kGSlotBankB + 3, GButtonControlIds[3]}}) {
            Keyvane_DlgComposite composite(dlg.get());
            composite.SetTarget(slot, control);
            composite.show();
            for (int page = composite_ids::kKeyPageButton; page <= composite_ids::kFunctionPageButton; ++page) {
                static_cast<QAbstractButton*>(composite.Control(page))->click();
                QApplication::processEvents();
                check(&composite, "key dialog");
            }
            composite.OnCancel();
        }
        {
            Keyvane_DlgComposite composite(dlg.get());
            composite.SetTarget(SlotFromCode(keyA.code), MacroOnlyControlId);
            composite.show();
            QApplication::processEvents();
            check(&composite, "macro editor");
            composite.OnCancel();
        }
        dlg->profileBar()->profileManager()->show();
        QApplication::processEvents();
        check(dlg->profileBar()->profileManager(), "profile manager");
        dlg->profileBar()->profileManager()->hide();
        dlg->onCommand(CKeyvaneDlg::CMD_FIRMWARE_UPDATE);
        QApplication::processEvents();
        ASSERT_NE(dlg->updateDialog(), nullptr);
        check(dlg->updateDialog(), "update dialog");
        dlg->updateDialog()->hide();
        // The application profiles with a rule, their longest watcher notes (GNOME on Wayland, no
        // watcher; another Wayland desktop, neither the compositor nor the X server to be had; an
        // X server gone while watched, on Wayland) and the note of a change made elsewhere; each
        // note a pick can give, on its line.
        using F = FocusWatchFailure;
        const struct {
            const char* desktop;
            FocusWatch watch;
        } notes[] = {
            {"GNOME", {{}, {F::NoXDisplay, {}}, {F::NoWindowList, "wayland-0"}}},
            {"Hyprland", {{}, {F::XDisplayNoScreen, ":10.1"}, {F::NoWindowList, "wayland-10"}}},
            {"Hyprland", {{}, {F::XDisplayUnreachable, ":10"}, {F::WaylandUnreachable, "wayland-10"}}},
            {"sway", {{FocusWatchKind::X11, ":10", true}, {}, {F::CompositorSilent, "wayland-10"}}},
        };
        for (const auto& n : notes) {
            ScopedEnv wayland("WAYLAND_DISPLAY", std::string("wayland-0"));
            ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string(n.desktop));
            StoreAppRuleList({});
            CAppProfilesDlg apps(dlg.get(), {[&n] { return n.watch; }, nullptr, false});
            apps.show();
            StoreAppRuleList({{"steam_app_1091500", "Cyberpunk*", 2}});
            ASSERT_TRUE(apps.reloadFromStore());
            QApplication::processEvents();
            check(&apps, ("application profiles, " + Describe(n.watch)).c_str());
            auto* pickNote = qobject_cast<QLabel*>(apps.Control(app_profiles_ids::kPickNote));
            const QFontMetrics metrics(pickNote->font());
            for (const char* key : {"APPS_PICK_HINT_CLICK", "APPS_PICK_HINT_LIST", "APPS_PICK_CLICK", "APPS_PICK_CANCELLED",
                                    "APPS_PICK_UNAVAILABLE", "APPS_PICKED_NOTHING"}) {
                const QString text = QString::fromStdString(LangText(key, index));
                EXPECT_LE(metrics.horizontalAdvance(text), pickNote->contentsRect().width()) << key << ", language " << index;
            }
            apps.OnOK();
        }
    }
}

}  // namespace
}  // namespace keyvane::test

#pragma once
// The application profiles dialog (Skins/AppProfiles.ini): the rules that choose the keyboard's
// profile by the window in front (model/app_rules.h) as a list, in the order they are tried; a
// rule typed (application and title patterns, profile) is added, or replaces the chosen one; the
// chosen rule is removed or moved; switching goes on or off; the "no rule matches" profile. Every
// change is stored at once, where "keyvane-ctl apps" writes too, and the running program takes it
// from there; a change made meanwhile by another program is shown, and said. "Pick a window" fills
// in the application of a window: on X11 the next window clicked, elsewhere one of the windows the
// focus watcher has seen. While the dialog is open, switching by application waits. Modeless;
// whoever opens it keeps at most one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/base_dialog.h"
#include "controls/skin_image_set.h"
#include "model/app_rules.h"
#include "platform/focus_watch.h"

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QMenu;
class QSocketNotifier;

namespace keyvane {

class ColorStatic;
class CPngButton;
class CReportCtrl;
class X11WindowPicker;

class CAppProfilesDlg : public CBaseDialog {
    Q_OBJECT
  public:
    enum : int { kColumnApp = 0, kColumnTitle = 1, kColumnProfile = 2 };

    // What the desktop offers the dialog.
    struct Desktop {
        // What watches the window in front now, or why nothing does.
        std::function<FocusWatch()> watch;
        // The windows the watcher has seen, newest first.
        std::function<std::vector<FocusedWindow>()> seenWindows;
        // Whether a window can be picked with the mouse here (an X11 session).
        bool canPick = false;
    };
    CAppProfilesDlg(QWidget* parent, Desktop desktop);
    ~CAppProfilesDlg() override;

    // Every showing: the stored rules, the language in force; switching waits from now on.
    bool OnInitDialog() override;
    // Both close: every change is stored already.
    void OnOK() override;
    void OnCancel() override;
    void applyLanguage(int index);

    void OnAdd();
    void OnChange();
    void OnRemove();
    void OnUp();
    void OnDown();
    // On X11 the next window clicked; elsewhere, or when the pointer cannot be had, the menu of
    // the windows seen.
    void OnPick();
    // The application (and title) of window into the typed rule.
    void takeWindow(const FocusedWindow& window);
    // Reads the store again; true when what it holds differs from what the dialog showed (it is
    // shown then, and said).
    bool reloadFromStore();

    CPngButton* button(int id) const;
    CReportCtrl* list() const { return list_; }
    const AppRules& rules() const { return rules_; }
    QMenu* seenMenu() const { return seenMenu_; }
    bool picking() const { return picker_ != nullptr; }
    QString noteText(int id) const;
    // Says what watches the window in front now (the watcher changes on a reconnect, or when a
    // shell extension first reports).
    void showWatchNote();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void placeControls();
    void showRules(int select);
    int chosenRow() const;
    // The typed rule, or nullopt after telling why it cannot be kept.
    std::optional<AppRule> typedRule();
    // Stores the list and shows it with row select chosen.
    void storeRules(int select);
    void showPickNote();
    bool startX11Pick();
    void endX11Pick();
    void showSeenMenu();
    void finish(bool accepted);

    Desktop desktop_;
    SkinImageSet pictures_;
    AppRules rules_;
    CReportCtrl* list_;
    ColorStatic* title_;
    QLineEdit* appEdit_;
    QLineEdit* titleEdit_;
    QComboBox* profile_;
    QComboBox* noMatch_;
    QCheckBox* switch_;
    std::vector<std::pair<QLabel*, const char*>> labels_;  // captions and their text keys
    QLabel* pickNote_;
    QLabel* watchNote_;
    QLabel* outsideNote_;
    QMenu* seenMenu_;
    QFileSystemWatcher* storeWatch_;
    std::unique_ptr<X11WindowPicker> picker_;
    QSocketNotifier* pickNotifier_ = nullptr;
    const char* pickNoteKey_ = nullptr;  // the pick note; nullptr: the hint of how to pick
    QString pickedText_;                 // what the last pick gave, shown in the pick note
    int lang_ = 0;
    bool open_ = false;
};

}  // namespace keyvane

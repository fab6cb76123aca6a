#pragma once
// Keyvane_DlgComposite, the composite key dialog: gives one key or G key of the profile being
// edited another job (a key, a mouse function, a macro, a multimedia key, a keyboard function)
// or its factory action back. Its pages are switched by image buttons; Apply writes the key's
// entry into the working configuration, and the main window's Apply takes it to the keyboard.
#include <QPointer>
#include <memory>
#include <string>

#include "controls/base_dialog.h"
#include "controls/skin_image_set.h"
#include "model/composite_entry.h"
#include "model/entry_edits.h"

class QLabel;

namespace keyvane {

class CPngButton;
class CompositeKeyPage;
class CompositeListPage;
class CompositeMacroPage;

// The main window's control that opens the dialog for macros only: its macro-edit button. (The
// G9 button's own id opens G9 like any other G key.)
inline constexpr int MacroOnlyControlId = MacroButtonControlId;

class Keyvane_DlgComposite : public CBaseDialog {
    Q_OBJECT
  public:
    explicit Keyvane_DlgComposite(QWidget* owner);
    ~Keyvane_DlgComposite() override;

    // The key to edit: its slot and the owner's control id of the clicked button (MacroOnlyControlId:
    // macro-only mode). Call before showing.
    void SetTarget(int targetSlot, int targetControl);
    // Opens modally for the target; the dialog's result.
    int Open(int targetSlot, int targetControl);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Writes the key's entry from the page in force.
    void Apply();
    // The texts of language index.
    void applyLanguage(int index);

    uint16_t page() const { return page_; }
    bool modified() const { return modified_; }
    bool macroOnly() const { return macroOnly_; }
    CompositeKeyPage* keyPage() const { return keyPage_; }
    CPngButton* button(int id) const;

  Q_SIGNALS:
    // Apply wrote the key's entry into the working configuration.
    void keyApplied();
    // F1 (Help).
    void helpRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildControls();
    void assignImages();
    void setupPage(bool initial);
    void choosePage(uint16_t page);
    void onClear();
    void setModified(bool on);
    void cleanUp();
    void placeDialog();
    SkinImageSet& pageImages();

    QPointer<QWidget> owner_;
    int targetSlot_ = 0;
    int targetControl_ = 0;
    bool macroOnly_ = false;
    uint16_t page_ = KindDefault;
    EntryAction opened_;
    bool modified_ = false;
    bool open_ = false;
    bool built_ = false;

    CompositeKeyPage* keyPage_ = nullptr;
    CompositeMacroPage* macroPage_ = nullptr;
    std::unique_ptr<CompositeListPage> mediaPage_;
    std::unique_ptr<CompositeListPage> functionPage_;
    QLabel* heading_ = nullptr;
    QLabel* storeNote_ = nullptr;  // says when the keyboard cannot store the key
    SkinImageSet keyImages_, macroImages_, recordingImages_, mediaImages_, functionImages_;
};

// The dialog's heading for the key of slot in language index language: the key's name and what
// the dialog is for.
std::string CompositeHeadingText(int slot, bool macroOnly, int language);

// Opens the composite key dialog modally beside the owner's control buttonId for the key in slot
// (buttonId MacroOnlyControlId: macros only, centred) and returns the dialog's result.
int OpenCompositeDialog(QWidget* owner, int slot, int buttonId);

// The dialog while it is open; nullptr otherwise.
Keyvane_DlgComposite* OpenCompositeDialogInstance();

// Closes an open dialog as Cancel does (before the program exits).
void CloseCompositeDialog();

}  // namespace keyvane

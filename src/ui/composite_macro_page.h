#pragma once
// The macro page of the composite key dialog: the list of macros (add, rename by typing, delete),
// the selected macro's loop count and actions, the recorder and the macro memory budget. The page
// edits private copies of the macros; the dialog's Apply stores them through the core.
#include <QObject>
#include <functional>

#include "model/macro_actions.h"
#include "model/macro_editor.h"
#include "model/skin_ini_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace keyvane {

class CBaseDialog;
class CPngButton;
class MacroActionList;
class MacroRecorder;
class SkinImageSet;

class CompositeMacroPage : public QObject {
    Q_OBJECT
  public:
    explicit CompositeMacroPage(CBaseDialog* dlg);
    ~CompositeMacroPage() override;

    void place(const CIniFile& layout, const SkinImageSet& images);
    void applyLanguage(int lang);
    void setVisible(bool visible);

    // Private copies of the working configuration's macros, the macro with id selected (the first
    // when none has it); reads the record-delays option.
    void load(uint16_t selectId);
    // Frees the copies (the dialog closes).
    void discard();
    // The selected macro's id; 0 when there is none.
    uint16_t selectedId() const;
    // The loop count shown.
    int loops() const;
    // Stops a recording and stores the copies as the working configuration's macros, settling the
    // key entries that played a macro which went away. The number of entries changed.
    int applyMacros();

    void startRecording();
    void stopRecording();
    bool recording() const;

    const MacroEditor& editor() const { return editor_; }
    MacroActionList* actions() const { return actions_; }

    std::function<void()> onModified;
    // A recording started or stopped.
    std::function<void()> onRecordingChanged;

  private:
    MacroRecord* selected();
    void showSelected();
    void addMacro();
    void deleteMacro();
    void renameMacro(const QString& text);
    void onLoopsEdited(const QString& text);
    void onRecordedKey(KeyCode key, bool release, uint64_t timeMs);
    void setRecordDelays(bool on);
    void updateRecordButton();
    void updateBudget();
    void modified();

    QLabel* nameLabel_;
    QComboBox* list_;
    CPngButton* add_;
    CPngButton* delete_;
    CPngButton* record_;
    QCheckBox* recordDelays_;
    QLabel* recordDelaysLabel_;
    QLabel* loopsLabel_;
    QLineEdit* loops_;
    QLabel* budget_;
    MacroActionList* actions_;
    MacroRecorder* recorder_;
    MacroEditor editor_;
    RecordClock clock_;
    bool firstRecordedEvent_ = false;
    bool suppress_ = false;
    int shownLoops_ = 1;
    int lang_ = 0;
};

}  // namespace keyvane

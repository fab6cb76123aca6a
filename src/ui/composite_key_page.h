#pragma once
// The single-key page of the composite key dialog: a key taken from the keyboard (KB) or a
// mouse function (MOU). While the page is set up it captures keys: the first press of a key is
// taken, its repeats and release swallowed, media keys handed on to the desktop; a keyboard grab brings it the
// keys the desktop would otherwise keep (the Windows and Menu keys). Those keys can also be chosen
// from a list beside the key's edit; where the desktop may take Windows key combinations before
// the page sees them (Wayland, unless the compositor keeps its shortcuts from the dialog), a note
// under the page says so.
#include <QObject>
#include <functional>

#include "model/key_table.h"
#include "model/skin_ini_file.h"
#include "model/key_event.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QKeyEvent;

namespace keyvane {

class CBaseDialog;
class DesktopKeyboardGrab;

class CompositeKeyPage : public QObject {
    Q_OBJECT
  public:
    // Creates the page's controls on dlg and registers them by control id.
    explicit CompositeKeyPage(CBaseDialog* dlg);
    ~CompositeKeyPage() override;

    void place(const CIniFile& layout);
    void applyLanguage(int lang);
    void setVisible(bool visible);
    // Without the hint label (the dialog's macro-only mode).
    void setHintHidden(bool hidden) { hintHidden_ = hidden; }

    // The page as an entry shows it: a mouse code selects its item in MOU mode, another code is
    // named in the edit in KB mode, 0 leaves the edit empty.
    void show(KeyCode code);
    // KB mode (key edit on, mouse list off) or MOU mode.
    void setMouseMode(bool mouse);
    bool mouseMode() const;
    int mouseItem() const;
    KeyCode capturedCode() const { return captured_; }
    // Empties the edit and forgets the captured key, in KB mode.
    void clearKey();

    // Key capture on or off; switching it off releases the keyboard grab.
    void startCapture();
    void stopCapture();
    bool capturing() const { return capturing_; }
    // Whether the page's note says that the desktop may take Windows key combinations.
    bool desktopMayTakeWindowsKeys() const;

    // A key was captured.
    std::function<void(KeyCode)> onCaptured;
    // KB or MOU was chosen by the user.
    std::function<void()> onModeChosen;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handleKey(QKeyEvent* event);
    void take(KeyCode code);
    void updateDesktopNote();

    CBaseDialog* dlg_;
    QLineEdit* edit_;
    QCheckBox* kb_;
    QCheckBox* mou_;
    QLabel* kbLabel_;
    QLabel* mouLabel_;
    QLabel* hint_;
    QComboBox* mouse_;
    QComboBox* keptKeys_;
    QLabel* desktopNote_;
    bool hintHidden_ = false;
    bool visible_ = false;
    KeyEventTracker tracker_;
    KeyCode captured_ = 0;
    bool capturing_ = false;
    DesktopKeyboardGrab* grab_;
};

}  // namespace keyvane

#pragma once
// The main window with what the key and profile tests share: the edit state reset around each
// test, the automation log read from where the test began, and edits of the working
// configuration as an editor makes them.
#include <QMenu>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "controls/png_button.h"
#include "device/key_action_encoding.h"
#include "main_window_fixture.h"
#include "model/edit_state.h"
#include "model/lang_text.h"
#include "model/macro_records.h"
#include "model/key_table.h"
#include "model/working_config.h"
#include "ui/backup_files.h"
#include "ui/key_panel.h"

namespace keyvane::test {

// The image button with that template id in the main window.
inline CPngButton* Button(CKeyvaneDlg& dlg, int id) { return qobject_cast<CPngButton*>(dlg.Control(id)); }

// Matrix position of the key with slot in the keyboard's default table.
inline size_t PositionOf(int slot) {
    const KeyActionTable defaults = CurrentDefaultKeyActions();
    for (size_t k = 0; k < kKeyMatrixPositions; ++k)
        if (SlotFromCode(CodeFromAction(ActionAt(defaults, k))) == slot) return k;
    return kKeyMatrixPositions;
}

// The factory table with key A sending B.
inline KeyActionTable FactoryTableWithAAsB() {
    KeyActionTable table = CurrentDefaultKeyActions();
    SetActionAt(table, PositionOf(0x1E), ActionAt(table, PositionOf(0x30)));
    return table;
}

class MainKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        ResetEditState();
        MainWindowTest::SetUp();
        logStart = logText().size();
        keyboard.clearReceived();
    }
    void TearDown() override {
        SetBackupFileChooser(nullptr);
        MainWindowTest::TearDown();
        ResetEditState();
    }

    static std::string logText() {
        const char* path = getenv("KEYVANE_AUTOMATION_LOG");
        std::ifstream in(path ? path : "");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What the window logged since the test began.
    std::string logged() const { return logText().substr(logStart); }

    static std::string text(const char* key) { return LangText(key, CurrentLanguageIndex()); }

    // Entry of slot in profile block p of the working configuration.
    static KeyEntry& entry(int p, int slot) { return Working().image->entries[EntryIndex(p, slot)]; }
    // An editor's change: key A of profile p now types B; Apply becomes enabled.
    void reassignA(int p) {
        {
            std::lock_guard lock(workingLock);
            entry(p, 0x1E) = KeyEntry{KindKey, 0, 0x30, entry(p, 0x1E).colourFlag, 0};
        }
        dlg->keyPanel()->ConfigurationChanged();
    }
    // The key action table the working configuration's profile p is sent as.
    static KeyActionTable expectedTable(int p) {
        std::lock_guard lock(workingLock);
        return EncodeKeyActionTable(*Working().image, p, CurrentDefaultKeyActions(),
                                    [](uint32_t id) { return MacroIndexById(static_cast<uint16_t>(id)); });
    }
    // Waits (bounded) until done() holds, letting the window run.
    static bool waitFor(const std::function<bool()>& done, int ms = 3000) {
        for (int waited = 0; waited < ms && !done(); waited += 10) QTest::qWait(10);
        return done();
    }

    size_t logStart = 0;
};

}  // namespace keyvane::test

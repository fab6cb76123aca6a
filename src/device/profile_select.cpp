#include "device/profile_select.h"

#include <atomic>

#include "device/active_profile.h"
#include "device/kept_messages.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/lang_text.h"
#include "platform/ui_bridge.h"

namespace keyvane {

namespace {
// Set while the apply-or-discard question is on screen, so that a second switch asked meanwhile
// (from the menu, say) does not ask it again.
std::atomic<bool> questionOpen{false};
}  // namespace

int SelectProfile(int index) {
    if (index >= kOnBoardProfiles) index = 0;
    if (Edits().compositeOpenCount > 0) {
        Ui().messageBox(LangText("PROFILE_SEELCT_PROMPT2", CurrentLanguageIndex()), "", {});
        return 0;
    }
    if (!Edits().profileManagerApplyEnabled && !Edits().unsavedChanges) {
        ShowProfileSwitchMessages(Ui(), SetActiveProfile(index));
    } else {
        if (!questionOpen.exchange(true)) {
            const int answer = Ui().messageBox(LangText("PROFILE_SELECT_PROMPT", CurrentLanguageIndex()), "",
                                               {MessageBoxButtons::YesNo, true, false});
            if (answer == IDYES) {
                Ui().applyNow();
            } else {
                Edits().unsavedChanges = false;
                Ui().setApplyEnabled(false);
                DiscardEdits(GetActiveProfile());
            }
        }
        questionOpen = false;
        ShowProfileSwitchMessages(Ui(), SetActiveProfile(index));
    }
    // The screens follow the keyboard: its keys, the profile menu, and the profile manager's
    // check mark, where what it held is settled.
    Ui().showActiveProfile(GetActiveProfile());
    return 1;
}

ProfileMenuModel BuildProfileMenuModel(int activeProfile, const LangTexts& texts) {
    ProfileMenuModel menu;
    menu.items.push_back({kProfileMenuDefault, texts.Text("DEFAULT_PROFILE_NAME")});
    menu.items.push_back({0, {}});
    for (int i = 0; i < kOnBoardProfiles; ++i)
        menu.items.push_back({kProfileMenuFirst + i, texts.Text("PROFILE_" + std::to_string(i + 1))});
    menu.checkedPosition = activeProfile < 0 || activeProfile >= kOnBoardProfiles ? 0 : activeProfile + 2;
    return menu;
}

}  // namespace keyvane

#include "device/profile_select.h"

#include <atomic>
#include <mutex>

#include "device/active_profile.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/lang_text.h"
#include "model/working_config.h"
#include "platform/ui_bridge.h"

namespace keyvane {

namespace {
// Set while the apply-or-discard question is on screen, so that a second switch asked meanwhile
// (from the menu, say) does not ask it again.
std::atomic<bool> questionOpen{false};
}  // namespace

int SelectProfile(int index) {
    if (index >= kProfileCount) index = 0;
    const int lang = CurrentLanguageIndex();
    if (Edits().compositeOpenCount > 0) {
        Ui().messageBox(LangText("PROFILE_SEELCT_PROMPT2", lang), "", {});
        return 0;
    }
    if (!Edits().profileManagerApplyEnabled && !Edits().unsavedChanges) {
        SetActiveProfile(index);
    } else {
        if (!questionOpen.exchange(true)) {
            const int answer = Ui().messageBox(LangText("PROFILE_SELECT_PROMPT", lang), "",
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
        SetActiveProfile(index);
    }
    {
        std::lock_guard lock(workingLock);
        Ui().redrawKeyButtons();
    }
    Ui().rebuildProfileMenu();
    return 1;
}

ProfileMenuModel BuildProfileMenuModel(int activeProfile, int lang) {
    ProfileMenuModel menu;
    menu.items.push_back({kProfileMenuDefault, LangText("DEFAULT_PROFILE_NAME", lang)});
    menu.items.push_back({0, {}});
    for (int i = 0; i < kProfileCount; ++i)
        menu.items.push_back({kProfileMenuFirst + i, LangText("PROFILE_" + std::to_string(i + 1), lang)});
    menu.checkedPosition = activeProfile < 0 || activeProfile >= kProfileCount ? 0 : activeProfile + 2;
    return menu;
}

}  // namespace keyvane

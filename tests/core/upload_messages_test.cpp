// What the user is told about an upload, from its outcome.
#include "model/upload_messages.h"

#include <gtest/gtest.h>

#include "model/lang_text.h"
#include "support/recording_ui.h"

namespace keyvane {
namespace {

using Keys = std::vector<std::string_view>;

// Sets only the status and the names flag; the other fields keep their defaults, so a test that
// needs a partial write fills them in itself.
UploadOutcome Outcome(UploadStatus status, bool namesLeftOut = false) {
    UploadOutcome outcome;
    outcome.status = status;
    outcome.namesLeftOut = namesLeftOut;
    return outcome;
}

TEST(UploadMessages, EachOutcomeSaysWhatTheKeyboardsOwnMessagesSay) {
    struct Case {
        const char* name;
        UploadOutcome outcome;
        Keys keys;
    };
    // An upload that broke off at the key actions, after the macros and one table had been
    // written.
    UploadOutcome partly = Outcome(UploadStatus::KeyboardGone);
    partly.failedStep = UploadStep::KeyActions;
    partly.macrosWritten = true;
    partly.tablesWritten = 1;
    // The names message depends on its flag and not on the status, and comes before the status's
    // own message. CommandFailed, for example, adds no key itself, so with the flag set just the
    // names message remains.
    const Case cases[] = {
        {"written", Outcome(UploadStatus::Written), {}},
        {"written without names", Outcome(UploadStatus::Written, true), {"EXTRA_PROFILE_SPACE_TIGHT"}},
        {"not kept", Outcome(UploadStatus::NotKept), {"EXTRA_CONFIG_NOT_KEPT"}},
        {"names first, then not kept", Outcome(UploadStatus::NotKept, true),
         {"EXTRA_PROFILE_SPACE_TIGHT", "EXTRA_CONFIG_NOT_KEPT"}},
        {"capacity unknown", Outcome(UploadStatus::CapacityUnknown), {"EXTRA_KEYBOARD_NO_ANSWER"}},
        {"macros too long", Outcome(UploadStatus::MacrosTooLong), {"EXTRA_MACRO_TOO_LONG"}},
        {"failed without names: still said", Outcome(UploadStatus::CommandFailed, true), {"EXTRA_PROFILE_SPACE_TIGHT"}},
        {"keyboard gone halfway", partly, {}},
        {"another program's turn", Outcome(UploadStatus::LockBusy), {}},
        {"profile unknown", Outcome(UploadStatus::ProfileUnknown), {}},
        {"nothing to upload", Outcome(UploadStatus::NothingToUpload), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UploadMessageKeys(c.outcome), c.keys);
        test::RecordingUi ui;
        ShowUploadMessages(ui, c.outcome);
        // Stops the test on a wrong count, since the loop below indexes ui.boxes by the position
        // of the expected key. An empty key list therefore means no box at all.
        ASSERT_EQ(ui.boxes.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(ui.boxes[i].text, LangText(c.keys[i], CurrentLanguageIndex()));
            EXPECT_TRUE(ui.boxes[i].style.topmost);
            EXPECT_EQ(ui.boxes[i].style.buttons, MessageBoxButtons::Ok);
        }
    }
    // True although this outcome shows no message: that something was written can be learnt only
    // from the outcome itself.
    EXPECT_TRUE(partly.partlyWritten());
}

}  // namespace
}  // namespace keyvane

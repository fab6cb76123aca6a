#pragma once
// Puts the process-wide working configuration and upload snapshot back to their start-up state
// (a default image, no macros or strings, no uploader) around each test.
#include <gtest/gtest.h>

#include "device/apply_config.h"
#include "model/working_config.h"

namespace keyvane::test {

inline void ResetWorkingConfig() {
    std::lock_guard wlock(workingLock);
    ClearStringPool();
    FreeMacroTable();
    FreeImage();
    MakeDefaultImage();
    std::lock_guard slock(snapshotLock);
    Snapshot() = UploadSnapshot{};
    SetUploader(nullptr);
}

class WorkingConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorkingConfig(); }
    void TearDown() override { ResetWorkingConfig(); }
};

}  // namespace keyvane::test

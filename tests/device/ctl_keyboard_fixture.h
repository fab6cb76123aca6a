#pragma once
// keyvane-ctl run as a process against virtual keyboards in the test's folder, with per-user
// data and settings there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane::test {

struct CtlRun {
    int exitCode;
    std::string out;
    std::string err;
};

class CtlKeyboard : public ::testing::Test {
public:  // helpers of the tests use them too
    CtlRun ctl(std::vector<std::string> args) {
        args.insert(args.begin(), KEYVANE_CTL);
        const std::filesystem::path out = folder / "stdout";
        const std::filesystem::path err = folder / "stderr";
        const int exitCode = RunToEnd(std::move(args), out, err);
        return {exitCode, ReadBytes(out), ReadBytes(err)};
    }

    TempFolder folder;
    ScopedEnv backends{"USBGATE_BACKENDS", "virtual"};
    ScopedEnv virtualDir{"USBGATE_VIRTUAL_DIR", (folder / "virtual").string()};
    ScopedEnv dataHome{"XDG_DATA_HOME", folder.path().string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", folder.path().string()};
};

}  // namespace keyvane::test

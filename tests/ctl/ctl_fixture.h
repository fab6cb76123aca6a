#pragma once
// keyvane-ctl run as a process with its output caught, settings and per-user data inside the
// test's folder.
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane {

struct CtlRun {
    int exitCode;
    std::string out;
    std::string err;
};

class CtlTest : public test::WorkingConfigTest {
protected:
    CtlRun Ctl(std::vector<std::string> args) {
        args.insert(args.begin(), KEYVANE_CTL);
        const std::filesystem::path out = dir_ / "stdout", err = dir_ / "stderr";
        const int exitCode = test::RunToEnd(std::move(args), out, err);
        return {exitCode, test::ReadBytes(out), test::ReadBytes(err)};
    }

    test::TempFolder temp_;
    const std::filesystem::path dir_ = temp_.path();
    // Settings and per-user data stay inside the test's folder; texts are English.
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    test::ScopedEnv dataHome_{"XDG_DATA_HOME", (dir_ / "data").string()};
    test::ScopedEnv language_{"LC_ALL", std::string("en_US.UTF-8")};
};

}  // namespace keyvane

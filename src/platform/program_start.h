#pragma once
// Starting a program the user chose (the firmware updater) apart from this process: it gets no
// arguments, a session of its own and none of our descriptors, and it goes on running when
// Keyvane ends. Nothing waits for it.
#include <filesystem>

namespace keyvane {

// True when file is a regular file (after following links) that this user may execute.
bool IsExecutableFile(const std::filesystem::path& file);

// Starts program detached, with no arguments, in the current directory and environment.
// 1 when it runs (the program was executed), 0 when it could not be started.
int StartDetached(const std::filesystem::path& program);

}  // namespace keyvane

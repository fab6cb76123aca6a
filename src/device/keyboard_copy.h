#pragma once
// Copies between the keyboard and the profile files: the keyboard's contents into a profile file
// and into the working configuration, and a backup file into the keyboard.
#include <filesystem>
#include <string>

namespace keyvane {

// Reads every profile's key action table and the macro memory from the keyboard and writes them
// as a profile file (no strings; block 3 a fresh block). 1, or 0 when the active profile is
// unknown, a read fails or the file cannot be written. A macro memory that is damaged or larger
// than the keyboard's capacity is left out: the file holds the key action tables and no macros,
// and *macrosDropped (when given) is set. The file is replaced only once complete; when the
// keyboard was read but the file could not be written, *writeError (when given) receives errno.
int ReadKeyboardToFile(const std::filesystem::path& file, bool* macrosDropped = nullptr, int* writeError = nullptr);

// The same read, into the bytes of a profile file.
int ReadKeyboardBytes(std::string& bytes, bool* macrosDropped = nullptr);

// Makes the working configuration equal to the keyboard's contents and saves them as the profile
// cache file (a cache that cannot be saved is said once, with the system's reason, and what was
// read is still shown), or a default image when the keyboard cannot be read; the main window redraws its keys
// and, unless leaveApplyState, disables Apply. Returns 1.
int ReloadFromKeyboard(bool leaveApplyState);

// The main window's Restore after the file was chosen: validates file, loads it into the working
// configuration, saves the profile cache file (if it exists) and writes all three profiles and
// the macros to the keyboard. 0 when the file is not valid or cannot be loaded (nothing
// changed) or the upload failed; ResultNotKept when the keyboard did not keep what was written;
// 1 when everything was written and read back.
int RestoreFromFile(const std::filesystem::path& file);

// Restore's steps after validation: loads file aside and only once it loaded whole makes it the
// working configuration, saves the profile cache file and writes everything to the keyboard.
// 0, with nothing changed, when the file cannot be loaded (it may have changed since it was
// validated); otherwise as RestoreFromFile.
int InstallProfileFile(const std::filesystem::path& file);

}  // namespace keyvane

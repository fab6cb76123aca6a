#pragma once
// The profile manager's rows: one for each of the keyboard's on-board profiles, then the profile
// files the user added or loaded. A row knows its file, the on-board profile it stands for and
// whether its file can be used; Apply stores the rows' files and makes the checked row's profile
// the active one. The screen keeps its list in step with these rows.
#include <filesystem>
#include <string>
#include <vector>

namespace keyvane {

class LangTexts;

struct ProfileRow {
    std::filesystem::path file;
    int keyboardProfile = -1;  // 0..2: the on-board profile the row stands for; -1: a file of the user's
    bool usable = false;       // the file exists and reads as a profile file
};

// Whether file exists and reads as a profile file. Nothing is shown: a list marks what it cannot
// use instead of asking about it.
bool ProfileFileUsable(const std::filesystem::path& file);

// Why file cannot be used, as the language key of a text for the user ("PROFILE_ROW_MISSING",
// "_NO_ACCESS", "_NOT_A_FILE", "_TOO_LARGE", "_DAMAGED"); empty when it can be used.
std::string ProfileFileProblem(const std::filesystem::path& file);

// A row for file, its usability read from the disk now.
ProfileRow MakeProfileRow(std::filesystem::path file, int keyboardProfile = -1);

// The rows the manager opens with: one for each of the keyboard's onBoard profiles (all of them
// mirror the one profile cache file), then the stored files in stored order. Stored entries
// naming the cache file are the on-board rows of an earlier Apply and are not repeated.
std::vector<ProfileRow> InitialProfileRows(int onBoard, const std::vector<std::string>& stored);

// The name column: for an on-board profile's row the profile's own name ("Profile 2": the cache
// file all three share is the program's business, not the user's), otherwise the file name
// without its extension.
std::string RowNameText(const ProfileRow& row, const LangTexts& texts);
// The folder column: the file's folder with a trailing separator.
std::string RowFolderText(const ProfileRow& row);

// What Apply stores: each row's full path, as chosen (a file whose extension is not ".fwc"
// keeps its own, so that the stored path names the file the row shows).
std::vector<std::string> StoredPaths(const std::vector<ProfileRow>& rows);

// The on-board profile that checking row makes active: the one it stands for; -1 (nothing to
// switch) for a file of the user's or no such row.
int ProfileOfRow(const std::vector<ProfileRow>& rows, int row);
// The first row standing for the on-board profile; -1 when none does (deleted, or profile -1).
int RowOfProfile(const std::vector<ProfileRow>& rows, int profile);

// Where the save dialog of a new profile starts: the data folder, the file named by newName
// (the "PROFILE_NEW" text) with any folder part of it dropped.
std::filesystem::path NewProfileStartPath(const std::string& newName);

}  // namespace keyvane

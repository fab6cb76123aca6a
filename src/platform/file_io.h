#pragma once
// Whole-file reads with a size limit and atomic whole-file writes: a reader never sees a half
// written file, and a failed write leaves the old file in place.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

// The file's bytes; nullopt when it cannot be opened or read, is not a regular file, or is
// larger than maxBytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t maxBytes);

// Writes bytes to a temporary file in the same folder, flushes it to disk and renames it over
// file. When file is a symbolic link, its target is replaced and the link kept. A new file gets
// owner-only permissions (0600); an existing one keeps its mode. False on any failure, with the
// old file untouched and no temporary file left behind.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace keyvane

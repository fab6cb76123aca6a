#pragma once
// CIniFile: the reader a skinned dialog binds to its layout file. A thin layer over the INI
// reader with the length the dialogs were written for: a value read is cut to 2047 characters.
// The bound path is kept whole: a path cut short would name another file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

class CIniFile {
  public:
    static constexpr size_t kValueMax = 2047;

    CIniFile() = default;
    explicit CIniFile(const std::filesystem::path& file) { Bind(file); }

    void Bind(const std::filesystem::path& file) { path_ = file; }
    const std::filesystem::path& path() const { return path_; }

    // The value of key in section, or fallback when the key is absent; nullopt when what would
    // be returned is empty. The file is parsed once and reused while it is unchanged on disk
    // (see IniLoadCached), so a changed file takes effect the next time a dialog reads it.
    std::optional<std::string> Read(std::string_view section, std::string_view key,
                                    std::string_view fallback = {}) const;
    // Writes key in section; false when nothing could be written.
    bool Write(std::string_view section, std::string_view key, std::string_view value) const;

  private:
    std::filesystem::path path_;
};

}  // namespace keyvane

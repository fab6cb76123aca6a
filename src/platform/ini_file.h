#pragma once
// The one reader and writer of INI files in the program: language files, skin layout files and
// wskb.ini. It keeps the rules that those files were written for:
//  - section and key names are compared without regard to ASCII case;
//  - a lookup of an absent section or key gives the caller's default;
//  - blanks around names and values are dropped, and a value enclosed in a matching pair of
//    single or double quotes loses them;
//  - a value is cut to 259 UTF-16 code units, what a 260-character buffer holds (never in the
//    middle of a character), and at a NUL character;
//  - the first section of a name counts, and in it the first key of a name;
//  - ';' starts a comment line; lines that are neither a section header nor "key=value" are
//    kept but never found.
// Files may be UTF-16LE or UTF-16BE with a byte order mark, UTF-8 with or without one, or ANSI.
// A file without a mark whose bytes are not valid UTF-8 is read as Windows-1252, the common
// Western ANSI code page. Everything returned is UTF-8.
//
// Writing a key keeps every other line of the file as it was (sections, keys, comments, order,
// line ends) and the file's encoding; it adds the key at the end of its section, or the
// section at the end of the file, when they are missing. The file is replaced atomically.
// Every byte of a file is outside input: nothing in it can make a lookup fail or overread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keyvane {

// Longest value a lookup returns, in UTF-16 code units.
inline constexpr size_t kIniValueMax = 259;
// Files larger than this are not read (a lookup gives its default, a write fails).
inline constexpr size_t kIniFileMaxBytes = 16 * 1024 * 1024;

enum class IniEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Ansi };

class IniFile {
  public:
    // An empty file, UTF-8 without a byte order mark.
    IniFile() = default;

    // Reads bytes in any of the accepted encodings.
    static IniFile Parse(std::string_view bytes);
    // nullopt when the file does not exist, cannot be read or is too large.
    static std::optional<IniFile> Load(const std::filesystem::path& file);

    // The value of key in section, cut to maxUnits UTF-16 code units; nullopt when absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key,
                                    size_t maxUnits = kIniValueMax) const;
    // The value, or fallback (its trailing blanks dropped and cut the same way) when absent.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback,
                    size_t maxUnits = kIniValueMax) const;

    // Section names in file order, each name once (the first spelling).
    std::vector<std::string> Sections() const;
    // Names of the keys a lookup in section can find, in file order, each once.
    std::vector<std::string> Keys(std::string_view section) const;

    // Sets key in section to value. Returns false, changing nothing, when a name is empty or a
    // name or the value holds what would change the file's structure (a line break, NUL, "=" in
    // a key, "]" in a section, a key starting with ";" or "[").
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes in its encoding. An ANSI file given a character Windows-1252 cannot
    // show is turned into UTF-8 with a byte order mark rather than lose the character.
    std::string Serialize() const;
    // Writes Serialize() to file atomically (a temporary file beside it, then a rename). A
    // new file gets owner-only permissions; an existing one keeps its permissions.
    bool Save(const std::filesystem::path& file) const;

    IniEncoding encoding() const { return encoding_; }

  private:
    enum class Kind { Blank, Comment, Section, Key, Other };
    struct Line {
        std::string text;  // UTF-8, without the line end
        std::string end;   // "\r\n", "\n", "\r" or "" (last line)
        Kind kind = Kind::Blank;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
    };

    static Line Classify(std::string text, std::string end);
    // Builds index_ from lines_; called whenever lines_ change.
    void Reindex();
    bool SetLine(std::string_view section, std::string_view key, std::string_view value);
    // Index of the first header of section, or npos.
    size_t FindSection(std::string_view section) const;
    // Index of the first key line of that name in the section whose header is at header.
    size_t FindKey(size_t header, std::string_view key) const;
    size_t SectionEnd(size_t header) const;
    std::string NewLineEnd() const;

    std::vector<Line> lines_;
    // The line a lookup of section and key finds, by the lower-case names joined with a line
    // break (which no name holds): a language file is asked for a text per key button at
    // every redraw, and walking its lines for each one showed in a profile switch.
    std::unordered_map<std::string, size_t> index_;
    IniEncoding encoding_ = IniEncoding::Utf8;
};

// Parsed files by path. A file unchanged on disk since it was parsed (same device, inode, size,
// modification and change times) is not read again. A file whose times are within settle of
// the moment it was read is parsed on every load instead: a rewrite of the same size within the
// file system's time granularity would keep its stamp. Any thread may use it.
class IniFileCache {
  public:
    // Longer than the coarsest time step of the file systems the files live on (2 s).
    static constexpr std::chrono::milliseconds kSettle{3000};

    explicit IniFileCache(std::chrono::milliseconds settle = kSettle);
    ~IniFileCache();
    IniFileCache(const IniFileCache&) = delete;
    IniFileCache& operator=(const IniFileCache&) = delete;

    // The parsed file; nullptr when it cannot be read or is too large.
    std::shared_ptr<const IniFile> Load(const std::filesystem::path& file);
    // Drops the parsed copy of file.
    void Forget(const std::filesystem::path& file);

  private:
    // Few files are read this way (layouts, language files, settings); the bound only keeps a
    // caller walking many files from holding them all.
    static constexpr size_t kMaxEntries = 32;
    // What tells one state of a file on disk from another without reading it; times in
    // nanoseconds since the epoch.
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modified = 0;
        int64_t changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const IniFile> ini;
    };
    static std::optional<Stamp> StampOf(const std::filesystem::path& file);

    std::chrono::milliseconds settle_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

// The process's IniFileCache: layout, language and settings lookups share their parsed files.
std::shared_ptr<const IniFile> IniLoadCached(const std::filesystem::path& file);

// One-shot forms over IniLoadCached, so any thread may call them and a change on disk is seen
// by the next lookup. A file that cannot be read behaves as an empty one.
std::optional<std::string> IniFindString(const std::filesystem::path& file, std::string_view section,
                                         std::string_view key, size_t maxUnits = kIniValueMax);
std::string IniReadString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view fallback, size_t maxUnits = kIniValueMax);
std::vector<std::string> IniSectionNames(const std::filesystem::path& file);
std::vector<std::string> IniKeyNames(const std::filesystem::path& file, std::string_view section);

// Reads the file (or starts an empty one when it does not exist), sets the key and saves it.
// Writes from this process are serialised, so two threads writing keys of one file keep both,
// and drop the file's parsed copy.
// False when the file exists but cannot be read, the names or value are refused (see
// IniFile::Set), or the file cannot be written.
bool IniWriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);

}  // namespace keyvane

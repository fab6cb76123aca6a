/*
 * Turns INI text into a list of classified lines, answers lookups from it, changes single lines
 * and writes the list back out. Parsing decodes the bytes to UTF-8, splits them into lines that
 * keep their raw text and line end, and indexes name pairs by line position. Value lookups use
 * that index, while edits walk the lines and rebuild it afterwards. The free functions at the end
 * read through one process-wide cache, which reuses a parsed file only while its stamp on disk
 * matches. Writing goes round the cache: it loads the file afresh, sets the key, saves, and then
 * drops the cached copy.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/file_io.h"
#include "platform/text_encoding.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// The trimming helpers return views into the caller's text, so that text must outlive the result.
// A string of blanks alone gives an empty view.
std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

// Bytes outside A to Z pass through unchanged, so the bytes of a multi-byte UTF-8 character are
// never altered.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare without regard to ASCII case; other characters must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// What a value lookup hands out: the text up to a NUL, without one pair of enclosing quotes,
// cut to maxUnits UTF-16 code units.
std::string Deliver(std::string_view value, size_t maxUnits, bool stripQuotes) {
    // The NUL cut comes first, so a closing quote behind a NUL no longer counts and the opening
    // one stays. Quotes go before the length cut, so they use up none of maxUnits.
    value = value.substr(0, value.find('\0'));
    // The size check keeps a lone quote from being taken as both ends of a pair. Only the outer
    // pair goes: ""a"" becomes "a" with its inner quotes.
    if (stripQuotes && value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(CutToUtf16Units(value, maxUnits));
}

bool HasLineBreakOrNul(std::string_view s) {
    // The explicit length 3 is needed: built from the bare literal, the view would end at the NUL
    // and not search for it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// The line takes over text before anything is trimmed, because body is a view and must point into
// line.text, not into the moved-from parameter. Only name and value are trimmed copies; text stays
// raw, so an untouched line is written back as it was read.
IniFile::Line IniFile::Classify(std::string text, std::string end) {
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    std::string_view body = Trim(line.text);
    if (body.empty()) {
        line.kind = Kind::Blank;
    } else if (body.front() == ';') {
        line.kind = Kind::Comment;
    } else if (body.front() == '[') {
        // The last bracket closes the name, so "[a]b]" is the section "a]b", and whatever follows
        // that bracket is ignored.
        size_t close = body.rfind(']');
        if (close == body.npos) {
            line.kind = Kind::Other;
        } else {
            line.kind = Kind::Section;
            line.name = Trim(body.substr(1, close - 1));
        }
    } else if (size_t equals = body.find('='); equals != body.npos && !Trim(body.substr(0, equals)).empty()) {
        line.kind = Kind::Key;
        line.name = Trim(body.substr(0, equals));
        line.value = Trim(body.substr(equals + 1));
    } else {
        line.kind = Kind::Other;
    }
    return line;
}

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    std::string text;
    // The marks are tested before plain UTF-8, since a UTF-8 mark is itself valid UTF-8 and would
    // otherwise stay in front of the first line, hiding a section header there.
    if (bytes.starts_with(kUtf16LeBom)) {
        ini.encoding_ = IniEncoding::Utf16Le;
        text = Utf16BytesToUtf8(bytes.substr(2), false);
    } else if (bytes.starts_with(kUtf16BeBom)) {
        ini.encoding_ = IniEncoding::Utf16Be;
        text = Utf16BytesToUtf8(bytes.substr(2), true);
    } else if (bytes.starts_with(kUtf8Bom)) {
        ini.encoding_ = IniEncoding::Utf8Bom;
        // A mark does not prove that the rest is valid, so the characters are decoded and encoded
        // again one by one instead of being copied.
        std::string_view rest = bytes.substr(kUtf8Bom.size());
        size_t pos = 0;
        while (pos < rest.size()) AppendUtf8(text, NextUtf8(rest, pos));
    } else if (IsValidUtf8(bytes)) {
        ini.encoding_ = IniEncoding::Utf8;
        text = bytes;
    } else {
        ini.encoding_ = IniEncoding::Ansi;
        text = Cp1252ToUtf8(bytes);
    }

    std::string_view rest = text;
    while (!rest.empty()) {
        size_t stop = rest.find_first_of("\r\n");
        if (stop == rest.npos) {
            ini.lines_.push_back(Classify(std::string(rest), ""));
            break;
        }
        // A CR directly followed by LF is one line end of length 2; a lone CR or LF is one of
        // length 1. For "a=1\r\nb=2" stop is 3, five characters are removed, and "b=2" becomes a
        // last line with an empty end.
        size_t endLength = (rest[stop] == '\r' && stop + 1 < rest.size() && rest[stop + 1] == '\n') ? 2 : 1;
        ini.lines_.push_back(
            Classify(std::string(rest.substr(0, stop)), std::string(rest.substr(stop, endLength))));
        rest.remove_prefix(stop + endLength);
    }
    ini.Reindex();
    return ini;
}

std::optional<IniFile> IniFile::Load(const fs::path& file) {
    std::optional<std::string> bytes = ReadWholeFile(file, kIniFileMaxBytes);
    if (!bytes) return std::nullopt;
    return Parse(*bytes);
}

namespace {
std::string IndexKey(std::string_view section, std::string_view key) {
    std::string joined;
    joined.reserve(section.size() + 1 + key.size());
    for (char c : section) joined += AsciiLower(c);
    joined += '\n';
    for (char c : key) joined += AsciiLower(c);
    return joined;
}
}  // namespace

// The index stores positions in lines_, so an insertion makes it stale until this runs. Keys
// before the first header are left out because first starts as false. With [A] x=1, [B], [a] x=2,
// the second spelling of the section is already in sectionsSeen, so x finds 1.
void IniFile::Reindex() {
    index_.clear();
    // Only the first section of a name is looked in, and in it the first key of a name.
    std::unordered_set<std::string> sectionsSeen;
    bool first = false;
    std::string_view section;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            section = line.name;
            first = sectionsSeen.insert(IndexKey(section, {})).second;
        } else if (line.kind == Kind::Key && first) {
            index_.try_emplace(IndexKey(section, line.name), i);
        }
    }
}

size_t IniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) return i;
    }
    return std::string::npos;
}

// Any header ends the section, even one that repeats its name. Without a further header the result
// is lines_.size(), so it is a bound and not always a valid index.
size_t IniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

size_t IniFile::FindKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, key)) return i;
    }
    return std::string::npos;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key,
                                         size_t maxUnits) const {
    // No name in the file holds a line break, so such a name finds nothing (and could not be
    // told from the join in the index).
    if (section.find('\n') != section.npos || key.find('\n') != key.npos) return std::nullopt;
    const auto at = index_.find(IndexKey(section, key));
    if (at == index_.end()) return std::nullopt;
    return Deliver(lines_[at->second].value, maxUnits, true);
}

std::string IniFile::Get(std::string_view section, std::string_view key, std::string_view fallback,
                         size_t maxUnits) const {
    if (std::optional<std::string> value = Find(section, key, maxUnits)) return *value;
    // Reached only when the key is absent: a line "key=" has an empty value, which is returned
    // instead of the fallback. The fallback keeps its quotes and leading blanks.
    return Deliver(TrimRight(fallback), maxUnits, false);
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // A header counts only if a search for its own name leads back to it, which drops later
        // repeats in any spelling. Keys applies the same test within one section.
        if (lines_[i].kind == Kind::Section && FindSection(lines_[i].name) == i)
            names.push_back(lines_[i].name);
    }
    return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> names;
    size_t header = FindSection(section);
    if (header == std::string::npos) return names;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (lines_[i].kind == Kind::Key && FindKey(header, lines_[i].name) == i)
            names.push_back(lines_[i].name);
    }
    return names;
}

std::string IniFile::NewLineEnd() const {
    for (const Line& line : lines_) {
        if (!line.end.empty()) return line.end;
    }
    return "\n";
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!SetLine(section, key, value)) return false;
    Reindex();
    return true;
}

bool IniFile::SetLine(std::string_view section, std::string_view key, std::string_view value) {
    // All refusals come before the first change to lines_, which is how a false result leaves the
    // file as it was.
    if (section.empty() || key.empty()) return false;
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;
    // A name must read back as itself: no blanks around it, nothing the parser splits on.
    if (Trim(section) != section || Trim(key) != key) return false;
    if (section.find(']') != section.npos) return false;
    if (key.find('=') != key.npos || key.front() == ';' || key.front() == '[') return false;

    const std::string end = NewLineEnd();
    size_t header = FindSection(section);
    if (header == std::string::npos) {
        // A last line without a line end needs one first, or the new text would run on from it.
        // Adding y=2 in section b to "[a]\nx=1" gives "[a]\nx=1\n\n[b]\ny=2\n", with a blank line
        // put between the sections.
        if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
        if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(Classify("", end));
        lines_.push_back(Classify("[" + std::string(section) + "]", end));
        lines_.push_back(Classify(std::string(key) + "=" + std::string(value), end));
        return true;
    }
    if (size_t at = FindKey(header, key); at != std::string::npos) {
        Line& line = lines_[at];
        // The file's own spelling of the key and its line end are kept, but the line is built
        // anew, so "Size = 4" set to 5 becomes "Size=5".
        line = Classify(line.name + "=" + std::string(value), line.end);
        return true;
    }
    // After the section's last non-blank line, so blank lines before the next section stay.
    size_t after = header;
    for (size_t i = header + 1, stop = SectionEnd(header); i < stop; ++i) {
        if (lines_[i].kind != Kind::Blank) after = i;
    }
    if (lines_[after].end.empty()) lines_[after].end = end;
    // In a section without any non-blank line, after is still the header and the key goes directly
    // below it. For [a], x=1, a blank line and [b], after is 1 and the new line gets index 2.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                  Classify(std::string(key) + "=" + std::string(value), end));
    return true;
}

std::string IniFile::Serialize() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.end;
    }
    switch (encoding_) {
        case IniEncoding::Utf8:
            return text;
        case IniEncoding::Utf8Bom:
            return std::string(kUtf8Bom) + text;
        case IniEncoding::Utf16Le:
            return std::string(kUtf16LeBom) + Utf8ToUtf16Bytes(text, false);
        case IniEncoding::Utf16Be:
            return std::string(kUtf16BeBom) + Utf8ToUtf16Bytes(text, true);
        case IniEncoding::Ansi:
            // The UTF-8 mark in the fallback makes the next Parse choose Utf8Bom. encoding_ itself
            // stays Ansi, so each call decides again.
            if (std::optional<std::string> ansi = Utf8ToCp1252(text)) return *ansi;
            return std::string(kUtf8Bom) + text;
    }
    return text;
}

bool IniFile::Save(const fs::path& file) const {
    return WriteFileAtomically(file, Serialize());
}

std::optional<IniFileCache::Stamp> IniFileCache::StampOf(const fs::path& file) {
    struct stat info {};
    // stat follows symbolic links, so the stamp describes the target. Without a stamp, Load
    // neither uses nor keeps a cached copy.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return Stamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                 static_cast<int64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

IniFileCache::IniFileCache(std::chrono::milliseconds settle) : settle_(settle) {}
IniFileCache::~IniFileCache() = default;

std::shared_ptr<const IniFile> IniFileCache::Load(const fs::path& file) {
    const std::optional<Stamp> stamp = StampOf(file);
    const std::string key = file.string();
    if (stamp) {
        std::lock_guard lock(mutex_);
        // The shared pointer keeps the parsed file alive for the caller even if its entry is
        // dropped meanwhile.
        if (auto it = entries_.find(key); it != entries_.end() && it->second.stamp == *stamp) return it->second.ini;
    }
    // The system clock is used so that the value compares with the file's times. It is taken
    // before the read, so a slow read cannot make a fresh file look settled.
    const int64_t readAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // The mutex is not held while reading and parsing, so other lookups are not held up. Two
    // threads may therefore parse the same file at once, each getting its own result.
    std::optional<IniFile> loaded = IniFile::Load(file);
    std::lock_guard lock(mutex_);
    // Dropping the old entry first matters twice: emplace would not replace it, and a failed or
    // unsettled load must not leave it behind.
    entries_.erase(key);
    if (!loaded) return nullptr;
    auto ini = std::make_shared<const IniFile>(std::move(*loaded));
    // The stamp was taken before the read, so a change during the read leaves a newer stamp on
    // disk. A change right after it may not: times move in steps of the file system's
    // granularity, and a rewrite of the same size within one step keeps the stamp. Only a file
    // whose times lie well before the read is kept.
    const int64_t settle = std::chrono::nanoseconds(settle_).count();
    // With a settle time of 3000 ms, a file changed 2 s before the read is returned but not kept,
    // and one changed 4 s before is kept. A time in the future gives a negative difference and is
    // not kept either.
    const bool settled = stamp && readAt - stamp->modified > settle && readAt - stamp->changed > settle;
    if (settled) {
        // The map is ordered by path, so a full cache drops the entry with the lowest path, not
        // the oldest one.
        if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
        entries_.emplace(key, Entry{*stamp, ini});
    }
    return ini;
}

void IniFileCache::Forget(const fs::path& file) {
    std::lock_guard lock(mutex_);
    entries_.erase(file.string());
}

namespace {
IniFileCache& ProcessCache() {
    static IniFileCache cache;
    return cache;
}
}  // namespace

std::shared_ptr<const IniFile> IniLoadCached(const fs::path& file) {
    return ProcessCache().Load(file);
}

namespace {
// The parsed file, or an empty one when it cannot be read.
std::shared_ptr<const IniFile> LoadOrEmpty(const fs::path& file) {
    static const auto empty = std::make_shared<const IniFile>();
    std::shared_ptr<const IniFile> ini = IniLoadCached(file);
    return ini ? ini : empty;
}
}  // namespace

std::optional<std::string> IniFindString(const fs::path& file, std::string_view section, std::string_view key,
                                         size_t maxUnits) {
    std::shared_ptr<const IniFile> ini = IniLoadCached(file);
    if (!ini) return std::nullopt;
    return ini->Find(section, key, maxUnits);
}

std::string IniReadString(const fs::path& file, std::string_view section, std::string_view key,
                          std::string_view fallback, size_t maxUnits) {
    // The temporary shared pointer lives until the end of the full expression, and Get returns a
    // string of its own, so nothing refers to the parsed file afterwards.
    return LoadOrEmpty(file)->Get(section, key, fallback, maxUnits);
}

std::vector<std::string> IniSectionNames(const fs::path& file) {
    return LoadOrEmpty(file)->Sections();
}

std::vector<std::string> IniKeyNames(const fs::path& file, std::string_view section) {
    return LoadOrEmpty(file)->Keys(section);
}

bool IniWriteString(const fs::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    // The lock spans load, change and save; otherwise two threads could start from the same
    // content and the later save would lose the other's key.
    std::lock_guard lock(WriteMutex());
    std::error_code ec;
    IniFile ini;
    if (fs::exists(file, ec)) {
        std::optional<IniFile> loaded = IniFile::Load(file);
        if (!loaded) return false;
        ini = std::move(*loaded);
    } else if (ec) {
        return false;
    }
    if (!ini.Set(section, key, value)) return false;
    const bool saved = ini.Save(file);
    // The copy is dropped whether or not the save succeeded, so the next lookup reads the disk.
    ProcessCache().Forget(file);
    return saved;
}

}  // namespace keyvane

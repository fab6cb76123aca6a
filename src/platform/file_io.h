#pragma once
// Reading and writing the files a user names. Every read opens without blocking and refuses
// anything that is not a regular file, so a named pipe or a device node never hangs us; reads
// are bounded. Writes are atomic: a reader never sees a half-written file, and a failed write
// leaves the old file in place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

// The error of an open that found something other than a regular file (errno values are
// positive).
inline constexpr int kNotRegularFile = -1;

// A regular file opened for reading. Anything else is refused before it is opened (stat), the
// open itself never blocks (O_NONBLOCK), and the kind of file is checked again on the open
// descriptor (fstat), so a path swapped for a pipe in between is still refused.
class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // 0 when open; otherwise the errno of the failure (ENOENT, EACCES, ELOOP, ...) or
    // kNotRegularFile.
    int open(const std::filesystem::path& file);
    // The file's length when it was opened.
    uint64_t size() const { return size_; }
    // Up to count bytes from offset; fewer only where the file ends. nullopt on a read error.
    std::optional<std::string> read(uint64_t offset, size_t count) const;

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The file's bytes, read into one buffer of the file's size; nullopt when it cannot be opened
// or read, is not a regular file, or is larger than maxBytes. error, when given, receives the
// reason: an errno value, kNotRegularFile, or EFBIG for a file over the limit.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t maxBytes, int* error = nullptr);

// Whether a save waits for the bytes to reach the disk before the rename. Readers see the same
// file either way; only a crash of the whole system tells the two apart.
enum class WriteDurability { kToDisk, kToPageCache };

// Writes bytes to a new temporary file in the target's folder (created exclusively, under a
// unique name, never through a link), flushes it and renames it over the target. Temporary
// files that an earlier save of ours left behind when its process died are removed first.
// When file is a symbolic link its target is replaced and the link kept, except that a link
// owned by someone else (neither us nor the folder's owner) in a world-writable sticky folder
// such as /tmp is refused, as the kernel's protected-symlinks rule would. A target that exists
// and is not a regular file is refused. A new file gets owner-only permissions (0600); an
// existing one keeps its mode. False on any failure (errno tells why), with the old file
// untouched and no temporary file left behind.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         WriteDurability durability = WriteDurability::kToDisk);

// The protected-symlinks rule: whether a link owned by linkOwner, in a folder owned by
// folderOwner with mode folderMode, may be followed by user.
bool MayFollowLink(unsigned linkOwner, unsigned folderOwner, unsigned folderMode, unsigned user);

}  // namespace keyvane

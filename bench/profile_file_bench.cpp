// Validating, loading and saving a profile file of 100 full macros (about 1.7 MB), beside merely
// reading (one read into a buffer of the file's size) and writing the same bytes. Goal: each
// within twice its plain counterpart.
//   profile_file_bench [--benchmark_filter=...]
// The files go to $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "model/profile_file.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "platform/file_io.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

fs::path BenchFolder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("keyvane-bench-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// The working configuration: 100 macros of 2000 actions with long names, a few strings.
void FillWorkingConfig() {
    std::lock_guard lock(workingLock);
    ClearStringPool();
    FreeMacroTable();
    MakeDefaultImage();
    std::vector<MacroRecord> macros;
    for (uint16_t id = 1; id <= kMaxMacros; ++id) {
        MacroRecord m = NewMacro(std::u16string(kMaxMacroNameChars, u'm'), id);
        m.isNew = 0;
        m.actionCount = kMaxMacroActions;
        for (size_t i = 0; i < kMaxMacroActions; ++i) m.actions[i] = {static_cast<uint32_t>(i % 400), 0x1E, static_cast<uint16_t>(i % 2)};
        macros.push_back(m);
    }
    ReplaceMacroTable(std::move(macros));
    for (uint16_t i = 0; i < 16; ++i) {
        Working().image->entries[i].kind = KindTextBlock;
        SetEntryString(i, std::u16string(200, u't'));
    }
}

const fs::path& ProfilePath() {
    static const fs::path path = [] {
        FillWorkingConfig();
        fs::path p = BenchFolder() / "full.fwc";
        SaveConfigToFile(true, p);
        return p;
    }();
    return path;
}

// The plain counterpart of validating and loading: open, fstat, one read of the whole file into
// a buffer of its size.
void BM_ReadBytes(benchmark::State& state) {
    const fs::path& path = ProfilePath();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        bool ok = fd >= 0 && ::fstat(fd, &info) == 0;
        std::string bytes(ok ? static_cast<size_t>(info.st_size) : 0, '\0');
        ok = ok && ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
        if (!ok) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * fs::file_size(path));
}

// The same through the core's reader (non-blocking open, regular files only, bounded).
void BM_ReadWholeFile(benchmark::State& state) {
    const fs::path& path = ProfilePath();
    for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(path, size_t{1} << 32));
    state.SetBytesProcessed(state.iterations() * fs::file_size(path));
}

void BM_ValidateProfileFile(benchmark::State& state) {
    const fs::path& path = ProfilePath();
    for (auto _ : state)
        if (ValidateProfileFile(path) != 1) state.SkipWithError("not valid");
}

void BM_LoadImageFile(benchmark::State& state) {
    const fs::path& path = ProfilePath();
    for (auto _ : state) {
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        if (LoadImageFile(path) != 1) state.SkipWithError("not loaded");
    }
    state.SetBytesProcessed(state.iterations() * fs::file_size(path));
}

// The plain counterpart of a save: the same bytes written to one file and flushed to disk.
void BM_WriteBytes(benchmark::State& state) {
    const std::string bytes = *ReadWholeFile(ProfilePath(), size_t{1} << 32);
    const fs::path path = BenchFolder() / "plain.bin";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ok = fd >= 0 && ::fsync(fd) == 0 && ok;
        if (fd >= 0) ::close(fd);
        if (!ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_SaveConfigToFile(benchmark::State& state) {
    const fs::path& source = ProfilePath();
    {
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        LoadImageFile(source);
    }
    const fs::path path = BenchFolder() / "saved.fwc";
    for (auto _ : state)
        if (!SaveConfigToFile(true, path)) state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * fs::file_size(source));
}

BENCHMARK(BM_ReadBytes);
BENCHMARK(BM_ReadWholeFile);
BENCHMARK(BM_ValidateProfileFile);
BENCHMARK(BM_LoadImageFile);
BENCHMARK(BM_WriteBytes);
BENCHMARK(BM_SaveConfigToFile);

}  // namespace
}  // namespace keyvane

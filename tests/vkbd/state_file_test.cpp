#include "firmware/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace keyvane::vkbd {
namespace {

namespace fs = std::filesystem;

// Other programs read the state file while the keyboard rewrites it, without flushing it to the
// disk, after every change: each read must find one of the saved memories, whole.
TEST(VkbdStateFile, ReadersSeeOnlyWholeSavedFilesWhileItIsRewritten) {
    const fs::path folder = fs::temp_directory_path() / ("keyvane-vkbd-state-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "state.json";

    Memory first = FactoryMemory();
    Memory second = FactoryMemory();
    second.colours.fill(0x5A);
    second.macroMemory.assign(second.macroMemory.size(), 0xC3);
    const std::string firstText = EncodeState(first);
    const std::string secondText = EncodeState(second);
    std::string error;
    ASSERT_TRUE(SaveStateFile(file, first, StateFlush::kToPageCache, error)) << error;

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            std::string writeError;
            if (!SaveStateFile(file, i % 2 ? first : second, StateFlush::kToPageCache, writeError)) {
                ADD_FAILURE() << writeError;
                break;
            }
        }
        writing = false;
    });
    int reads = 0;
    int unexpected = 0;
    while (writing || reads == 0) {
        Memory read;
        std::string readError;
        ASSERT_EQ(LoadStateFile(file, read, readError), StateLoad::kLoaded) << readError;
        const std::string text = EncodeState(read);
        if (text != firstText && text != secondText) ++unexpected;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(unexpected, 0);

    // The last save left exactly that memory, and no temporary file beside it.
    Memory last;
    ASSERT_EQ(LoadStateFile(file, last, error), StateLoad::kLoaded) << error;
    EXPECT_EQ(EncodeState(last), firstText);
    ASSERT_TRUE(SaveStateFile(file, second, StateFlush::kToDisk, error)) << error;
    ASSERT_EQ(LoadStateFile(file, last, error), StateLoad::kLoaded) << error;
    EXPECT_EQ(EncodeState(last), secondText);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

// The state file lives in a shared folder: a link planted where a fixed temporary name would be
// does not redirect the save, and a named pipe in its place is refused instead of hanging the
// keyboard's start.
TEST(VkbdStateFile, SavesIgnorePlantedLinksAndLoadsRefusePipes) {
    char pattern[] = "/tmp/keyvane-vkbd-plant-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "kb.json";
    const fs::path victim = folder / "victim";
    { std::ofstream(victim) << "precious"; }
    fs::create_symlink(victim, folder / "kb.json.tmp");

    std::string error;
    ASSERT_TRUE(SaveStateFile(file, FactoryMemory(), StateFlush::kToPageCache, error)) << error;
    Memory read;
    EXPECT_EQ(LoadStateFile(file, read, error), StateLoad::kLoaded) << error;
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");

    const fs::path pipe = folder / "pipe.json";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(LoadStateFile(pipe, read, error), StateLoad::kInvalid);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace keyvane::vkbd

// keyvane-ctl run as a process on real files: new, validate, show (text and JSON), and the
// files it must refuse.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ctl/json_reader.h"
#include "ctl_fixture.h"
#include "support/full_folder.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

// The default profile file, header and entries, byte for byte.
std::string DefaultProfileBytes() {
    // 64 bytes of header and 2048 entries of 16 bytes: 64 + 32768 = 32832. What is not set below
    // stays zero.
    std::string bytes(32832, '\0');
    const unsigned char header[64] = {
        0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x76,
        0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x45, 0x0C, 0x6C, 0x76, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(bytes.data(), header, 64);
    // Entries 256 to 273 are the only ones not all zero: two groups of nine, each numbered 1 to 9,
    // with the second byte telling the groups apart. For g = 11 the entry is 267, its bytes start
    // at 64 + 267 * 16 + 2 = 4338, and they are 3 and 0x13; WriteRichFile uses the same entry as
    // G3 of bank B.
    for (int g = 0; g < 18; ++g) {
        const size_t aux = 64 + (256 + g) * 16 + 2;
        bytes[aux] = static_cast<char>(g % 9 + 1);
        bytes[aux + 1] = g < 9 ? 0x03 : 0x13;
    }
    return bytes;
}

TEST_F(CtlTest, NewWritesTheDefaultFileWhichValidatesAndShows) {
    const fs::path file = dir_ / "new.fwc";
    const CtlRun made = Ctl({"new", file});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(test::ReadBytes(file), DefaultProfileBytes());

    const CtlRun valid = Ctl({"validate", file});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;
    // A valid file must pass without a word, not merely with exit code 0.
    EXPECT_EQ(valid.err, "");

    const CtlRun shown = Ctl({"show", file});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("Profile 1: no assignments"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Macros: 0"), std::string::npos) << shown.out;

    const CtlRun json = Ctl({"show", "--json", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto doc = test::Json::Parse(json.out);
    ASSERT_TRUE(doc) << json.out;
    EXPECT_EQ((*doc)["header"]["fileSize"].num(), 32832);
    EXPECT_EQ((*doc)["header"]["checksum"].num(), 0x76);
    EXPECT_EQ((*doc)["profiles"].size(), 4u);
    EXPECT_EQ((*doc)["profiles"][0]["keys"].size(), 0u);
    EXPECT_EQ((*doc)["macros"].size(), 0u);

    // The missing folder is not created. This counts as a failed write, exit code 1, and not as
    // misuse, which gives 2.
    EXPECT_EQ(Ctl({"new", dir_ / "missing-folder" / "x.fwc"}).exitCode, 1);
}

// A file with assignments, a macro and strings that need escaping, saved through the model.
fs::path WriteRichFile(const fs::path& file) {
    // Held to the end of the function, because the shared working configuration is changed in
    // several steps and then saved; the file must see all of them together.
    std::lock_guard lock(workingLock);
    ConfigImage& image = *Working().image;
    // EntryIndex takes the profile counted from 0, so these land in what show calls profiles 1, 1,
    // 2, 3 and 4.
    image.entries[EntryIndex(0, 0x1C)] = {KindKey, 0, 0x1E, 0, 0};              // Enter -> A
    image.entries[EntryIndex(0, 0x3B)] = {KindLaunchProgram, 0, 0, 0, 0};      // F1 -> program
    image.entries[EntryIndex(1, 267)] = {KindPlayMacro, 1, 4, 0, 0};           // G3 bank B -> macro 4
    image.entries[EntryIndex(2, 0x10)] = {KindTextBlock, 0, 0, 0, 0};          // Q -> text
    image.entries[EntryIndex(3, 0x11)] = {KindFunction, 0, 1, 0, 0};           // W -> function 1
    // Each string belongs to the entry with the same index, set above to a kind that uses one.
    // Quotes, a trailing backslash, a line break, a tab and a character that needs two UTF-16
    // units are there to test the JSON escaping.
    SetEntryString(EntryIndex(0, 0x3B), u"/usr/bin/say \"hi\"\\");
    SetEntryString(EntryIndex(2, 0x10), u"line1\nline2\t\u00e9\U0001F600");
    // The 4 is what the G3 entry above refers to; with another number show could not name that
    // macro.
    MacroRecord m = NewMacro(u"Quote \" macro", 4);
    m.isNew = 0;
    // Must agree with the number of actions filled in below. Each holds a delay, a key and whether
    // the key goes up: 50 with 0 is shown as "A↓ 50", and 120 with 1 as "A  ↑ 120".
    m.actionCount = 2;
    m.actions[0] = {50, 0x1E, 0};
    m.actions[1] = {120, 0x1E, 1};
    ReplaceMacroTable({m});
    EXPECT_TRUE(SaveConfigToFile(false, file));
    return file;
}

TEST_F(CtlTest, ShowListsAssignmentsMacrosAndStringsAndJsonEscapesThem) {
    const fs::path file = WriteRichFile(dir_ / "rich.fwc");
    const CtlRun text = Ctl({"show", file});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Profile 2: 1 assigned"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  Enter – reassigned (key: A) [key]\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("    A↓ 50\n    A  ↑ 120\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("profile 1 F1 (launch program): "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("bank B G3 – reassigned (macro: Quote \" macro)"), std::string::npos) << text.out;
    // The name is escaped in the macro list but stands as it is in the assignment line above.
    EXPECT_NE(text.out.find("macro 4 \"Quote \\\" macro\", cycles 1, 2 actions"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Strings: 2"), std::string::npos) << text.out;

    // Here the option follows the file, while the first test puts it before: both orders must
    // work.
    const CtlRun json = Ctl({"show", file, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto doc = test::Json::Parse(json.out);
    ASSERT_TRUE(doc) << json.out;
    const test::Json& d = *doc;
    // Enter and F1; profiles are counted from 0 in the array, so index 0 is the one shown as
    // profile 1.
    EXPECT_EQ(d["profiles"][0]["keys"].size(), 2u);
    EXPECT_EQ(d["profiles"][1]["keys"][0]["key"].str(), "G3");
    EXPECT_EQ(d["profiles"][1]["keys"][0]["bank"].str(), "B");
    EXPECT_EQ(d["profiles"][1]["keys"][0]["target"].str(), "Quote \" macro");
    EXPECT_EQ(d["profiles"][3]["keys"][0]["target"].str(), "Lighting on/off");
    EXPECT_EQ(d["macros"][0]["name"].str(), "Quote \" macro");
    EXPECT_EQ(d["macros"][0]["actions"].size(), 2u);
    EXPECT_EQ(d["macros"][0]["actions"][1]["delayMs"].num(), 120);
    EXPECT_EQ(d["strings"].size(), 2u);
    // Parsing has undone the escapes, so these compare with the very texts that WriteRichFile
    // stored, line break and all.
    EXPECT_EQ(d["strings"][0]["text"].str(), "/usr/bin/say \"hi\"\\");
    EXPECT_EQ(d["strings"][1]["text"].str(), "line1\nline2\t\u00e9\U0001F600");
}

// The built-in default key table has neither Enter nor any G key: those assignments can never
// reach the keyboard, and show says so once for each; the others pass without a word.
TEST_F(CtlTest, ShowWarnsOfAssignmentsTheKeyboardCannotHold) {
    const fs::path file = WriteRichFile(dir_ / "rich.fwc");
    const CtlRun run = Ctl({"show", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string tail = ": the keyboard's key table has no such key, so this assignment never reaches the keyboard.\n";
    // Compares the whole of standard error, so a warning about F1, Q or W would fail the test as
    // well. The warnings leave the exit code at 0.
    EXPECT_EQ(run.err, "keyvane-ctl: Warning: profile 1, Enter – reassigned (key: A)" + tail +
                           "keyvane-ctl: Warning: profile 2, bank B G3 – reassigned (macro: Quote \" macro)" + tail);
}

// A valid file whose 2048 text entries all point at one long string shows that string once:
// the output stays near the file's size.
TEST_F(CtlTest, ShowOfStringsSharedByEveryEntryStaysSmall) {
    // A configuration of its own rather than the shared one, so no lock is needed.
    WorkingConfig shared;
    shared.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*shared.image);
    for (KeyEntry& e : shared.image->entries) e.kind = KindTextBlock;
    constexpr uint32_t kChars = 100000;
    // Two bytes for each UTF-16 unit and two for the terminator: 200002. The total must agree, as
    // this is the only string in the pool.
    shared.pool.slots[0] = {std::u16string(kChars, u'x'), 2 * kChars + 2};
    shared.pool.totalBytes = 2 * kChars + 2;
    std::string bytes;
    ASSERT_TRUE(EncodeProfileFile(shared, bytes));
    // Clears bytes 4 to 7 of each entry, so that they all refer to the first string. It has to
    // follow the encoding, which writes the entries. The header's checksum still holds, as it
    // covers only the first 31 bytes of the file.
    for (int i = 0; i < kEntryCount; ++i) std::memset(bytes.data() + 64 + 16 * i + 4, 0, 4);
    const fs::path file = dir_ / "shared.fwc";
    std::ofstream(file, std::ios::binary) << bytes;

    const CtlRun json = Ctl({"show", "--json", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Repeated for each of the 2048 entries, the text alone would come to 204,800,000 characters,
    // far above this bound.
    EXPECT_LT(json.out.size(), 2 * bytes.size());
    const auto doc = test::Json::Parse(json.out);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["strings"].size(), 1u);
}

TEST_F(CtlTest, ALinkLoopIsReportedAsOne) {
    // Each link names the other, relative to their folder. A link may be made before its target
    // exists, so the order does not matter.
    fs::create_symlink("b.fwc", dir_ / "a.fwc");
    fs::create_symlink("a.fwc", dir_ / "b.fwc");
    for (const char* command : {"validate", "show"}) {
        const CtlRun run = Ctl({command, dir_ / "a.fwc"});
        // The file cannot be opened at all, hence 2 and not the 1 given for bad content.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(std::strerror(ELOOP)), std::string::npos) << run.err;
    }
}

// Writes bytes to a file in the test folder.
fs::path WriteBytes(const fs::path& file, const std::string& bytes) {
    // The temporary stream is closed when the statement ends, so the file is complete before a
    // child process reads it. An earlier file of that name is replaced.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// Sums bytes 0 to 30 and stores the low eight bits in byte 31. For the default header the sum is
// 374, or 0x176, so 0x76 is stored. Needed after a change to those bytes when the checksum is not
// what is being tested.
void FixChecksum(std::string& bytes) {
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i) sum += static_cast<unsigned char>(bytes[i]);
    bytes[31] = static_cast<char>(sum & 0xFF);
}

TEST_F(CtlTest, ValidateRefusesBrokenFiles) {
    const std::string good = DefaultProfileBytes();
    struct Case {
        const char* name;
        std::string bytes;
        int exitCode;
        bool formatMessage;  // the language text with the path
    };
    // The checksum is put right again, so the wrong first byte is the only reason left to refuse
    // the file.
    std::string badMagic = good;
    badMagic[0] = 0x47;
    FixChecksum(badMagic);
    std::string badChecksum = good;
    // Changes 0x76 to 0x77 and nothing else.
    badChecksum[31] ^= 1;
    std::string flag1 = good;
    // Byte 30 is the last one the checksum covers, so both flag cases need a new sum. The value 1
    // is accepted and 2 is not.
    flag1[30] = 1;
    FixChecksum(flag1);
    std::string flag2 = good;
    flag2[30] = 2;
    FixChecksum(flag2);
    std::string claimsMacro = good;  // one macro promised, none present
    claimsMacro[14] = 1;
    // The header now claims 49344 bytes while the file still has 32832. The size is copied in the
    // machine's own byte order, which must be little-endian to match the file.
    const uint32_t size = 32832 + 16512;
    std::memcpy(claimsMacro.data() + 8, &size, 4);
    FixChecksum(claimsMacro);
    // Files shorter than the 32832 bytes of header and entries are refused too, but with another
    // message than the one for a wrong format. 32831 is one byte short of that limit.
    const Case cases[] = {
        {"good", good, 0, false},
        {"flag 1", flag1, 0, false},
        {"bad magic", badMagic, 1, true},
        {"bad checksum", badChecksum, 1, true},
        {"flag 2", flag2, 1, true},
        {"shorter than its fileSize", claimsMacro, 1, true},
        {"32831 bytes", good.substr(0, 32831), 1, false},
        {"empty", "", 1, false},
    };
    for (const Case& c : cases) {
        const fs::path file = WriteBytes(dir_ / "case.fwc", c.bytes);
        const CtlRun run = Ctl({"validate", file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        const std::string message = "The file " + file.string() + " is not a valid Keyvane profile or backup file.";
        // Compares both ways: the message must be there when expected and absent otherwise, also
        // for the good files.
        EXPECT_EQ(run.err.find(message) != std::string::npos, c.formatMessage) << c.name << ": " << run.err;
        if (c.exitCode != 0) {
            EXPECT_FALSE(run.err.empty()) << c.name;
            // show must refuse the same files with the same code, so that it never prints the
            // content of a broken one.
            EXPECT_EQ(Ctl({"show", file}).exitCode, 1) << c.name;
        }
    }
}

TEST_F(CtlTest, MisuseAndUnreadableFilesExitWithTwo) {
    // Exit code 2 covers both wrong arguments and paths that cannot be read as a file, such as an
    // absent one or a folder; 1 is kept for files that were read and refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"validate"},
        {"validate", "a", "b"},
        {"validate", dir_ / "absent.fwc"},
        {"validate", dir_},
        {"show", dir_ / "absent.fwc"},
        {"show", "--yaml", "x"},
        {"new"},
    };
    for (const auto& args : cases) {
        const CtlRun run = Ctl(args);
        std::string line;
        for (const std::string& a : args) line += a + " ";
        EXPECT_EQ(run.exitCode, 2) << line;
        EXPECT_FALSE(run.err.empty()) << line;
        // Errors belong on standard error alone, so that a script reading the output gets nothing
        // it could mistake for a result.
        EXPECT_EQ(run.out, "") << line;
    }
    // Asking for help is no misuse, unlike calling without arguments, the first case above.
    EXPECT_EQ(Ctl({"help"}).exitCode, 0);
}

// On a full disk, the commands that write a file name it and the system's reason.
TEST_F(CtlTest, AWriteThatFailsSaysWhy) {
    const test::FullFolder full(dir_ / "full");
    // Without the small file system there is no full disk to write to, so the test is skipped
    // rather than failed.
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::filesystem::path file = dir_ / "a.fwc", doc = dir_ / "a.json";
    // Both inputs are made outside the full folder, so in the loop below only writing the output
    // can fail.
    ASSERT_EQ(Ctl({"new", file}).exitCode, 0);
    ASSERT_EQ(Ctl({"export", file, doc}).exitCode, 0);
    const std::filesystem::path out = dir_ / "full" / "out";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"new", out}, {"export", file, out}, {"import", doc, out}}) {
        const CtlRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        // The message names the output and not the input, and is the whole of standard error for
        // all three commands.
        EXPECT_EQ(run.err, "keyvane-ctl: cannot write " + out.string() + ": No space left on device\n") << args[0];
    }
}

// A library that loads but cannot start is not reported as one that cannot be loaded.
TEST_F(CtlTest, ALibraryThatCannotStartIsNotCalledMissing) {
    // Leaves the library without a backend to start, although the file itself is present and
    // loads.
    test::ScopedEnv backends{"USBGATE_BACKENDS", std::string("none")};
    const CtlRun run = Ctl({"info"});
    EXPECT_EQ(run.exitCode, 1);
    // Compares the full text, so a second message saying that the library is missing would fail
    // here.
    EXPECT_EQ(run.err, "keyvane-ctl: the keyboard library could not start\n");
}

}  // namespace
}  // namespace keyvane

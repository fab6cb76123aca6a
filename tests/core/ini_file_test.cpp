/*
 * Checks reading, editing and caching of INI files. Some tests parse a string into an IniFile and
 * query that object; others go through path functions such as IniReadString and IniWriteString on
 * files in a temporary folder. Write tests compare the whole file byte for byte, since an edit
 * must leave the other lines, the encoding and the line ends as they were. The cache tests change
 * a file behind the cache's back and expect the next load to notice.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_encoding.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The byte order mark is put in front here; the flag passed to Utf8ToUtf16Bytes selects big-endian
// order.
std::string Utf16Le(std::string_view utf8) {
    return "\xFF\xFE" + Utf8ToUtf16Bytes(utf8, false);
}
std::string Utf16Be(std::string_view utf8) {
    return "\xFE\xFF" + Utf8ToUtf16Bytes(utf8, true);
}

TEST(IniFile, ReadsEveryEncodingAsUtf8) {
    // The emoji lies beyond U+FFFF, so the UTF-16 cases also cover a surrogate pair.
    const std::string polish = "[TEXT]\r\nNAME=Zażółć gęślą jaźń 😀\r\n";
    struct Case {
        const char* label;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"utf-8", polish, "Zażółć gęślą jaźń 😀"},
        {"utf-8 with mark", "\xEF\xBB\xBF" + polish, "Zażółć gęślą jaźń 😀"},
        {"utf-16le", Utf16Le(polish), "Zażółć gęślą jaźń 😀"},
        {"utf-16be", Utf16Be(polish), "Zażółć gęślą jaźń 😀"},
        // Windows-1252: é is 0xE9, € is 0x80, and 0x81 (undefined there) stays a character.
        {"ansi", "[TEXT]\r\nNAME=Caf\xE9 \x80\x81\r\n", "Café €\xC2\x81"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(folder / "f.ini", c.bytes);
        EXPECT_EQ(IniReadString(folder / "f.ini", "TEXT", "NAME", "#Error"), c.expected);
    }
}

TEST(IniFile, LookupFollowsPrivateProfileRules) {
    // The s suffix on the last literal makes this a std::string with its full length; as a plain C
    // string the text would end at the NUL in the Nul line.
    const IniFile ini = IniFile::Parse(
        "orphan=before any section\n"
        "[Text]\n"
        "  Caption =   Hello world  \t\n"
        "; Caption=commented out\n"
        "Quoted=\"  kept blanks  \"\n"
        "Single='x'\n"
        "Unbalanced=\"x\n"
        "Empty=\n"
        "NoEquals\n"
        "caption=second key of the name\n"
        "Nul=ab\0cd\n"
        "[ other ]\n"
        "k=v\n"
        "[TEXT]\n"
        "Later=in a second section of the same name\n"
        "[broken\n"
        "broken=x\n"s);
    EXPECT_EQ(ini.Get("TEXT", "CAPTION", "#Error"), "Hello world");
    EXPECT_EQ(ini.Get("text", "caption", "#Error"), "Hello world");
    // One matching pair of quotes is removed and the blanks inside it stay; a quote without a
    // partner, as in Unbalanced, is part of the value.
    EXPECT_EQ(ini.Get("TEXT", "Quoted", "#Error"), "  kept blanks  ");
    EXPECT_EQ(ini.Get("TEXT", "Single", "#Error"), "x");
    EXPECT_EQ(ini.Get("TEXT", "Unbalanced", "#Error"), "\"x");
    // A key with nothing after the equals sign is found, so its empty value wins over the default.
    EXPECT_EQ(ini.Get("TEXT", "Empty", "#Error"), "");
    EXPECT_EQ(ini.Get("TEXT", "Nul", "#Error"), "ab");
    EXPECT_EQ(ini.Get("OTHER", "K", "#Error"), "v");
    // Not found: default, with its trailing blanks dropped.
    EXPECT_EQ(ini.Get("TEXT", "NoEquals", "#Error  "), "#Error");
    EXPECT_EQ(ini.Get("TEXT", "Missing", "#Error"), "#Error");
    EXPECT_EQ(ini.Get("NOSECTION", "Caption", "dflt"), "dflt");
    // Keys above the first section header cannot be reached, not even with an empty section name.
    EXPECT_EQ(ini.Get("", "orphan", "dflt"), "dflt");
    EXPECT_EQ(ini.Get("TEXT", "Later", "dflt"), "dflt");  // only the first [TEXT] counts
    // Without its closing bracket the line "[broken" opens no section.
    EXPECT_EQ(ini.Get("broken", "broken", "dflt"), "dflt");
    EXPECT_FALSE(ini.Find("TEXT", "Missing"));
    // Find can tell an empty value from a missing key, which Get with an empty default cannot.
    EXPECT_EQ(ini.Find("TEXT", "Empty"), "");

    // Names keep the spelling of their first appearance, lose surrounding blanks and are listed
    // once. Keys likewise leaves out the comment, the line without an equals sign, the second
    // caption and Later.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Text", "other"}));
    EXPECT_EQ(ini.Keys("text"),
              (std::vector<std::string>{"Caption", "Quoted", "Single", "Unbalanced", "Empty", "Nul"}));
    EXPECT_TRUE(ini.Keys("none").empty());

    TempFolder folder;
    EXPECT_EQ(IniReadString(folder / "absent.ini", "TEXT", "Caption", "#Error"), "#Error");
    EXPECT_TRUE(IniSectionNames(folder / "absent.ini").empty());
}

TEST(IniFile, ValuesAreCutAt259Utf16Units) {
    const std::string long300(300, 'a');
    // An emoji is two units, so 258 + 2 = 260 exceeds the limit and the cut falls before it,
    // leaving 258 letters rather than half a pair.
    const std::string emojiAtEdge = std::string(258, 'b') + "😀";  // the emoji would need units 259 and 260
    // Here ż is unit 259 and just fits, although it is two bytes in UTF-8 and makes the result 260
    // bytes long; a limit counted in bytes would lose it.
    const std::string polish259 = std::string(258, 'c') + "ż" + "tail";
    TempFolder folder;
    for (bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "utf-16" : "utf-8");
        std::string text = "[S]\nlong=" + long300 + "\nemoji=" + emojiAtEdge + "\npolish=" + polish259 + "\n";
        WriteBytes(folder / "f.ini", utf16 ? Utf16Le(text) : text);
        EXPECT_EQ(IniReadString(folder / "f.ini", "S", "long", ""), std::string(259, 'a'));
        EXPECT_EQ(IniReadString(folder / "f.ini", "S", "emoji", ""), std::string(258, 'b'));
        EXPECT_EQ(IniReadString(folder / "f.ini", "S", "polish", ""), std::string(258, 'c') + "ż");
        // The limit applies to a returned default too.
        EXPECT_EQ(IniReadString(folder / "f.ini", "S", "absent", long300), std::string(259, 'a'));
        // IniFindString takes its own limit, so with 2047 all 300 letters come back.
        EXPECT_EQ(IniFindString(folder / "f.ini", "S", "long", 2047)->size(), 300u);
    }
}

TEST(IniFile, WritingAKeyKeepsEverythingElse) {
    const std::string original =
        "; settings\r\n"
        "[KEYCOLOR]\r\n"
        "DengCheck = 0\r\n"
        "Other=x\r\n"
        "\r\n"
        "[Z]\r\n"
        "k=v";  // no line end on the last line
    TempFolder folder;
    const auto file = folder / "wskb.ini";
    WriteBytes(file, original);

    ASSERT_TRUE(IniWriteString(file, "keycolor", "DENGCHECK", "1"));
    // The key is matched without regard to case but keeps the file's spelling. Only its own line
    // is rewritten, without the blanks around the equals sign, and the last line still has no line
    // end.
    EXPECT_EQ(ReadBytes(file), "; settings\r\n[KEYCOLOR]\r\nDengCheck=1\r\nOther=x\r\n\r\n[Z]\r\nk=v");

    ASSERT_TRUE(IniWriteString(file, "KEYCOLOR", "New", "n"));
    ASSERT_TRUE(IniWriteString(file, "z", "k2", "v2"));
    ASSERT_TRUE(IniWriteString(file, "Added", "a", "b"));
    // A new key goes after the last key of its section, above the blank line. The unterminated k=v
    // first gets a line end, or k2 would run into its value. A new section is set off by a blank
    // line, and the added lines use the file's own \r\n.
    EXPECT_EQ(ReadBytes(file),
              "; settings\r\n[KEYCOLOR]\r\nDengCheck=1\r\nOther=x\r\nNew=n\r\n\r\n[Z]\r\nk=v\r\nk2=v2\r\n"
              "\r\n[Added]\r\na=b\r\n");

    const auto created = folder / "new.ini";
    ASSERT_TRUE(IniWriteString(created, "S", "k", "v"));
    // A new file has no line ends to copy and gets \n.
    EXPECT_EQ(ReadBytes(created), "[S]\nk=v\n");

    // Lookups in the same object follow its writes, also of the keys an inserted line moved.
    IniFile ini = IniFile::Parse(original);
    ASSERT_TRUE(ini.Set("KEYCOLOR", "New", "n"));
    ASSERT_TRUE(ini.Set("Added", "a", "b"));
    ASSERT_TRUE(ini.Set("keycolor", "dengcheck", "2"));
    for (auto [section, key, value] : {std::tuple{"KEYCOLOR", "DengCheck", "2"}, {"keycolor", "other", "x"},
                                       {"KEYCOLOR", "NEW", "n"}, {"z", "K", "v"}, {"added", "A", "b"}})
        EXPECT_EQ(ini.Get(section, key, "absent"), value) << section << "/" << key;
}

TEST(IniFile, WritingKeepsTheFilesEncoding) {
    TempFolder folder;
    const auto file = folder / "f.ini";
    const std::string text = "[TEXT]\r\nA=Zażółć\r\n";

    WriteBytes(file, Utf16Le(text));
    ASSERT_TRUE(IniWriteString(file, "TEXT", "B", "jaźń"));
    EXPECT_EQ(ReadBytes(file), Utf16Le(text + "B=jaźń\r\n"));

    WriteBytes(file, "\xEF\xBB\xBF" + text);
    ASSERT_TRUE(IniWriteString(file, "TEXT", "B", "x"));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" + text + "B=x\r\n");

    // ANSI stays ANSI while the code page can show what is written...
    WriteBytes(file, "[TEXT]\nA=Caf\xE9\n");
    ASSERT_TRUE(IniWriteString(file, "TEXT", "B", "€"));
    // The euro sign is the single byte 0x80 in Windows-1252, so the encoding can stay.
    EXPECT_EQ(ReadBytes(file), "[TEXT]\nA=Caf\xE9\nB=\x80\n");
    // ...and becomes UTF-8 rather than lose a character it cannot show.
    ASSERT_TRUE(IniWriteString(file, "TEXT", "C", "ż"));
    // The whole file is converted, not just the new line: é grows from the byte 0xE9 to two bytes.
    // The mark in front identifies the new encoding to later reads.
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF[TEXT]\nA=Café\nB=€\nC=ż\n");
    EXPECT_EQ(IniReadString(file, "TEXT", "A", ""), "Café");
}

TEST(IniFile, RefusesWritesThatWouldChangeTheFilesStructure) {
    TempFolder folder;
    const auto file = folder / "f.ini";
    WriteBytes(file, "[S]\nk=v\n");
    // Written out, these would read back as something else: a line break starts a new line, a NUL
    // ends the value, an equals sign ends the key early, a leading semicolon makes a comment, and
    // a leading blank is trimmed. The NUL case needs its explicit length of 3, or the view would
    // stop at "a".
    const struct {
        std::string_view section, key, value;
    } refused[] = {
        {"S", "k", "v\n[Other]\nx=y"},
        {"S", "k", "v\rw"},
        {"S", "k", std::string_view("a\0b", 3)},
        {"S", "a=b", "v"},
        {"S", ";k", "v"},
        {"S", "[k", "v"},
        {"S]x", "k", "v"},
        {"S", " k", "v"},
        {"", "k", "v"},
        {"S", "", "v"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.section) + "/" + std::string(r.key));
        EXPECT_FALSE(IniWriteString(file, r.section, r.key, r.value));
    }
    EXPECT_EQ(ReadBytes(file), "[S]\nk=v\n");

    // A file that exists but cannot be read is never replaced by a fresh one.
    std::filesystem::create_directory(folder / "dir.ini");
    EXPECT_FALSE(IniWriteString(folder / "dir.ini", "S", "k", "v"));
}

TEST(IniFile, WritesAreAtomicAndKeepPermissionsAndLinks) {
    TempFolder folder;
    const auto file = folder / "f.ini";
    ASSERT_TRUE(IniWriteString(file, "S", "k", "v"));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Gives the file a mode other than the 0600 of a new one, so the next write shows that an
    // existing mode is carried over and not reset.
    chmod(file.c_str(), 0644);
    ASSERT_TRUE(IniWriteString(file, "S", "k", "w"));
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    std::filesystem::create_symlink(file, folder / "link.ini");
    ASSERT_TRUE(IniWriteString(folder / "link.ini", "S", "k", "via link"));
    // The write has to go to the link's target; replacing the link itself would leave f.ini with
    // the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
    EXPECT_EQ(IniReadString(file, "S", "k", ""), "via link");

    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

TEST(IniFile, ConcurrentWritersKeepEveryKey) {
    TempFolder folder;
    const auto file = folder / "f.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. All
        // four threads edit one file, so if two started from the same old contents, the later save
        // would drop the other's key. 4 * 10 = 40 keys must survive.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                IniWriteString(file, "S", "k" + std::to_string(t) + "_" + std::to_string(i),
                               std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(IniKeyNames(file, "S").size(), 40u);
}

// Sets the file's modification time to seconds since the epoch (its change time becomes now).
void SetModified(const std::filesystem::path& file, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // On failure this returns from the helper only; the test is marked as failed, but its caller
    // carries on.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Keeps a file that could not be loaded (null) apart from one that merely lacks the key.
std::string ValueIn(const std::shared_ptr<const IniFile>& ini) {
    return ini ? ini->Get("S", "k", "absent") : "unreadable";
}

TEST(IniFileCache, ParsesOnceAndSeesEveryChangeOnDisk) {
    // An hour back, so that setting this time again after a rewrite hides the rewrite from a check
    // of the modification time.
    const time_t old = time(nullptr) - 3600;
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> change;
        const char* expected;
    };
    // Each row hides some signs of a change and leaves others. "one" and "two" give files of 10
    // bytes each, so only "three" alters the size.
    const Case cases[] = {
        {"rewritten in place, another size, same times",
         [&](const auto& f) { WriteBytes(f, "[S]\nk=three\n"); SetModified(f, old); }, "three"},
        {"rewritten in place, same size, another time",
         [&](const auto& f) { WriteBytes(f, "[S]\nk=two\n"); SetModified(f, old + 1); }, "two"},
        {"rewritten in place, same size and modification time",
         [&](const auto& f) {
             // Past one step of the clock the change time comes from (10 ms at the most).
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             WriteBytes(f, "[S]\nk=two\n");
             SetModified(f, old);
         }, "two"},
        {"replaced by a file of the same size and times",
         [&](const auto& f) {
             // The rename puts a different file, with its own inode, under the old name.
             const auto other = f.parent_path() / "other.ini";
             WriteBytes(other, "[S]\nk=two\n");
             SetModified(other, old);
             std::filesystem::rename(other, f);
         }, "two"},
        {"removed", [](const auto& f) { std::filesystem::remove(f); }, "unreadable"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const auto file = folder / "f.ini";
        WriteBytes(file, "[S]\nk=one\n");
        SetModified(file, old);
        // Without a settling time every read is kept: the stamp alone must tell the change.
        IniFileCache cache(std::chrono::milliseconds(0));
        const auto first = cache.Load(file);
        EXPECT_EQ(ValueIn(first), "one") << c.label;
        // Compares the two shared pointers, so equality means the very same parsed object and not
        // just equal contents.
        EXPECT_EQ(cache.Load(file), first) << c.label << ": an unchanged file is not parsed again";
        c.change(file);
        EXPECT_EQ(ValueIn(cache.Load(file)), c.expected) << c.label;
    }
}

TEST(IniFileCache, AFileRewrittenRightAfterAReadIsReadAgain) {
    // A rewrite within the same tick of the file system's clock keeps size and times; the
    // lookups must still see it.
    TempFolder folder;
    const auto file = folder / "f.ini";
    const time_t old = time(nullptr) - 3600;
    // All three values have the same length and the modification time is reset on each round, so
    // neither size nor that time gives the rewrite away.
    for (const char* value : {"one", "two", "six"}) {
        WriteBytes(file, std::string("[S]\nk=") + value + "\n");
        SetModified(file, old);
        EXPECT_EQ(IniReadString(file, "S", "k", ""), value);
    }
    ASSERT_TRUE(IniWriteString(file, "S", "k", "ten"));
    EXPECT_EQ(IniReadString(file, "S", "k", ""), "ten");
}

TEST(IniFile, GarbageNeverBreaksALookup) {
    const std::string inputs[] = {
        "\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8\n\0"s,  // UTF-16 with a lone high surrogate
        "\xFF\xFE[\0S\0"s + "\x41",                  // odd byte count
        "\xFE\xFF",                                  // mark only
        "\xEF\xBB\xBF[S]\nk=\xF0\x9F\x98\n",         // truncated UTF-8 after a mark
        "[]\n=\n[\n]\n[[S]]\nk==v\n;\n",
        "[S]\rk=v\r\r\n",
    };
    // No particular values are expected here. Whatever the parser makes of the bytes, each listed
    // key must yield valid UTF-8, and the section names must survive being written out and parsed
    // again.
    for (const std::string& bytes : inputs) {
        IniFile ini = IniFile::Parse(bytes);
        for (const std::string& section : ini.Sections()) {
            for (const std::string& key : ini.Keys(section)) {
                EXPECT_TRUE(IsValidUtf8(ini.Get(section, key, "")));
            }
        }
        IniFile reparsed = IniFile::Parse(ini.Serialize());
        EXPECT_EQ(reparsed.Sections(), ini.Sections());
    }
    // The name runs to the last bracket, giving "[S]", while the key ends at the first equals
    // sign, so the second belongs to the value.
    EXPECT_EQ(IniFile::Parse("[[S]]\nk==v\n").Get("[S]", "k", ""), "=v");
    // A lone \r ends a line as well.
    EXPECT_EQ(IniFile::Parse("[S]\rk=v\r\r\n").Get("S", "k", ""), "v");
}

}  // namespace
}  // namespace keyvane

// keyvane-ctl's configuration-as-code commands and doctor as processes on real files and a fake
// system tree; and --help on every command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl_fixture.h"
#include "model/profile_json.h"
#include "model/config_image.h"
#include "platform/keyboard_access.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

// Entry (block, slot) of a profile file.
KeyEntry EntryOf(const fs::path& file, int block, int slot) {
    // The offset skips a 64-byte header, then counts 16-byte entries, 512 slots to a block. Block
    // 2, slot 0x3A is entry 2 * 512 + 58 = 1082, at byte 64 + 16 * 1082 = 17376.
    const std::string bytes = test::ReadBytes(file);
    KeyEntry e{};
    std::memcpy(&e, bytes.data() + 64 + 16 * (block * 512 + slot), sizeof e);
    return e;
}

TEST_F(CtlTest, SetWritesReadableAssignmentsAndExportImportRoundTrips) {
    const fs::path file = dir_ / "a.fwc", doc = dir_ / "a.json", back = dir_ / "b.fwc";
    ASSERT_EQ(Ctl({"new", file}).exitCode, 0);
    // "==Esc" assigns the key named "=": the first sign is the key's name and the second the
    // separator, so the entry expected for it is in slot 0x0D.
    const CtlRun set = Ctl({"set", file, "--profile", "3", "CapsLock=off", "A=B", "G3=media:PlayPause", "F1=function:3",
                            "G2B=mouse:left", "==Esc"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const struct {
        int slot;
        KeyEntry entry;
    } expected[] = {
        {0x3A, {KindDisabled, 0, 0, 0, 0}},     {0x1E, {KindKey, 0, 0x30, 0, 0}},
        {258, {KindMultimedia, 0x0303, 1, 0, 0}}, {0x3B, {KindFunction, 0, 3, 0, 0}},
        {266, {KindKey, 0x1302, 0x171, 0, 0}},    {0x0D, {KindKey, 0, 0x01, 0, 0}},
    };
    // Profile 3 on the command line is block 2 in the file, since profiles count from 1 and blocks
    // from 0. memcmp takes in the whole entry, so the trailing fields must be zero as well.
    for (const auto& x : expected) {
        const KeyEntry e = EntryOf(file, 2, x.slot);
        EXPECT_EQ(std::memcmp(&e, &x.entry, sizeof e), 0) << "slot " << x.slot << ": kind " << e.kind << " value " << e.value;
    }
    // The same slot in block 0 still holds its default, so --profile confined the change to one
    // block.
    EXPECT_EQ(EntryOf(file, 0, 0x3A).kind, KindDefault) << "profile 1 untouched";
    EXPECT_EQ(Ctl({"validate", file}).exitCode, 0);

    // Strings: the area is packed anew when one joins and when one leaves.
    ASSERT_EQ(Ctl({"set", file, "F2=text:hello there", "F3=program:/usr/bin/true"}).exitCode, 0);
    // Turning F3 off drops its program path, which leaves F2's text as the one string that show
    // lists below.
    ASSERT_EQ(Ctl({"set", file, "F3=off"}).exitCode, 0);
    EXPECT_EQ(Ctl({"validate", file}).exitCode, 0);
    const CtlRun shown = Ctl({"show", file});
    EXPECT_NE(shown.out.find("Strings: 1\n  profile 1 F2 (text block): \"hello there\""), std::string::npos) << shown.out;
    // 32832 is the 64-byte header plus 16 bytes for each of 4 * 512 entries. The other 24 bytes
    // belong to the one string left; had F3's path stayed in the area, the file would be longer.
    EXPECT_EQ(test::ReadBytes(file).size(), 32832u + 24u);

    ASSERT_EQ(Ctl({"export", file, doc}).exitCode, 0);
    // Without an output path export prints the document, and it must match the exported file byte
    // for byte.
    const CtlRun toStdout = Ctl({"export", file});
    EXPECT_EQ(toStdout.out, test::ReadBytes(doc));
    // The document spells the key "Caps Lock", though the command line took it as "CapsLock".
    EXPECT_NE(toStdout.out.find(R"("key":"Caps Lock","action":"off")"), std::string::npos) << toStdout.out;
    const CtlRun imported = Ctl({"import", doc, back});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // Comparing whole files covers profile 3's assignments and the packed string together.
    // EXPECT_TRUE keeps a mismatch from printing some 32 KB of binary.
    EXPECT_TRUE(test::ReadBytes(back) == test::ReadBytes(file));
}

TEST_F(CtlTest, RefusedInputChangesNoFile) {
    const fs::path file = dir_ / "a.fwc", out = dir_ / "out.fwc";
    ASSERT_EQ(Ctl({"new", file}).exitCode, 0);
    const std::string before = test::ReadBytes(file);
    // In the first two cases a valid A=B comes before the bad assignment, so set has to check them
    // all before it writes. Profiles 0 and 4 lie just outside the accepted 1 to 3.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"set", file, "A=B", "Nokey=B"}, 2, "no key is named \"Nokey\""},
        {{"set", file, "A=B", "G1=macro:none"}, 2, "no macro \"none\""},
        {{"set", file, "A"}, 2, "expected KEY=ACTION"},
        {{"set", file, "--profile", "0", "A=B"}, 2, "usage:"},
        {{"set", file, "--profile", "4", "A=B"}, 2, "usage:"},
        {{"set", dir_ / "missing.fwc", "A=B"}, 2, "cannot open"},
        {{"export", dir_ / "missing.fwc"}, 2, "cannot open"},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // One comparison after the loop is enough: an A=B written by an earlier case would still be in
    // the file.
    EXPECT_TRUE(test::ReadBytes(file) == before);

    test::WriteBytes(dir_ / "bad.json", "{\"format\": \"keyvane-profile\",\n \"entries\": [{\"block\": 0, \"slot\": 600}]}");
    const CtlRun bad = Ctl({"import", dir_ / "bad.json", out});
    // A document that opens but is refused exits with 1, while the bad arguments and unopenable
    // files above exit with 2.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("bad.json: $.entries[0].slot: expected an integer 0..511"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(out));
    // The second import meets an existing output. Opening it for writing before the document is
    // checked would already have emptied it.
    test::WriteBytes(out, "old");
    EXPECT_EQ(Ctl({"import", dir_ / "bad.json", out}).exitCode, 1);
    EXPECT_EQ(test::ReadBytes(out), "old") << "a refused document leaves the output as it was";
}

// Documents no profile file could have made are refused before they are parsed into memory, with
// the place; tokens of a huge document are cut short in the message.
TEST_F(CtlTest, ImportRefusesOversizedRepeatedAndCutDocuments) {
    const fs::path out = dir_ / "out.fwc";
    std::string values = "[0";
    // This makes 1,600,001 zeros in about 3.2 MB of text, a document refused for its number of
    // values and not for its size.
    for (int i = 0; i < 1'600'000; ++i) values += ",0";
    const std::string longNumber(5000, '7');
    const struct {
        const char* name;
        std::string document;
        const char* message;
    } cases[] = {
        {"repeated key", "{\"format\": \"keyvane-profile\", \"format\": \"x\"}", "$: the key \"format\" comes twice"},
        {"repeated nested key", "{\"entries\": [{}, {\"slot\": 1, \"slot\": 2}]}", "$.entries[1]: the key \"slot\" comes twice"},
        {"too many values", values + "]", "more values than any profile document holds"},
        {"NUL in a macro name",
         "{\"format\": \"keyvane-profile\", \"formatVersion\": 1, \"macros\": [{\"id\": 1, \"name\": \"a\\u0000b\"}]}",
         "a string cannot hold NUL"},
        {"long token", "{\"format\": " + longNumber + "x}", "..."},
    };
    for (const auto& c : cases) {
        test::WriteBytes(dir_ / "doc.json", c.document);
        const CtlRun r = Ctl({"import", dir_ / "doc.json", out});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err.substr(0, 300);
        // The 5000-digit token would break this bound if the message quoted it whole.
        EXPECT_LT(r.err.size(), 400u) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
    // Past the size of any profile document the file is not even read.
    test::WriteBytes(dir_ / "huge.json", "");
    // The file ends up one byte over the limit and holds only zero bytes, so the complaint about
    // size must come before any about syntax.
    fs::resize_file(dir_ / "huge.json", kMaxProfileJsonBytes + 1);
    const CtlRun huge = Ctl({"import", dir_ / "huge.json", out});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_NE(huge.err.find("larger than any profile document"), std::string::npos) << huge.err;
}

TEST_F(CtlTest, EveryCommandHasHelp) {
    const CtlRun list = Ctl({"help"});
    ASSERT_EQ(list.exitCode, 0);
    // The commands' lines, up to the options that follow them.
    const std::string commands = list.out.substr(0, list.out.find("\n\n", list.out.find("commands:")));
    std::vector<std::string> names;
    // Adding 3 steps over the newline and two spaces to the name, which runs to the next space:
    // "\n  new FILE" gives "new". A line indented deeper would give an empty name.
    for (size_t pos = 0; (pos = commands.find("\n  ", pos)) != std::string::npos;) {
        pos += 3;
        names.push_back(commands.substr(pos, commands.find(' ', pos) - pos));
    }
    // Without these known names, a list that parsed to nothing would let the loop below pass
    // without checking a command.
    for (const char* expected : {"new", "show", "read", "write", "history", "doctor", "export", "import", "set"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // The names come from the help text itself, so a command newly listed there is checked without
    // an edit here.
    for (const std::string& name : names) {
        const CtlRun help = Ctl({name, "--help"});
        EXPECT_EQ(help.exitCode, 0) << name;
        EXPECT_TRUE(help.out.starts_with("usage: keyvane-ctl " + name)) << help.out;
        EXPECT_EQ(Ctl({"help", name}).out, help.out);
    }
}

// A fake system tree: the keyboard's hidraw nodes in sysfs, device nodes in dev/.
TEST_F(CtlTest, DoctorExplainsAndFailsOnlyForAnUnreachableKeyboard) {
    const fs::path root = dir_ / "root";
    test::ScopedEnv systemRoot{"KEYVANE_SYSTEM_ROOT", root.string()};
    test::ScopedEnv virtualDir{"USBGATE_VIRTUAL_DIR", (dir_ / "vkbd").string()};
    test::ScopedEnv backends{"USBGATE_BACKENDS", std::nullopt};
    // This writes only the sysfs side of a node. Each step below decides what, if anything, stands
    // at the matching path in dev/.
    auto hidraw = [&](const char* name) {
        fs::create_directories(root / "sys/class/hidraw" / name / "device");
        test::WriteBytes(root / "sys/class/hidraw" / name / "device/uevent", "HID_ID=0003:00000C45:0000766C\n");
    };

    CtlRun r = Ctl({"doctor"});
    // A keyboard that is not attached is reported but is no failure; only one that is present and
    // cannot be opened gives 1.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("not attached"), std::string::npos) << r.out;

    hidraw("hidraw1");
    hidraw("hidraw2");
    // Removing permission bits would not do here, because root ignores them.
    fs::create_directories(root / "dev/hidraw1");  // a node nobody can open, root included
    r = Ctl({"doctor"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find((root / "dev/hidraw1").string() + ": owner "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("you cannot open it"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find((root / "dev/hidraw2").string() + ": missing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("not installed"), std::string::npos) << r.out;
    // The command names the real /etc, whereas the device paths above carry the fake root.
    EXPECT_NE(r.out.find("  echo '" + std::string(kUdevRuleLine) + "' | sudo tee /etc/udev/rules.d/"), std::string::npos) << r.out;

    // A pipe in the node's place opens, but is no keyboard.
    ASSERT_EQ(::mkfifo((root / "dev/hidraw2").c_str(), 0666), 0);
    r = Ctl({"doctor"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("you cannot open it (not a character device)"), std::string::npos) << r.out;

    // The pipe has to go first, as create_symlink throws when the path is taken.
    fs::remove(root / "dev/hidraw2");
    fs::create_symlink("/dev/null", root / "dev/hidraw2");  // a character device anyone may open
    r = Ctl({"doctor"});
    // hidraw1 is still a directory that cannot be opened, so one usable node is enough for
    // success.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("you can open it"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The keyboard is reachable."), std::string::npos) << r.out;
}

}  // namespace
}  // namespace keyvane

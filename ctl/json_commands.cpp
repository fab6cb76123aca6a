// Configuration as code: a profile file as a JSON document and back (export, import), and key
// assignments written into a profile file from readable text (set).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ctl_command.h"
#include "model/action_text.h"
#include "model/profile_file.h"
#include "model/profile_json.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "platform/file_io.h"
#include "platform/text_encoding.h"

namespace keyvane::ctl {
namespace {

namespace fs = std::filesystem;

// Turns a profile file into a JSON document and back, and edits key assignments in a profile file,
// all without a keyboard. Export and set both begin with ReadProfile, which refuses a file that
// fails validation and hands over its raw bytes; import starts from the document instead and
// builds the bytes from it. In each case the complete output is made in memory first, and it goes
// out after the last check on the input has passed. The handlers are reached through the command
// table and return the exit code of the process.
constexpr size_t kMaxProfileBytes = (size_t{1} << 32) - 1;

int RunExport(Arguments args);
int RunImport(Arguments args);
int RunSet(Arguments args);

// The order is part of the contract: the handlers pass their own entry to Misuse by index, export
// as 0, import as 1 and set as 2. An entry moved or put in between shows the usage of the wrong
// command unless those indices move with it.
constexpr Command kCommands[] = {
    {"export", "FILE [OUT.json]", "write a profile file as a JSON document (to standard output without OUT.json)",
     RunExport,
     "The document holds every field of the file: the header, each entry that is not all zero (with\n"
     "the key's name and the readable action as aids), each macro and the entries' strings. Import\n"
     "gives the same file back, byte for byte.\n"},
    {"import", "FILE.json OUT", "make the profile file a JSON document describes", RunImport,
     "Numbers decide; names are used where a number is left out (\"key\" for \"slot\", \"action\" for\n"
     "\"kind\" and \"value\"); an \"action\" beside \"kind\" must agree with it. Names are English in\n"
     "every language. Lengths, counts and the checksum are computed. A document with an error\n"
     "is refused with the place of the error (line and column, or a path such as $.entries[3].kind),\n"
     "and no file is written.\n"},
    {"set", "FILE [--profile 1|2|3] KEY=ACTION...", "assign actions to keys in a profile file", RunSet,
     "KEY is a key name as the screens show it (\"A\", \"CapsLock\", \"Left Button\"), G1..G9 (bank A)\n"
     "or G1B..G9B (bank B). ACTION is one of:\n"
     "  a key name            the key sends that key (A=B)\n"
     "  off                   the key does nothing\n"
     "  default               the key's factory action\n"
     "  stop                  stops a running macro\n"
     "  media:NAME            a multimedia key (media:PlayPause, media:Mute)\n"
     "  macro:NAME            plays the file's macro of that name (or macro:#ID)\n"
     "  function:N            keyboard function N, 0..10\n"
     "  mouse:BUTTON          left, right, middle, wheelup, wheeldown\n"
     "  program:PATH          starts a program\n"
     "  text:TEXT             types a text\n"
     "Profiles are numbered 1-3, as the screens number them; the profile is 1 unless --profile\n"
     "says otherwise. Every assignment is checked before the file is written; the file is replaced\n"
     "only as a whole.\n"},
};

// Validates file and reads its bytes; the exit code when it is not a readable, valid profile file.
std::optional<int> ReadProfile(const fs::path& file, std::string& bytes) {
    // The error_code form gives false instead of throwing, so a missing path or a folder ends as a
    // usage error, while a file that exists but fails validation gets kExitFailed.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Fail(kExitUsage, "cannot open " + file.string());
    if (ValidateProfileFile(file) != 1) return Fail(kExitFailed, file.string() + ": not a valid profile file");
    std::optional<std::string> read = ReadWholeFile(file, kMaxProfileBytes);
    if (!read) return Fail(kExitUsage, "cannot read " + file.string());
    bytes = std::move(*read);
    // An empty result means success, so a caller can return whatever value it finds. The caller's
    // bytes are assigned just before this, and a failure leaves them as they were.
    return std::nullopt;
}

int RunExport(Arguments args) {
    if (args.empty() || args.size() > 2) return Misuse(kCommands[0]);
    std::string bytes;
    if (auto failed = ReadProfile(fs::path(args[0]), bytes)) return *failed;
    const std::string document = ProfileFileToJson(bytes);
    if (args.size() == 2) {
        if (!WriteFileAtomically(fs::path(args[1]), document)) return FailWrite(fs::path(args[1]));
        return kExitOk;
    }
    std::fwrite(document.data(), 1, document.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : Fail(kExitFailed, "cannot write to standard output");
}

int RunImport(Arguments args) {
    if (args.size() != 2) return Misuse(kCommands[1]);
    const fs::path input(args[0]), output(args[1]);
    int error = 0;
    const std::optional<std::string> document = ReadWholeFile(input, kMaxProfileJsonBytes, &error);
    // Told apart from the other read errors because the path was right and the content is too
    // large: it ends with kExitFailed, not with the usage code.
    if (!document && error == EFBIG)
        return Fail(kExitFailed, input.string() + ": larger than any profile document (" +
                                     std::to_string(kMaxProfileJsonBytes) + " bytes)");
    // A positive error is an errno value with a system text. Zero, the value it starts with, or a
    // negative one has no such text and gets the fixed wording.
    if (!document)
        return Fail(kExitUsage, "cannot read " + input.string() + ": " +
                                    (error > 0 ? std::strerror(error) : "not a regular file"));
    const ProfileFromJson made = ProfileFileFromJson(*document);
    if (!made.ok) return Fail(kExitFailed, input.string() + ": " + made.error);
    if (!WriteFileAtomically(output, made.bytes)) return FailWrite(output);
    return kExitOk;
}

// One parsed KEY=ACTION. The slot is not yet an index into the entries: EntryIndex joins it with
// the profile when the assignment is applied.
struct Assignment {
    int slot;
    ParsedAction action;
};

// Works in passes: sort the arguments, load the file, parse every assignment, apply them in order,
// write. A mistake in the last assignment therefore leaves the file untouched, and of two
// assignments to one key the later one wins.
int RunSet(Arguments args) {
    std::optional<fs::path> file;
    int profile = 0;
    std::vector<std::string_view> texts;
    for (size_t i = 0; i < args.size(); ++i) {
        // The option may stand before, between or after the other arguments, and a repeated one
        // replaces the earlier. The first argument that is not part of it is the file, the rest
        // are assignments.
        if (args[i] == "--profile" && i + 1 < args.size()) {
            const std::string_view p = args[++i];
            if (p.size() != 1 || p[0] < '1' || p[0] > '3') return Misuse(kCommands[2]);
            // From the number on the screens to an index from 0: "3" gives 2.
            profile = p[0] - '1';
        } else if (!file) {
            file = fs::path(args[i]);
        } else {
            texts.push_back(args[i]);
        }
    }
    if (!file || texts.empty()) return Misuse(kCommands[2]);
    std::string bytes;
    if (auto failed = ReadProfile(*file, bytes)) return *failed;
    WorkingConfig config;
    if (DecodeProfileFile(bytes, config) != 1) return Fail(kExitFailed, file->string() + ": cannot be loaded");

    std::vector<Assignment> assignments;
    for (std::string_view text : texts) {
        // The "=" key itself: "==B" assigns B to it.
        const size_t eq = text.find('=', text.starts_with('=') ? 1 : 0);
        // The first "=" after the key name divides the text, so G1=text:a=b keeps "a=b" in its
        // action. "==B" is searched from position 1 and gives the key "=" and the action "B"; "=B"
        // finds no second "=" and "A=" has nothing after it, so both are refused.
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == text.size())
            return Fail(kExitUsage, "\"" + std::string(text) + "\": expected KEY=ACTION");
        const std::optional<int> slot = SlotFromKeyText(text.substr(0, eq));
        if (!slot) return Fail(kExitUsage, "\"" + std::string(text) + "\": no key is named \"" + std::string(text.substr(0, eq)) + "\"");
        // The file's own macro records go along, since macro:NAME can be resolved only against the
        // file being edited.
        ParsedAction action = ParseActionText(text.substr(eq + 1), config.macros.records);
        if (!action.error.empty()) return Fail(kExitUsage, "\"" + std::string(text) + "\": " + action.error);
        assignments.push_back({*slot, std::move(action)});
    }

    bool stringsChange = false;  // the string area changes
    for (const Assignment& a : assignments) {
        KeyEntry& e = config.image->entries[EntryIndex(profile, a.slot)];
        // Must read the old kind before it is overwritten below: an entry that loses its string
        // changes the packed area as much as one that gains a string.
        stringsChange |= KindHasString(e.kind);
        // The upper end is excluded, so the offset given to GIdentifier stays within 0 to
        // kGSlotCount - 1.
        const bool gKey = a.slot >= kGSlotBankA && a.slot < kGSlotBankA + kGSlotCount;
        e.kind = a.action.kind;
        e.value = a.action.value;
        // G keys carry their identifier, play-macro entries their loop count (once).
        e.aux = a.action.kind == KindPlayMacro ? 1 : gKey ? GIdentifier(a.slot - kGSlotBankA) : 0;
        StringSlot& slot = config.pool.slots[EntryIndex(profile, a.slot)];
        // Cleared even when the new action has no string. Otherwise the old text would stay in the
        // pool and its length would still count in totalBytes.
        slot = StringSlot{};
        if (KindHasString(e.kind)) {
            slot.text = Utf8ToUtf16(a.action.text);
            // Two bytes for each UTF-16 unit and one unit more: "abc" gives 2 * 3 + 2 = 8. A
            // character outside the basic plane takes two units, so it adds four bytes.
            slot.byteLength = static_cast<uint32_t>(2 * slot.text.size() + 2);
            stringsChange = true;
        }
    }
    if (stringsChange) {
        // A string leaves or joins the packed area: the file is packed anew.
        config.pool.totalBytes = 0;
        for (const StringSlot& s : config.pool.slots) config.pool.totalBytes += s.byteLength;
        std::string packed;
        if (!EncodeProfileFile(config, packed)) return Fail(kExitFailed, "out of memory");
        bytes = std::move(packed);
    } else {
        // Only entries change, and the checksum covers none of them: the rest stays as it was.
        std::memcpy(bytes.data() + sizeof(ImageHeader), config.image->entries, sizeof config.image->entries);
    }
    if (!WriteFileAtomically(*file, bytes)) return FailWrite(*file);
    return kExitOk;
}

}  // namespace

std::span<const Command> JsonCommands() { return kCommands; }

}  // namespace keyvane::ctl

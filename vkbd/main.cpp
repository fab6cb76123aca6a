// keyvane-vkbd: a virtual Pellmark keyboard. While the process runs the keyboard is plugged in;
// SIGINT or SIGTERM unplugs it. "ctl" drives a running one.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control_client.h"
#include "firmware/state_file.h"
#include "keyboard_server.h"
#include "options.h"
#include "platform/program_version.h"
#include "unix_socket.h"
#include "usbgate/private_folder.h"
#include "usbgate/virtual_wire.h"

using namespace keyvane::vkbd;

namespace {

// Gives back 1, the exit code for failure, so that main can print the reason and leave in a single
// return statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "keyvane-vkbd: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) return Fail(error + "\n" + UsageText());
    if (options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("keyvane-vkbd %s\n", keyvane::ProgramVersion());
        return 0;
    }
    // This process is then only a client of a running keyboard: it leaves before the state file is
    // read or a socket is opened for listening.
    if (options->control) return RunControl(*options);

    // The folder holds the sockets and the state file: only one that no other user can enter.
    if (const std::string refused = usbgate::EnsurePrivateFolder(options->folder); !refused.empty())
        return Fail("refusing the folder: " + refused);

    const std::filesystem::path control = options->folder / (options->name + kControlSocketSuffix);
    // A connection succeeds only while a process listens there, so a socket file left behind by a
    // dead one does not block the start. Asking before the state file is loaded keeps a second
    // process from working on the memory of a keyboard already running.
    if (int fd = ConnectTo(control); fd >= 0) {
        ::close(fd);
        return Fail("a virtual keyboard \"" + options->name + "\" already runs in " +
                    options->folder.string());
    }

    Memory memory;
    switch (LoadStateFile(options->stateFile, memory, error)) {
        case StateLoad::kLoaded:
            break;
        case StateLoad::kMissing:
            memory = FactoryMemory();
            // A new keyboard gets its file at once, flushed to the disk, so a state file that
            // cannot be written stops the start here and not at the first change.
            if (!SaveStateFile(options->stateFile, memory, StateFlush::kToDisk, error)) return Fail(error);
            break;
        case StateLoad::kInvalid:
            return Fail(error +
                        "\nThe file is left as it is; move it away to start with a factory keyboard.");
    }

    // Comes after the switch so that it applies to a loaded memory as well as a factory one; the
    // save above does not contain its effect.
    if (options->gKeyPositions) GiveGKeysPositions(memory);
    KeyboardServer server(*options, std::move(memory));
    if (!server.Start(error)) return Fail(error);
    std::fprintf(stderr, "keyvane-vkbd: keyboard \"%s\" plugged in at %s\n", options->name.c_str(),
                 (options->folder / (options->name + USBGATE_VIRTUAL_SOCKET_SUFFIX)).c_str());
    // The result is taken first, then the server's destructor unplugs the keyboard, flushes
    // unsaved state and removes the control socket.
    return server.Run();
}

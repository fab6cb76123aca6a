// A command's round trip through libUsbGate to a keyvane-vkbd process, beside a bare 64-byte
// ping-pong over a SOCK_SEQPACKET socket: to the same process, and to an echo process that does
// nothing else. The library's round trip is what the program's Exchange waits for: the report
// written with RequestWriteOne, the answer delivered to the command read's callback, which wakes
// the waiting thread.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "usbgate/usbgate.h"
#include "usbgate/virtual_wire.h"

// Three benchmarks share one World, built when the first of them asks for it and torn down at
// program exit. It holds the socket folder, an echo process forked from this program and a spawned
// keyboard process. The two bare benchmarks connect a socket and hand it to PingPong, which sends
// one packet and waits for its answer before the next. The library benchmark instead registers
// OnAnswer once and sleeps on gWaiter after each write until that callback sets done. A setup
// error is kept in World, and each benchmark checks it before doing anything else.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using Report = std::array<uint8_t, USBGATE_REPORT_SIZE>;

// OpenSession: answered at once, changes nothing in the keyboard's memory.
Report OpenSession() {
    Report r{};
    r[0] = 0x04;
    r[3] = 0x01;
    r[1] = 0x01;  // checksum of bytes 3 to 63
    return r;
}

int ConnectTo(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array and the struct starts zeroed, so the path always
    // ends in a null byte; a longer path is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A freshly spawned process may not have its socket yet, so a failed connect is retried: 1000
// tries with 5 ms sleeps give it at least 5 seconds before -1.
int ConnectWhenReady(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
        int fd = ConnectTo(path);
        if (fd >= 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// A process: keyvane-vkbd, or this program forked into an echo peer.
struct Child {
    pid_t pid = -1;
    ~Child() {
        // Only a positive pid may reach kill: 0 would signal the whole process group and -1 every
        // process it is permitted to signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
    }
};

// The folder for the sockets, and the keyvane-vkbd running in it.
struct World {
    fs::path folder;
    Child vkbd;
    Child echo;
    std::string error;

    World() {
        char pattern[] = "/tmp/usbgate-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "mkdtemp failed";
            return;
        }
        // The keyboard's folder sits one level below the temporary one, which leaves room beside
        // it for the echo socket.
        folder = fs::path(pattern) / "keyvane-vkbd";
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        // Set before the processes start, since they inherit the environment, and before the
        // library is loaded into this one.
        setenv("USBGATE_VIRTUAL_DIR", folder.c_str(), 1);
        setenv("USBGATE_BACKENDS", "virtual", 1);
        StartEcho();
        fs::path program = fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd";
        if (const char* v = getenv("KEYVANE_VKBD"); v && *v) program = v;
        std::vector<std::string> args{program.string(), "--name", "bench", "--dir", folder.string()};
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so args must stay unchanged until posix_spawn
        // has returned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!fs::exists(program) ||
            posix_spawn(&vkbd.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            error = "no keyvane-vkbd at " + program.string();
            return;
        }
        // A trial connection: once it succeeds the keyboard is listening, so its startup is not
        // part of a measurement.
        int fd = ConnectWhenReady(folder / "bench.sock");
        if (fd < 0) error = "keyvane-vkbd did not start";
        close(fd);
    }
    ~World() {
        fs::path root = folder.parent_path();
        vkbd.~Child();
        vkbd.pid = -1;
        echo.~Child();
        echo.pid = -1;
        // With an error code the removal reports a failure there instead of throwing a filesystem
        // error out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The echo peer lives outside the virtual folder: the library must not take it for a keyboard.
    fs::path EchoPath() const { return folder.parent_path() / "echo.sock"; }

    void StartEcho() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, EchoPath().c_str(), sizeof address.sun_path - 1);
        int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        // Bound and listening before the fork, so a client can connect even if the child has not
        // reached accept yet.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 4) != 0) {
            error = "echo socket";
            return;
        }
        echo.pid = fork();
        if (echo.pid == 0) {
            // The child never leaves this loop except through _exit, which skips the exit handlers
            // and static destructors copied from the parent. It serves one connection at a time,
            // until recv returns 0 or fails.
            for (;;) {
                int fd = accept(listener, nullptr, nullptr);
                if (fd < 0) _exit(0);
                uint8_t packet[USBGATE_WIRE_MAX_PACKET];
                // SOCK_SEQPACKET keeps packet boundaries, so one recv is one whole packet and goes
                // back with the same length.
                for (ssize_t n; (n = recv(fd, packet, sizeof packet, 0)) > 0;)
                    send(fd, packet, size_t(n), MSG_NOSIGNAL);
                close(fd);
            }
        }
        // Only the parent gets here; the child keeps its own copy of the listening socket.
        close(listener);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Takes over fd and closes it at the end. A failed connection arrives as -1, makes the first send
// fail and is reported as a failed ping-pong.
void PingPong(benchmark::State& state, int fd) {
    std::array<uint8_t, USBGATE_WIRE_MAX_PACKET> packet{};
    packet[0] = USBGATE_WIRE_CTRL;
    Report command = OpenSession();
    // The wire packet carries its type in byte 0 and the report from byte 1 on.
    std::copy(command.begin(), command.end(), packet.begin() + 1);
    std::array<uint8_t, USBGATE_WIRE_MAX_PACKET> answer{};
    for (auto _ : state) {
        if (send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != ssize_t(packet.size()) ||
            recv(fd, answer.data(), answer.size(), 0) <= 0) {
            state.SkipWithError("ping-pong failed");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    close(fd);
}

void BM_BarePingPongEcho(benchmark::State& state) {
    World& world = TheWorld();
    if (!world.error.empty()) return state.SkipWithError(world.error.c_str());
    PingPong(state, ConnectWhenReady(world.EchoPath()));
}

void BM_BarePingPongVkbd(benchmark::State& state) {
    World& world = TheWorld();
    if (!world.error.empty()) return state.SkipWithError(world.error.c_str());
    PingPong(state, ConnectWhenReady(world.folder / "bench.sock"));
}

// The waiting side of one exchange, as the program's transport keeps it.
struct Waiter {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    uint8_t command = 0;
};
Waiter gWaiter;

int OnAnswer(const UsbGateEvent* event) {
    // The value must exceed 3 before data[3] is read; other events leave the waiter asleep.
    if (event->kind == USBGATE_EVENT_REPORT && event->value > 3) {
        {
            std::lock_guard lock(gWaiter.mutex);
            gWaiter.command = event->data[3];
            gWaiter.done = true;
        }
        // Notified after the lock is released, so the woken thread need not wait for this one to
        // let go of the mutex.
        gWaiter.answered.notify_one();
    }
    return 1;
}

void BM_LibraryRoundTripVkbd(benchmark::State& state) {
    World& world = TheWorld();
    if (!world.error.empty()) return state.SkipWithError(world.error.c_str());
    void* library = dlopen(KEYVANE_PROGRAM_DIR "/libUsbGate.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) return state.SkipWithError(dlerror());
    // The header's declarations supply only the function types here; the addresses come from
    // dlsym.
    auto init = reinterpret_cast<decltype(&Init)>(dlsym(library, "Init"));
    auto end = reinterpret_cast<decltype(&End)>(dlsym(library, "End"));
    auto asyncRead = reinterpret_cast<decltype(&RequestAsyncRead)>(dlsym(library, "RequestAsyncRead"));
    auto writeOne = reinterpret_cast<decltype(&RequestWriteOne)>(dlsym(library, "RequestWriteOne"));
    // The order matters: init is called only once all four symbols are known to be found.
    if (!init || !end || !asyncRead || !writeOne || init(0) <= 0)
        return state.SkipWithError("library did not start");

    const UsbGateDeviceMatch ctrl{USBGATE_MATCH_ALL,       USBGATE_VENDOR_ID,  USBGATE_PRODUCT_ID,
                                  USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE, 0};
    uint32_t unit = 0;
    // Registered before the first write, so that the first answer already has a callback to go to.
    asyncRead(&ctrl, &OnAnswer, USBGATE_CODE_CTRL,
              UsbGateComputeTag(&ctrl, &OnAnswer, USBGATE_CODE_CTRL, nullptr, 0), &unit);
    Report command = OpenSession();
    for (auto _ : state) {
        // The tag is computed per exchange, as the program does.
        UsbGateRequestTag tag = UsbGateComputeTag(&ctrl, nullptr, 0, command.data(), command.size());
        std::unique_lock lock(gWaiter.mutex);
        // Cleared before the write: cleared afterwards, it could wipe out an answer that had
        // already come, and the wait would run into its timeout.
        gWaiter.done = false;
        // OnAnswer takes the same mutex, so it must be free while the write is under way.
        lock.unlock();
        if (writeOne(&ctrl, nullptr, 0, command.data(), uint32_t(command.size()), tag, nullptr) <= 0) {
            state.SkipWithError("write refused");
            break;
        }
        lock.lock();
        // The predicate covers an answer that came before the wait began as well as spurious
        // wakeups.
        if (!gWaiter.answered.wait_for(lock, std::chrono::seconds(1), [] { return gWaiter.done; })) {
            state.SkipWithError("no answer");
            break;
        }
    }
    end();
}

// Real time is used because this thread mostly sleeps while another process works, which its own
// CPU time would not show.
BENCHMARK(BM_BarePingPongEcho)->UseRealTime();
BENCHMARK(BM_BarePingPongVkbd)->UseRealTime();
BENCHMARK(BM_LibraryRoundTripVkbd)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

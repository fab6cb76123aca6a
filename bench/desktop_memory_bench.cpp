// The tray program's resident memory on the desktop stacks people run, beside TrayMemory of
// app_process_bench (offscreen):
//   DesktopMemory/X11      an X display (Xvfb) with an X11 notification area (trayer): in the
//                          tray after the start, with the window shown, and hidden again (Cancel).
//   DesktopMemory/Wayland  a headless sway on native Wayland without a notification area, where
//                          the window stays shown; sway runs only as a normal user, so when run as
//                          root the session runs as the system user keyvane-sway, made if missing.
// VmRSS of /proc/PID/status after a settling pause (--settle_seconds=S, default 3); goal ≤ 60 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/ini_file.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using keyvane::test::ChildProcess;
using keyvane::test::TempFolder;
using keyvane::test::WaitUntil;

const std::string kProgramDir = KEYVANE_PROGRAM_DIR;
constexpr const char* kWaylandUser = "keyvane-sway";
// Seconds slept by each Settle(). main sets it before a benchmark runs, and since it goes through
// atof, a value that is no number becomes 0, which means no pause.
double settleSeconds = 3;

// Returns the whole file, or an empty string when it cannot be opened. Callers count on that:
// logged() polls a log that may not be there yet, and a missing lock file turns into daemon number
// 0.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The kernel gives the value in kB, so "VmRSS:   51200 kB" becomes 51200 / 1024 = 50. A process
// that has ended yields no such line and therefore -1, which Goal() counts as a miss.
double RssMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return -1;
}

void Settle() { std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds)); }

// One user's session: its folders, and its programs, run as that user (runuser when the
// benchmark runs as root for another user) with their output in one file.
class Session {
public:
    // Give uid and gid together or not at all: gid is dereferenced whenever uid is set.
    explicit Session(std::optional<uid_t> uid = std::nullopt, std::optional<gid_t> gid = std::nullopt)
        : uid_(uid) {
        ::chmod(root_.path().c_str(), 0755);
        // The empty name comes first and makes the session folder itself, which then gets the same
        // mode and owner as the folders in it.
        for (const char* folder : {"", "/run", "/vkbd", "/cfg", "/data"}) {
            const fs::path p = home().string() + folder;
            fs::create_directories(p);
            const bool own = !std::strcmp(folder, "/run") || !std::strcmp(folder, "/vkbd");
            ::chmod(p.c_str(), own ? 0700 : 0755);
            // The folders were made by the benchmark's user, so without the change of owner the
            // session's user could not write its sockets and settings there.
            if (uid) (void)!::chown(p.c_str(), *uid, *gid);
        }
    }
    // Ends the programs in dependency order: keyvane first, while its keyboard and display still
    // exist, then the daemon, the keyboard and the notification area, and the display server last.
    // Each early return of a benchmark also comes through here, so any of the processes may be
    // null.
    ~Session() {
        if (keyvane_) {
            // Going through start() gives "/Kill" the same user and runtime folder as the running
            // keyvane, which is how it finds this session's instance.
            start({kProgramDir + "/keyvane", "/Kill"})->wait();
            keyvane_->wait(std::chrono::seconds(5));
        }
        // keyvane's companion daemon names itself in its lock file.
        const pid_t daemon = std::atoi(ReadFile(home() / "run" / "keywarden.lock").c_str());
        // A missing or empty lock file gives 0, and kill(0, ...) would signal the benchmark's own
        // process group.
        if (daemon > 0) ::kill(daemon, SIGTERM);
        for (auto* p : {&keyboard_, &tray_, &server_}) {
            if (*p) {
                (*p)->signal(SIGTERM);
                (*p)->wait(std::chrono::seconds(5));
            }
        }
    }

    fs::path home() const { return root_ / "session"; }
    // Read anew at each start(), so a change reaches only programs started afterwards.
    std::vector<std::string> env;  // the display's variables, added to the session's own

    // Builds sh, then runuser if a user was given, then the program. The extra "sh" argument fills
    // $0, so "$@" begins with the real command. Because of exec the shell's pid passes on to what
    // it runs, and >> lets the session's programs share one output file.
    std::unique_ptr<ChildProcess> start(std::vector<std::string> argv) const {
        if (uid_) {
            const passwd* user = ::getpwuid(*uid_);
            argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", user ? user->pw_name : kWaylandUser, "--"});
        }
        std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" >>'" + (home() / "output.log").string() + "' 2>&1",
                                          "sh"};
        shell.insert(shell.end(), argv.begin(), argv.end());
        // The paths lead into the session's folder to keep the user's own settings and instance
        // out of the measurement. The bus address names a socket that is not created here, so the
        // desktop's session bus is not used.
        std::vector<std::string> e = {"XDG_RUNTIME_DIR=" + (home() / "run").string(),
                                      "XDG_CONFIG_HOME=" + (home() / "cfg").string(),
                                      "XDG_DATA_HOME=" + (home() / "data").string(),
                                      "HOME=" + home().string(),
                                      "KEYVANE_AUTOMATION_LOG=" + (home() / "automation.log").string(),
                                      "USBGATE_BACKENDS=virtual",
                                      "USBGATE_VIRTUAL_DIR=" + (home() / "vkbd").string(),
                                      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home() / "no-bus").string(),
                                      "LANG=en_US.UTF-8",
                                      "LC_ALL=",
                                      "XDG_CURRENT_DESKTOP=",
                                      "QT_QPA_PLATFORMTHEME="};
        e.insert(e.end(), env.begin(), env.end());
        return std::make_unique<ChildProcess>(shell, e);
    }
    // Matches whole lines only: the newline put in front lets the first line match, and "profile
    // 0" is not found inside a longer line. The entire log is searched on every try, so a line
    // written before the call counts too.
    bool logged(const std::string& line) const {
        return WaitUntil([&] { return ("\n" + ReadFile(home() / "automation.log")).find("\n" + line + "\n") !=
                                      std::string::npos; },
                         std::chrono::seconds(20));
    }
    // The socket file is the sign that the keyboard can be reached; false means it did not appear
    // in time.
    bool plugKeyboard() {
        keyboard_ = start({kProgramDir + "/keyvane-vkbd", "--dir", (home() / "vkbd").string(), "--state",
                           (home() / "kb.json").string()});
        return WaitUntil([&] { return fs::exists(home() / "vkbd" / "vkbd0.sock"); });
    }
    void startServer(std::vector<std::string> argv) { server_ = start(std::move(argv)); }
    void startTray(std::vector<std::string> argv) { tray_ = start(std::move(argv)); }
    void startKeyvane(std::vector<std::string> args) {
        args.insert(args.begin(), kProgramDir + "/keyvane");
        keyvane_ = start(std::move(args));
    }
    // keyvane's own process: below runuser and the shell that replaced itself with it.
    pid_t keyvanePid() const {
        pid_t pid = keyvane_ ? keyvane_->pid() : -1;
        // With runuser the started pid is runuser's own, and measuring it would give the wrong
        // program's memory. If runuser is 500 and its children file reads "512", the result is
        // 512.
        if (uid_ && pid > 0) {
            std::istringstream children(
                ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
            children >> pid;
        }
        return pid;
    }
    std::string output() const { return ReadFile(home() / "output.log"); }

private:
    // Declared first and so destroyed last: the folder outlasts the process objects that use it.
    TempFolder root_;
    std::optional<uid_t> uid_;
    std::unique_ptr<ChildProcess> server_, tray_, keyboard_, keyvane_;
};

// Runs a command to its end and returns what it wrote, by way of a temporary file. It does not get
// the session's variables.
std::string Run(std::vector<std::string> argv) {
    TempFolder out;
    keyvane::test::RunToEnd(std::move(argv), out / "out");
    return ReadFile(out / "out");
}

// Every value must lie above 0 and at most at 60: {58, 61} misses, and so does {58, -1}, where a
// reading failed.
void Goal(benchmark::State& state, std::initializer_list<double> rss) {
    bool met = true;
    for (double mb : rss) met = met && mb > 0 && mb <= 60;
    state.counters["goal_MB"] = 60;
    state.SetLabel(met ? "goal met" : "GOAL MISSED");
}

void BM_DesktopMemoryX11(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        int fds[2];
        // Both ends start as close-on-exec and only the write end loses the flag below, so Xvfb
        // inherits just the end it writes to.
        if (::pipe2(fds, O_CLOEXEC) != 0) return state.SkipWithError("no pipe");
        ::fcntl(fds[1], F_SETFD, 0);
        // With -displayfd Xvfb picks a free display number itself and writes it to the pipe, so
        // displays already in use do not clash. The benchmark then closes its own copy of the
        // write end; otherwise the read could not see end of file if Xvfb died.
        session.startServer({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp"});
        ::close(fds[1]);
        const std::string display = ":" + keyvane::test::ReadDisplayNumber(fds[0]);
        if (display == ":") return state.SkipWithError("Xvfb did not start (scripts/install-deps installs it)");
        session.env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
        const keyvane::test::ScopedEnv displayHere("DISPLAY", display);  // for xdotool
        session.startTray({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "request"});
        if (!session.plugKeyboard()) return state.SkipWithError("the virtual keyboard did not start");
        session.startKeyvane({"/Start"});
        if (!session.logged("tray icon shown") || !session.logged("profile 0"))
            return state.SkipWithError("keyvane did not settle in the tray");
        Settle();
        const pid_t pid = session.keyvanePid();
        const double tray = RssMb(pid);

        // Sends the open request from the benchmark itself; folder and name must be those of the
        // running instance.
        keyvane::SingleInstance(session.home() / "run", "QM72T30B").notify({keyvane::MSG_OPEN, keyvane::CODE_OPEN});
        if (!session.logged("painted")) return state.SkipWithError("the window did not show");
        Settle();
        const double shown = RssMb(pid);

        // Cancel, where the skin places it in the main window (the widest window of keyvane's).
        std::istringstream windows(Run({"/usr/bin/xdotool", "search", "--onlyvisible", "--classname", "keyvane"}));
        int x = 0, y = 0, widest = 0;
        for (std::string id; std::getline(windows, id);) {
            std::istringstream geometry(Run({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id}));
            int wx = 0, wy = 0, width = 0;
            for (std::string line; std::getline(geometry, line);) {
                if (line.rfind("X=", 0) == 0) wx = std::atoi(line.c_str() + 2);
                if (line.rfind("Y=", 0) == 0) wy = std::atoi(line.c_str() + 2);
                if (line.rfind("WIDTH=", 0) == 0) width = std::atoi(line.c_str() + 6);
            }
            // Strictly wider, so the first of equally wide windows stays. If none is found, x and
            // y remain 0.
            if (width > widest) std::tie(x, y, widest) = std::tie(wx, wy, width);
        }
        std::istringstream cancel(keyvane::IniReadString(fs::path(kProgramDir) / "Skins" / "Main.ini", "BUTTONINFO",
                                                         "CONTROL_CANCEL", "0,0,0,0"));
        int cx = 0, cy = 0, cw = 0, ch = 0;
        char comma = 0;
        // Reads "x,y,width,height" relative to the window. With the window at x = 100 and a button
        // at 700 that is 80 wide, the click goes to 100 + 700 + 40 = 840, its middle.
        cancel >> cx >> comma >> cy >> comma >> cw >> comma >> ch;
        Run({"/usr/bin/xdotool", "mousemove", std::to_string(x + cx + cw / 2), std::to_string(y + cy + ch / 2),
             "click", "1"});
        if (!session.logged("hidden")) return state.SkipWithError("Cancel did not hide the window");
        Settle();
        const double hidden = RssMb(pid);
        state.counters["tray_MB"] = tray;
        state.counters["shown_MB"] = shown;
        state.counters["hidden_MB"] = hidden;
        // The shown figure is reported but does not count towards the goal here.
        Goal(state, {tray, hidden});
    }
}

void BM_DesktopMemoryWayland(benchmark::State& state) {
    for (auto _ : state) {
        if (!fs::exists("/usr/bin/sway")) return state.SkipWithError("sway is not installed (scripts/install-deps)");
        std::optional<uid_t> uid;
        std::optional<gid_t> gid;
        if (::geteuid() == 0) {
            if (!::getpwnam(kWaylandUser))
                Run({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kWaylandUser});
            const passwd* user = ::getpwnam(kWaylandUser);
            if (!user) return state.SkipWithError("sway must run as a normal user, and none could be made");
            // Copied out at once, because the passwd record is static storage that the getpwuid
            // call in start() may overwrite.
            uid = user->pw_uid;
            gid = user->pw_gid;
        }
        Session session(uid, gid);
        std::ofstream(session.home() / "sway.config") << "output HEADLESS-1 resolution 1600x1000\n";
        // Set before the server starts, as sway itself needs the WLR_ variables: a headless output
        // and software rendering, with no input devices required.
        session.env = {"WAYLAND_DISPLAY=wayland-1", "DISPLAY=", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                       "WLR_RENDERER=pixman", "QT_QPA_PLATFORM=wayland"};
        session.startServer({"/usr/bin/sway", "-c", (session.home() / "sway.config").string()});
        // The socket's name has to agree with WAYLAND_DISPLAY above, or keyvane would look for
        // another compositor.
        if (!WaitUntil([&] { return fs::exists(session.home() / "run" / "wayland-1"); }))
            return state.SkipWithError(("sway did not start: " + session.output()).c_str());
        if (!session.plugKeyboard()) return state.SkipWithError("the virtual keyboard did not start");
        session.startKeyvane({"/Start"});
        // No notification area: the window shows and stays.
        if (!session.logged("no tray") || !session.logged("painted"))
            return state.SkipWithError(("keyvane's window did not show: " + session.output()).c_str());
        Settle();
        const double shown = RssMb(session.keyvanePid());
        state.counters["shown_MB"] = shown;
        Goal(state, {shown});
    }
}

BENCHMARK(BM_DesktopMemoryX11)->Name("DesktopMemory/X11")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopMemoryWayland)->Name("DesktopMemory/Wayland")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The flag stays in argv, which does no harm as unrecognized arguments are not reported here.
    // 17 is the length of "--settle_seconds=", and the last of several wins.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--settle_seconds=", 17) == 0) settleSeconds = std::atof(argv[i] + 17);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// libUsbGate loaded as the program loads it, against keyboards at the far end of the virtual
// keyboards' socket folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "event_log.h"
#include "socket_keyboard.h"
#include "usbgate_binding.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The virtual keyboards' folder: the library and keyvane-vkbd use only one closed to others.
void MakePrivateFolder(const fs::path& folder) {
    // Replacing the permissions gives exactly mode 0700, whatever the umask left and also when the
    // folder already existed.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

using Report = std::array<uint8_t, 64>;

// A command report as the keyboard takes it: report id 4, checksum of bytes 3 to 63.
Report Command(uint8_t command, uint8_t length = 0) {
    // Zeroing the report first matters because the unused bytes are part of the checksum.
    // Command(0x03, 0x30) sums to 0x33, so byte 1 is 0x33 and byte 2 is 0. The largest possible
    // sum, 61 bytes of 0xFF, is 15555 and fits 16 bits.
    Report r{};
    r[0] = 0x04;
    r[3] = command;
    r[4] = length;
    uint16_t sum = 0;
    for (size_t i = 3; i < r.size(); ++i) sum = static_cast<uint16_t>(sum + r[i]);
    r[1] = static_cast<uint8_t>(sum);
    r[2] = static_cast<uint8_t>(sum >> 8);
    return r;
}

// The keyvane-vkbd to run: $KEYVANE_VKBD, else the one in the program folder. Without one the
// tests run against the in-process SocketKeyboard.
fs::path VkbdProgram() {
    // An empty variable counts as unset. A path given in it is not checked for existence here, so
    // a wrong one shows up as a failure in Plug and not as a quiet switch to SocketKeyboard.
    if (const char* v = getenv("KEYVANE_VKBD"); v && *v) return v;
    fs::path built = fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd";
    return fs::exists(built) ? built : fs::path();
}

// The condition is tested before the clock, so one that already holds returns without a sleep.
// Polling is every 5 ms on a steady clock, which changes to the system time do not disturb.
template <typename F>
bool WaitUntil(F&& condition, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The loaded library is shared by the tests, while each test gets a fresh folder, fresh
// environment values and a cleared event log. Tests call StartLibrary themselves because some need
// keyboards, or other settings, in place before Init.
class UsbGateTest : public ::testing::Test {
  protected:
    // The error is kept and not asserted here, so that SetUp can fail each test with its text. The
    // derived fault suite runs this again; dlopen then returns the library that is already loaded.
    static void SetUpTestSuite() { loadError_ = gate_.Load(KEYVANE_PROGRAM_DIR); }

    void SetUp() override {
        ASSERT_EQ(loadError_, "");
        char pattern[] = "/tmp/usbgate-test-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ / "keyvane-vkbd";  // the library creates it
        // Both variables are overwritten in every SetUp, which undoes what an earlier test put in
        // USBGATE_BACKENDS, such as "hidapi" or "none".
        setenv("USBGATE_VIRTUAL_DIR", folder_.c_str(), 1);
        setenv("USBGATE_BACKENDS", "virtual", 1);
        EventLog::Instance().Clear();
    }

    void TearDown() override {
        // The library stops first, so the keyboards going away cannot cause callbacks into a
        // finished test. The keyboards go before the folder because their processes and sockets
        // still use it. End may run here a second time, after a test that called it itself.
        gate_.End();
        keyboards_.clear();
        fs::remove_all(root_);
    }

    // ASSERT_GT can be used here because the helper returns void.
    void StartLibrary() { ASSERT_GT(gate_.Init(0), 0); }

    // Works before or after Init, so it prepares the folder itself. The returned reference stays
    // valid while more keyboards are plugged, since the vector moves the owning pointers and not
    // the keyboards.
    KeyboardPeer& Plug(const std::string& name) {
        fs::path program = VkbdProgram();
        if (program.empty()) return PlugSocketKeyboard(name);
        MakePrivateFolder(folder_);
        // Traces go to root_, beside the virtual folder, so that folder holds no files of the
        // tests.
        auto process = std::make_unique<VkbdProcess>(program, folder_, root_, name);
        EXPECT_TRUE(process->running()) << program;
        keyboards_.push_back(std::move(process));
        return *keyboards_.back();
    }
    // Returns the concrete type for tests that need control words which keyvane-vkbd lacks, such
    // as "raw".
    SocketKeyboard& PlugSocketKeyboard(const std::string& name) {
        MakePrivateFolder(folder_);
        auto keyboard = std::make_unique<SocketKeyboard>(folder_, name);
        SocketKeyboard& result = *keyboard;
        keyboards_.push_back(std::move(keyboard));
        return result;
    }

    // The tag is computed over the same match, callback, code and data that the call passes; if
    // one side changes without the other, the request is refused and the count reads 0.
    static int Count(const UsbGateDeviceMatch& match) {
        return gate_.RequestGetDeviceCount(&match, nullptr, 0,
                                           UsbGateComputeTag(&match, nullptr, 0, nullptr, 0), nullptr);
    }
    // The tag covers the given length even when that length is not allowed, so a refusal of 65
    // bytes is about the length and not about a mismatched tag.
    static int Write(const UsbGateDeviceMatch& match, const uint8_t* data, uint32_t length) {
        return gate_.RequestWriteOne(&match, nullptr, 0, data, length,
                                     UsbGateComputeTag(&match, nullptr, 0, data, length), nullptr);
    }
    static int Write(const Report& report) { return Write(kCtrlMatch, report.data(), report.size()); }
    // Checks for every caller that an id is handed out exactly when the read is accepted.
    static uint32_t Read(const UsbGateDeviceMatch& match, uint32_t code) {
        uint32_t id = 0;
        int result =
            gate_.RequestAsyncRead(&match, &EventLog::Callback, code,
                                   UsbGateComputeTag(&match, &EventLog::Callback, code, nullptr, 0), &id);
        EXPECT_EQ(result > 0, id != 0);
        return id;
    }
    // The result code is not looked at: id starts at 0, so callers judge success by the returned
    // id.
    static uint32_t StatusWrite(const std::vector<uint8_t>& status) {
        uint32_t id = 0;
        gate_.RequestStatusWrite(&kStatMatch, &EventLog::Callback, USBGATE_CODE_STATUS, status.data(),
                                 static_cast<uint32_t>(status.size()),
                                 UsbGateComputeTag(&kStatMatch, &EventLog::Callback, USBGATE_CODE_STATUS,
                                                   status.data(), status.size()),
                                 &id);
        return id;
    }
    // Kind-0 events of a unit, as the counts they carried.
    static std::vector<uint32_t> Counts(uint32_t unitId) {
        // The order of the log is kept, so the result is the history of device counts as this unit
        // saw it.
        std::vector<uint32_t> counts;
        for (const SeenEvent& e : EventLog::Instance().Of(unitId))
            if (e.kind == USBGATE_EVENT_DEVICES_CHANGED) counts.push_back(e.value);
        return counts;
    }
    // Leaves out device changes, so a test can count answers alone.
    static std::vector<SeenEvent> Reports(uint32_t unitId) {
        std::vector<SeenEvent> reports;
        for (const SeenEvent& e : EventLog::Instance().Of(unitId))
            if (e.kind == USBGATE_EVENT_REPORT) reports.push_back(e);
        return reports;
    }

    // Static because the library has one state per process; inline lets both be defined inside the
    // class.
    static inline UsbGateBinding gate_;
    static inline std::string loadError_;
    fs::path root_, folder_;
    std::vector<std::unique_ptr<KeyboardPeer>> keyboards_;
};

// Each of the two keyboards must count once per interface, so the three known matches give 2 each.
// The last two cases differ in the usage page or in the product id and must give 0.
TEST_F(UsbGateTest, CountsEachInterfaceOfEveryPluggedKeyboard) {
    StartLibrary();
    EXPECT_TRUE(fs::is_directory(folder_)) << "the library creates the virtual folder";
    EXPECT_EQ(Count(kCtrlMatch), 0);
    Plug("one");
    Plug("two");
    // A keyboard plugged after Init is found in the background, hence the wait. The counts after
    // it are not waited for, so a keyboard's interfaces have to appear together.
    ASSERT_TRUE(WaitUntil([] { return Count(kCtrlMatch) == 2; }));
    struct Case {
        UsbGateDeviceMatch match;
        int expected;
    };
    const Case cases[] = {
        {kCtrlMatch, 2},
        {kConsMatch, 2},
        {kStatMatch, 2},
        {MatchOf(0xFF00, 0x0001), 0},
        {{USBGATE_MATCH_ALL, USBGATE_VENDOR_ID, 0x1234, USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Count(c.match), c.expected) << "usage page " << c.match.usagePage;
}

// No wait before the count: Init must have found the keyboards by the time it returns.
TEST_F(UsbGateTest, KeyboardsPresentAtInitAreFound) {
    Plug("early");
    StartLibrary();
    EXPECT_EQ(Count(kCtrlMatch), 1);
}

// Both reads are registered before the write, so an answer sent to the wrong interface would be
// logged. Byte 3 of the answer names the command and byte 7 holds the status.
TEST_F(UsbGateTest, CommandAnswerReachesTheCommandReadOnly) {
    Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_GT(Write(Command(0x03, 0x30)), 0);
    auto events = EventLog::Instance().WaitFor(ctrl, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, USBGATE_CODE_CTRL);
    EXPECT_EQ(events[0].kind, USBGATE_EVENT_REPORT);
    ASSERT_EQ(events[0].value, 64u);
    EXPECT_EQ(events[0].bytes[3], 0x03);
    EXPECT_EQ(events[0].bytes[7], 0x00);

    // A short command goes out as a whole 64-byte report.
    const uint8_t shortCommand[] = {0x04, 0x01, 0x00, 0x01};  // checksum 0x0001
    // Four bytes go in and the answer has 64. The checksum 0x0001 covers byte 3 alone, so it stays
    // right when the added bytes are zero.
    ASSERT_GT(Write(kCtrlMatch, shortCommand, sizeof shortCommand), 0);
    events = EventLog::Instance().WaitFor(ctrl, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].value, 64u);
    EXPECT_EQ(events[1].bytes[3], 0x01);

    // The absence of an event cannot be waited for; the pause gives a stray one time to show up
    // before the log is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(EventLog::Instance().Of(cons).empty()) << "command answers are not consumer events";
}

TEST_F(UsbGateTest, WriteWithoutKeyboardOrWithBadLengthIsRefused) {
    StartLibrary();
    // A write with no keyboard returns 0 at once and is not kept for one that arrives later: the
    // count of commands at the end is still 0.
    EXPECT_EQ(Write(Command(0x01)), 0) << "no keyboard";
    Plug("kbd");
    ASSERT_TRUE(WaitUntil([] { return Count(kCtrlMatch) == 1; }));
    // 65 is one byte over a report. The three writes cover too long, empty and null data, with a
    // keyboard present so that its absence cannot be the reason for the refusal.
    std::vector<uint8_t> tooLong(65, 0x04);
    EXPECT_EQ(Write(kCtrlMatch, tooLong.data(), 65), 0);
    EXPECT_EQ(Write(kCtrlMatch, tooLong.data(), 0), 0);
    EXPECT_EQ(Write(kCtrlMatch, nullptr, 64), 0);
    EXPECT_EQ(keyboards_[0]->CommandsReceived(), 0);
}

// The three registrations, two reads and a status write, draw from one rising sequence of ids.
TEST_F(UsbGateTest, UnitIdsStartAboveZeroAndIncreaseAndDeleteStopsTheCallback) {
    Plug("kbd");
    StartLibrary();
    uint32_t first = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t second = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t third = StatusWrite({0x05, 0x02});
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);

    // Shows that the first read works before it is deleted; otherwise its later silence would
    // prove nothing.
    ASSERT_TRUE(keyboards_[0]->Ctl({"event", "0x1810"}));
    ASSERT_EQ(EventLog::Instance().WaitFor(first, 1).size(), 1u);

    EXPECT_EQ(gate_.DeleteRequestFromUnitId(first), 1);
    // Deleting returns 1 for a live registration and 0 for one already gone or for id 0. A status
    // write is deleted by the same call as a read.
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(first), 0) << "already deleted";
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(0), 0);
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(third), 1);
    ASSERT_TRUE(keyboards_[0]->Ctl({"event", "0x1811"}));
    // The answer on the second read shows that the library still delivers, so the first read is
    // silent because it was deleted.
    ASSERT_GT(Write(Command(0x01)), 0);
    EventLog::Instance().WaitFor(second, 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EventLog::Instance().Of(first).size(), 1u) << "no call after DeleteRequestFromUnitId returned";
}

// Each change in the set of keyboards must reach a matching read as one event carrying the new
// count.
TEST_F(UsbGateTest, DeviceSetChangesReachTheMatchingReads) {
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t other = Read(MatchOf(0xFF00, 0x0001), USBGATE_CODE_CTRL);

    KeyboardPeer& a = Plug("a");
    // Each change is awaited before the next is made, so that two changes cannot be seen as one
    // and shorten the sequence of counts.
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 1; }));
    KeyboardPeer& b = Plug("b");
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 2; }));
    ASSERT_TRUE(a.Ctl({"unplug"}));
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 3; }));
    // A keyboard that vanishes without its socket file going (a process that died, a keyboard
    // gone to its boot loader) is noticed by its hang-up.
    ASSERT_TRUE(b.Ctl({"crash"}));
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 4; }));
    // The keyboard that was unplugged returns under the same name, which must count as an arrival.
    ASSERT_TRUE(a.Ctl({"plug"}));
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 5; }));

    // Step by step: a arrives (1), b arrives (2), a is unplugged (1), b crashes (0), a returns
    // (1).
    const std::vector<uint32_t> expected{1, 2, 1, 0, 1};
    EXPECT_EQ(Counts(ctrl), expected);
    // The two reads are served independently, so five events on one do not mean the other already
    // has its five.
    ASSERT_TRUE(WaitUntil([&] { return Counts(cons).size() == 5; }));
    EXPECT_EQ(Counts(cons), expected);
    EXPECT_TRUE(EventLog::Instance().Of(other).empty()) << "a read of another interface hears nothing";
    EXPECT_EQ(Count(kCtrlMatch), 1);
}

// The report carries the code low byte first: 0x02FF arrives as 0xFF, 0x02 and 0x1811 as 0x11,
// 0x18.
TEST_F(UsbGateTest, ConsumerEventsArriveWithTheirReport) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    // The three events are sent without waiting in between, so the comparison by index also checks
    // that their order is kept.
    for (const char* code : {"0x02FF", "0x0401", "0x1811"}) ASSERT_TRUE(kbd.Ctl({"event", code}));
    auto events = EventLog::Instance().WaitFor(cons, 3);
    ASSERT_EQ(events.size(), 3u);
    const std::vector<std::vector<uint8_t>> expected{{0xFF, 0x02}, {0x01, 0x04}, {0x11, 0x18}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].kind, USBGATE_EVENT_REPORT);
        EXPECT_EQ(events[i].code, USBGATE_CODE_CONS);
        EXPECT_EQ(events[i].bytes, expected[i]) << "in order, event " << i;
    }
    EXPECT_TRUE(EventLog::Instance().Of(ctrl).empty());
}

// Uses the in-process keyboard even when keyvane-vkbd is available, because "raw" is a control
// word of SocketKeyboard.
TEST_F(UsbGateTest, MalformedPacketsFromAKeyboardAreDropped) {
    SocketKeyboard& kbd = PlugSocketKeyboard("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    // One interface byte and 80 more make a packet of 81 bytes, longer than a 64-byte report with
    // its interface byte.
    std::vector<std::string> oversize{"raw", "0x01"};
    for (int i = 0; i < 80; ++i) oversize.push_back("0x11");
    ASSERT_TRUE(kbd.Ctl(oversize));
    ASSERT_TRUE(kbd.Ctl({"raw", "0x02"}));                  // an interface byte and no report
    ASSERT_TRUE(kbd.Ctl({"raw", "0x09", "0x01", "0x02"}));  // no such interface
    // A good event goes last on the same connection. Packets keep their order there, so once it
    // arrives the bad ones before it have been dealt with.
    ASSERT_TRUE(kbd.Ctl({"event", "0x1810"}));
    auto events = EventLog::Instance().WaitFor(cons, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bytes, (std::vector<uint8_t>{0x10, 0x18}));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EventLog::Instance().Of(cons).size(), 1u);
    EXPECT_TRUE(EventLog::Instance().Of(ctrl).empty());
    EXPECT_EQ(Count(kCtrlMatch), 1) << "the keyboard stays plugged in";
}

// The status reports add up over replugs: the first write makes one, the replug a second, and
// after the deletion the number must stay at two.
TEST_F(UsbGateTest, StatusIsWrittenNowAndAfterEveryReplugUntilDeleted) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t status = StatusWrite({0x05, 0x03});
    ASSERT_GT(status, 0u);
    const std::vector<uint8_t> expected{0x05, 0x03};
    ASSERT_TRUE(WaitUntil([&] { return kbd.StatusReports().size() == 1; }));
    EXPECT_EQ(kbd.StatusReports()[0], expected);

    // Nothing else is written between the two reports, so the second one can come only from the
    // library repeating the status on arrival.
    ASSERT_TRUE(kbd.Ctl({"unplug"}));
    ASSERT_TRUE(kbd.Ctl({"plug"}));
    ASSERT_TRUE(WaitUntil([&] { return kbd.StatusReports().size() == 2; }));
    EXPECT_EQ(kbd.StatusReports()[1], expected);

    ASSERT_EQ(gate_.DeleteRequestFromUnitId(status), 1);
    ASSERT_TRUE(kbd.Ctl({"unplug"}));
    ASSERT_TRUE(kbd.Ctl({"plug"}));
    // Four changes are two unplugs and two plugs. The keyboard was there before Init and the read,
    // so its first presence adds no event.
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 4; }));
    // The replug has been seen; a status sent on arrival would already be there.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(kbd.StatusReports().size(), 2u);
    EXPECT_TRUE(EventLog::Instance().Of(status).empty()) << "a status write has no events";
}

// The tag ties a request to its arguments. The cases change one input each: the match, the length
// (63 for 64), the code and the callback.
TEST_F(UsbGateTest, RequestsWithAWrongTagAreRefused) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    const Report command = Command(0x01);
    const uint8_t status[] = {0x05, 0x02};
    const UsbGateCallback cb = &EventLog::Callback;
    // Starts at a value other than 0, so the later check shows that the refused read itself
    // cleared it.
    uint32_t id = 77;
    // Each tag is right for a neighbouring request, wrong for this one.
    EXPECT_EQ(gate_.RequestGetDeviceCount(&kCtrlMatch, nullptr, 0,
                                          UsbGateComputeTag(&kConsMatch, nullptr, 0, nullptr, 0), nullptr),
              0);
    EXPECT_EQ(gate_.RequestWriteOne(&kCtrlMatch, nullptr, 0, command.data(), 64,
                                    UsbGateComputeTag(&kCtrlMatch, nullptr, 0, command.data(), 63), nullptr),
              0);
    EXPECT_EQ(gate_.RequestAsyncRead(&kCtrlMatch, cb, USBGATE_CODE_CTRL,
                                     UsbGateComputeTag(&kCtrlMatch, cb, USBGATE_CODE_CONS, nullptr, 0), &id),
              0);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(gate_.RequestStatusWrite(
                  &kStatMatch, cb, USBGATE_CODE_STATUS, status, 2,
                  UsbGateComputeTag(&kStatMatch, nullptr, USBGATE_CODE_STATUS, status, 2), &id),
              0);
    // A null match must be refused without being read.
    EXPECT_EQ(gate_.RequestGetDeviceCount(nullptr, nullptr, 0, 0, nullptr), 0);
    // Gives a command or status that slipped through time to reach the keyboard before the counts
    // are checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(kbd.CommandsReceived(), 0);
    EXPECT_TRUE(kbd.StatusReports().empty());
    EXPECT_EQ(Count(kCtrlMatch), 1) << "the right tag still counts";
}

// The name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
struct FaultCase {
    const char* name;
    std::vector<std::string> fault;
    // What the command read sees for two commands 0x07 sent one after the other.
    size_t answers;
    // This field and the next are not looked at when answers is 0.
    bool firstNamesTheCommand;
    uint8_t firstStatusByte;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// A class of its own keeps the parameter away from the plain UsbGateTest tests, which run once and
// have none.
class UsbGateFaultTest : public UsbGateTest, public ::testing::WithParamInterface<FaultCase> {};

// The library must pass on what the keyboard does, without retrying a lost answer or hiding a bad
// one. Two commands are sent so that a fault with count 1 is followed by normal behaviour.
TEST_P(UsbGateFaultTest, FaultsOfTheKeyboardReachTheCommandRead) {
    const FaultCase& c = GetParam();
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    // Set before the first write, so the count of the fault starts with that command.
    ASSERT_TRUE(kbd.Ctl(c.fault));
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(Write(Command(0x07, 56)), 0);
        // Waits for the command to be received, not answered, because a lost answer never comes.
        // This also keeps the second command from overtaking the first.
        ASSERT_TRUE(WaitUntil([&] { return kbd.CommandsReceived() == i + 1; }));
    }
    auto events = EventLog::Instance().WaitFor(ctrl, c.answers, 5s);
    // An answer beyond the expected number would arrive in this pause and fail the size check;
    // with 0 expected answers the pause is the main wait.
    std::this_thread::sleep_for(100ms);
    auto reports = Reports(ctrl);
    ASSERT_EQ(reports.size(), c.answers);
    // With all answers lost there is no first or last report to index.
    if (c.answers == 0) return;
    // Compares two truth values: for "wrongCommand" the expected one is false, so byte 3 must
    // differ from 0x07.
    EXPECT_EQ(reports[0].bytes[3] == 0x07, c.firstNamesTheCommand);
    EXPECT_EQ(reports[0].bytes[7], c.firstStatusByte);
    // In each case that has answers the last one names the command. With "lose 1" a single report
    // is left, the answer to the second command, and it is both first and last.
    EXPECT_EQ(reports.back().bytes[3], 0x07);
}

// "busy" with count 1 marks the first answer alone, while "refused" with count 2 marks both. The
// 300 ms of "latency" lie well inside the 5 s allowed for the answers.
INSTANTIATE_TEST_SUITE_P(
    Faults, UsbGateFaultTest,
    ::testing::Values(FaultCase{"none", {"fault", "clear"}, 2, true, 0x00},
                      FaultCase{"lose", {"fault", "lose", "1"}, 1, true, 0x00},
                      FaultCase{"loseAll", {"fault", "lose", "2"}, 0, false, 0},
                      FaultCase{"wrongCommand", {"fault", "wrong-command", "1"}, 2, false, 0x00},
                      FaultCase{"busy", {"fault", "busy", "0xFF", "1"}, 2, true, 0xFF},
                      FaultCase{"refused", {"fault", "busy", "0xFE", "2"}, 2, true, 0xFE},
                      FaultCase{"latency", {"fault", "latency", "300"}, 2, true, 0x00}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// The second answer and the hang-up follow closely. The log must hold answer, answer, device
// change with count 0: a library that dropped pending packets on a hang-up would lose the answer
// to 0x02.
TEST_F(UsbGateTest, UnplugAfterReportsEndsWithTheAnswerThenTheDeviceChange) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_TRUE(kbd.Ctl({"fault", "unplug-after", "2"}));
    ASSERT_GT(Write(Command(0x01)), 0);
    ASSERT_EQ(EventLog::Instance().WaitFor(ctrl, 1).size(), 1u);
    ASSERT_GT(Write(Command(0x02)), 0);
    auto events = EventLog::Instance().WaitFor(ctrl, 3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, USBGATE_EVENT_REPORT);
    EXPECT_EQ(events[1].bytes[3], 0x02);
    EXPECT_EQ(events[2].kind, USBGATE_EVENT_DEVICES_CHANGED);
    EXPECT_EQ(events[2].value, 0u);
    // By now the read has been told that the keyboard is gone, so the write must fail without any
    // wait.
    EXPECT_EQ(Write(Command(0x03)), 0) << "gone";
}

// If the library ran both callbacks on one thread, the answer could not arrive while the consumer
// callback waits, and the two threads in this test would wait for each other until the timeout.
TEST_F(UsbGateTest, BlockedConsumerCallbackDoesNotHoldBackCommandAnswers) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    // The consumer callback waits for the thread that waits for the command answer, as the
    // program's G-bank handler waits for its user interface thread.
    std::promise<void> release;
    // A shared future can be waited on more than once, so another run of the hook would not throw.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> entered{false};
    EventLog::Instance().SetHook(cons, [&](const SeenEvent&) {
        entered = true;
        released.wait();
    });
    ASSERT_TRUE(kbd.Ctl({"event", "0x02FF"}));
    // The command is sent once the callback is known to be blocked; sent earlier, its answer might
    // arrive before the block and prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    ASSERT_GT(Write(Command(0x03)), 0);
    auto answers = EventLog::Instance().WaitFor(ctrl, 1);
    // Released before the answers are judged, so that a failing ASSERT_EQ does not return while
    // the callback is still waiting.
    release.set_value();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].bytes[3], 0x03);
    // States the cause directly: the two callbacks ran on different threads.
    EXPECT_NE(answers[0].thread, EventLog::Instance().WaitFor(cons, 1).at(0).thread);
}

// Deletion promises that no call runs after it returns, so it has to wait for a running callback,
// except when it is called from that very callback: waiting there would never end.
TEST_F(UsbGateTest, ACallbackMayDeleteItsOwnRegistration) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    // The start value -1 means not run yet and differs from both results of the call, 0 and 1.
    std::atomic<int> deleted{-1};
    EventLog::Instance().SetHook(
        cons, [&](const SeenEvent& e) { deleted = gate_.DeleteRequestFromUnitId(e.unitId); });
    ASSERT_TRUE(kbd.Ctl({"event", "0x1810"}));
    ASSERT_TRUE(WaitUntil([&] { return deleted.load() != -1; }));
    EXPECT_EQ(deleted.load(), 1);
    // A second event after the deletion must leave the log at the one event that triggered it.
    ASSERT_TRUE(kbd.Ctl({"event", "0x1811"}));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EventLog::Instance().Of(cons).size(), 1u);
}

// Callbacks may run on the thread that reads the keyboard; End called from one must neither
// wait for that thread nor leave it running on freed state.
TEST_F(UsbGateTest, ACallbackMayEndTheLibrary) {
    Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    // As -1 is not a result that End is expected to give, the wait below ends when End has
    // returned inside the callback.
    std::atomic<int> ended{-1};
    EventLog::Instance().SetHook(ctrl, [&](const SeenEvent&) { ended = gate_.End(); });
    ASSERT_GT(Write(Command(0x01)), 0);
    ASSERT_TRUE(WaitUntil([&] { return ended.load() != -1; }));
    EXPECT_EQ(ended.load(), 1);
    ASSERT_EQ(EventLog::Instance().WaitFor(ctrl, 1).size(), 1u) << "the callback returns";
    // After End requests are still allowed, and they answer 0.
    EXPECT_EQ(Count(kCtrlMatch), 0);

    // Starts the library again in the same process with the keyboard still plugged in, to show
    // that ending from a callback left nothing behind that blocks a new start.
    StartLibrary();
    // The old registration ended with the library, so a new read is needed. Its new id also keeps
    // the hook, set for the old id, from calling End again.
    uint32_t again = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_GT(Write(Command(0x02)), 0);
    auto answers = EventLog::Instance().WaitFor(again, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].bytes[3], 0x02);
}

// A full stop and restart from the test's own thread, with the keyboard plugged in throughout.
TEST_F(UsbGateTest, EndStopsEveryCallbackAndInitStartsAgain) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    EXPECT_EQ(gate_.End(), 1);
    // The keyboard takes the control word although the library has left; the event must not reach
    // the old read.
    ASSERT_TRUE(kbd.Ctl({"event", "0x1810"}));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(EventLog::Instance().Of(cons).empty());
    EXPECT_EQ(Count(kCtrlMatch), 0) << "nothing answers after End";
    // End has already removed the registration, so there is nothing left to delete.
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(cons), 0);

    StartLibrary();
    EXPECT_EQ(Count(kCtrlMatch), 1);
    uint32_t again = Read(kConsMatch, USBGATE_CODE_CONS);
    // Ids go on rising across End and Init, so an id kept from before the restart cannot hit a
    // newer registration.
    EXPECT_GT(again, cons) << "unit ids are not reused";
}

TEST_F(UsbGateTest, RealKeyboardBackendStartsAlone) {
    // Real keyboards need hardware; this checks that hidapi and the device watch start and stop
    // cleanly, with or without a keyboard attached.
    setenv("USBGATE_BACKENDS", "hidapi", 1);
    StartLibrary();
    EXPECT_FALSE(fs::exists(folder_)) << "the virtual backend is off";
    // The write is tried when no keyboard is attached; with a real one on the machine the command
    // would be sent to it.
    if (Count(kCtrlMatch) == 0) {
        EXPECT_EQ(Write(Command(0x01)), 0);
    }
    EXPECT_EQ(gate_.End(), 1);
}

// Whoever can enter or swap the virtual folder, or serve a socket in it, would receive every
// report, recorded keystrokes of macros included: neither the library nor keyvane-vkbd uses a
// folder that is not this user's alone.
TEST_F(UsbGateTest, AFolderOpenToOthersIsRefusedWithAMessage) {
    // Mode 0755 lets other users enter and list the folder, though not write to it; that is
    // already enough for a refusal.
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms(0755), fs::perm_options::replace);
    EXPECT_EQ(gate_.Init(0), 0);
    EXPECT_EQ(Count(kCtrlMatch), 0);

    const fs::path program = VkbdProgram();
    // The rest checks keyvane-vkbd itself, which the in-process keyboard cannot stand in for.
    if (program.empty()) return;
    const fs::path err = root_ / "stderr";
    // The message is collected in root_, outside the folder under test.
    const std::string command = program.string() + " --dir " + folder_.string() + " 2>" + err.string();
    // The program must exit by itself with an error, as system waits for it to end.
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(err);
    const std::string message(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(message.find("is open to other users"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(folder_ / "vkbd0.sock"));

    // Giving the folder to another user needs root; other users end the test here.
    if (geteuid() != 0) return;
    // The mode is put right first, so that the owner is the one remaining reason for Init to
    // refuse.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(chown(folder_.c_str(), 4242, 4242), 0);
    EXPECT_EQ(gate_.Init(0), 0);
}

// A socket in the right folder is not enough: the user behind it must match too.
TEST_F(UsbGateTest, AKeyboardServedByAnotherUserIsIgnored) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to serve a socket as another user";
    StartLibrary();
    // A stranger's socket: bound in our folder, listened on as user 4242 (the peer credentials
    // are those of the listen).
    int ready[2];
    // The pipe tells the parent when the stranger listens; without it the checks could pass before
    // there was a socket to ignore.
    ASSERT_EQ(pipe(ready), 0);
    // The path is built before the fork. The library's threads do not exist in the child and may
    // have held the allocator's lock, so the child keeps to plain system calls and memory copies.
    const std::string path = (folder_ / "stranger.sock").string();
    const pid_t stranger = fork();
    if (stranger == 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        // The order matters: bind needs root to create a file in the private folder, then the user
        // changes, and listen comes last so that it runs as user 4242.
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || setresuid(4242, 4242, 4242) != 0 ||
            listen(fd, 4) != 0)
            _exit(1);
        (void)!write(ready[1], "r", 1);
        // Keeps the socket open and listening until the parent kills the process.
        pause();
        _exit(0);
    }
    ASSERT_GT(stranger, 0);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);

    Plug("own");  // a keyboard of ours shows that the library looked
    EXPECT_TRUE(WaitUntil([] { return Count(kCtrlMatch) == 1; }));
    // A count of 1 could be reached before the stranger is looked at; the pause would let it rise
    // to 2 if the socket were accepted.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Count(kCtrlMatch), 1);
    // SIGKILL ends the paused child, and waitpid collects it so that no zombie is left for later
    // tests.
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
}

// An unknown name makes Init fail; it does not fall back to some default backend.
TEST_F(UsbGateTest, InitFailsWhenNoKnownBackendIsNamed) {
    setenv("USBGATE_BACKENDS", "none", 1);
    EXPECT_EQ(gate_.Init(0), 0);
    EXPECT_EQ(Count(kCtrlMatch), 0);
}

}  // namespace
}  // namespace keyvane::test

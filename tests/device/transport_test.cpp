#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "device/command_set.h"
#include "device_test_fixture.h"
#include "platform/window_messages.h"
#include "support/child_process.h"

namespace keyvane::test {
namespace {

class Transport : public DeviceLinkTest {};
// For exchanges that must be woken by a stop or a removal rather than end by waiting.
class TransportWaitingLong : public DeviceLinkTest {
    LongAnswerWaits waits_;
};

// One OpenSession call under a fault armed beforehand. A request goes out at most three times, so
// two faults still end in 1 after the third send, while three use up the sends and their kind
// decides the result.
struct RetryCase {
    const char* name;
    std::function<void(vkbd::FaultInjector&)> inject;
    int result;  // of OpenSession
    // Reports the keyboard received, resends included: one lost answer gives 1 + 1 = 2.
    size_t sends;
};

TEST_F(Transport, RetriesLostMismatchedAndMarkedAnswers) {
    const RetryCase cases[] = {
        {"clean", [](vkbd::FaultInjector&) {}, 1, 1},
        {"one lost answer", [](vkbd::FaultInjector& f) { f.LoseAnswers(1); }, 1, 2},
        {"two wrong command bytes", [](vkbd::FaultInjector& f) { f.WrongCommand(2); }, 1, 3},
        {"three wrong command bytes", [](vkbd::FaultInjector& f) { f.WrongCommand(3); }, -2, 3},
        {"two refusals, then clean", [](vkbd::FaultInjector& f) { f.Busy(0xFE, 2); }, 1, 3},
        {"three busy markers", [](vkbd::FaultInjector& f) { f.Busy(0xFF, 3); }, ResultBusy, 3},
        {"three refusals", [](vkbd::FaultInjector& f) { f.Busy(0xFE, 3); }, ResultRefused, 3},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first keeps a fault left from the previous case from adding to this one.
        faults([&](vkbd::FaultInjector& f) {
            f.Clear();
            c.inject(f);
        });
        keyboard.clearReceived();
        EXPECT_EQ(OpenSession(), c.result);
        EXPECT_EQ(keyboard.receivedCount(), c.sends);
    }
}

// A series takes its fast path only while answers come back clean; a fault at any request hands
// that request to the rules of a single exchange and the series goes on after it.
TEST_F(Transport, SeriesFollowsTheExchangeRulesAtEveryRequest) {
    struct SeriesCase {
        const char* name;
        std::function<void(vkbd::FaultInjector&)> arm;
        int result;
        size_t completed;  // when the fault is armed at request 2 of 4
        size_t sent;
    };
    const SeriesCase cases[] = {
        // The resend leaves the first send owed: a fence goes before the next read of its command.
        {"one lost answer", [](vkbd::FaultInjector& f) { f.LoseAnswers(1); }, 1, 4, 6},
        {"two busy markers", [](vkbd::FaultInjector& f) { f.Busy(0xFF, 2); }, 1, 4, 6},
        {"three refusals", [](vkbd::FaultInjector& f) { f.Busy(0xFE, 3); }, 1, 2, 5},
        {"three wrong command bytes", [](vkbd::FaultInjector& f) { f.WrongCommand(3); }, -2, 2, 5},
    };
    // Four reads of the parameter block at different places, each with its own answer.
    std::vector<Report> requests;
    for (uint16_t address : {0, 8, 16, 24}) {
        const DevicePacket packet = MakeRequest(CmdReadParameters, 8, address);
        requests.push_back(PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet}));
    }
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.clearReceived();
        keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard& k) {
            if (index == 2) c.arm(k.faults());
        });
        std::vector<Report> answers(requests.size());
        size_t completed = 99;
        EXPECT_EQ(ExchangeSeries(requests, answers, completed), c.result);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(keyboard.receivedCount(), c.sent);
        for (size_t i = 0; i < completed; ++i) {
            EXPECT_EQ(answers[i][3], CmdReadParameters);
            EXPECT_EQ(answers[i][5], requests[i][5]) << "answer " << i << " belongs to another request";
        }
        if (c.result == 1 && completed < requests.size()) {
            EXPECT_EQ(answers[completed][7], 0xFE);
        }
        keyboard.onReport(nullptr);
        keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().Clear(); });
    }
}

// The same requests as consecutive single exchanges, as a chunked transfer would run them one
// by one.
int RunOneByOne(const std::vector<Report>& requests, std::vector<Report>& answers, size_t& completed) {
    for (completed = 0; completed < requests.size(); ++completed) {
        size_t length = 0;
        const int result = Exchange(requests[completed], answers[completed], length);
        if (result != 1) return result;
        if (answers[completed][7] == kStatusBusy || answers[completed][7] == kStatusRefused) return 1;
    }
    return 1;
}

// Builds n reads of 8 bytes at addresses 0, 8, 16 and so on, padded to full reports. The largest
// use here, 200 reads, ends at address 1592, well within 16 bits.
std::vector<Report> ParameterReads(size_t n) {
    std::vector<Report> requests;
    for (size_t i = 0; i < n; ++i) {
        const DevicePacket packet = MakeRequest(CmdReadParameters, 8, static_cast<uint16_t>(8 * i));
        requests.push_back(PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet}));
    }
    return requests;
}

// Whatever happens at one request of a series, the keyboard receives what it received when the
// requests went out one exchange at a time, and the caller gets the same result and answers.
TEST_F(Transport, SeriesLeavesTheSameTraceAsSingleExchanges) {
    struct Case {
        const char* name;
        std::function<void(vkbd::FaultInjector&)> arm;
    };
    const Case cases[] = {
        {"clean", [](vkbd::FaultInjector&) {}},
        {"one wrong command byte", [](vkbd::FaultInjector& f) { f.WrongCommand(1); }},
        {"one busy marker", [](vkbd::FaultInjector& f) { f.Busy(0xFF, 1); }},
        {"three busy markers", [](vkbd::FaultInjector& f) { f.Busy(0xFF, 3); }},
        {"unplugged right after answering", [](vkbd::FaultInjector& f) { f.UnplugAfter(1); }},
        {"unplugged with the answer lost",
         [](vkbd::FaultInjector& f) {
             f.LoseAnswers(1);
             f.UnplugAfter(1);
         }},
        {"unplugged while answering busy",
         [](vkbd::FaultInjector& f) {
             f.Busy(0xFE, 1);
             f.UnplugAfter(1);
         }},
    };
    const std::vector<Report> requests = ParameterReads(5);
    for (const Case& c : cases) {
        for (size_t at : {size_t{0}, size_t{2}, size_t{4}}) {
            SCOPED_TRACE(std::string(c.name) + " at request " + std::to_string(at));
            struct Run {
                int result = 99;
                size_t completed = 99;
                std::vector<Report> answers;
                std::vector<vkbd::Report> trace;
            } runs[2];
            for (int series = 0; series < 2; ++series) {
                if (!keyboard.plugged()) keyboard.plug();
                keyboard.drain();
                WaitForConnectionSequences();
                keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().Clear(); });
                learnEcho();
                keyboard.clearReceived();
                keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard& k) {
                    if (index == at) c.arm(k.faults());
                });
                Run& run = runs[series];
                run.answers.assign(requests.size(), Report{});
                run.result = series ? ExchangeSeries(requests, run.answers, run.completed)
                                    : RunOneByOne(requests, run.answers, run.completed);
                keyboard.onReport(nullptr);
                keyboard.drain();
                run.trace = keyboard.received();
            }
            EXPECT_EQ(runs[1].result, runs[0].result);
            EXPECT_EQ(runs[1].completed, runs[0].completed);
            EXPECT_EQ(runs[1].trace, runs[0].trace);
            const size_t valid = std::min(runs[0].completed + (runs[0].result == 1 ? 1 : 0), requests.size());
            for (size_t i = 0; i < valid; ++i) EXPECT_EQ(runs[1].answers[i], runs[0].answers[i]) << "answer " << i;
        }
    }
}

// The program ends while a long series runs: the series gives up at once, and the keyboard
// receives nothing once StopDeviceLink has returned.
TEST_F(TransportWaitingLong, StoppingTheLinkEndsASeriesAndNothingIsSentAfterIt) {
    faults([](vkbd::FaultInjector& f) { f.SetLatency(std::chrono::milliseconds(3)); });
    const std::vector<Report> requests = ParameterReads(200);
    keyboard.drain();
    keyboard.clearReceived();
    std::atomic<bool> midway{false};
    keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard&) {
        if (index == 10) midway = true;
    });
    std::atomic<size_t> sentAtStop{0};
    std::thread stopper([&] {
        ASSERT_TRUE(test::WaitUntil([&] { return midway.load(); }, std::chrono::seconds(5)));
        StopDeviceLink();
        sentAtStop = keyboard.receivedCount();
    });
    std::vector<Report> answers(requests.size());
    size_t completed = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExchangeSeries(requests, answers, completed), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLongAnswerWait) << "the series waited instead of stopping";
    stopper.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    keyboard.drain();
    keyboard.onReport(nullptr);
    EXPECT_EQ(keyboard.receivedCount(), sentAtStop.load());
    EXPECT_LT(completed, requests.size());
    for (size_t i = 0; i < completed; ++i) EXPECT_EQ(answers[i][5], requests[i][5]) << "answer " << i;
}

// A write that takes long (a keyboard slow to take reports) does not eat into the wait for the
// answer: the wait starts once the report is out.
std::atomic<int> slowWriteMs{0};
// At namespace scope because RequestWriteOne is a plain function pointer and SlowWriteOne can
// capture nothing.
UsbGateBinding keptBinding;
// Delays the caller by slowWriteMs and then hands the write on unchanged, so the answer's latency
// begins after the delay.
int SlowWriteOne(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code, const uint8_t* data,
                 uint32_t length, UsbGateRequestTag tag, uint32_t* id) {
    std::this_thread::sleep_for(std::chrono::milliseconds(slowWriteMs.load()));
    return keptBinding.RequestWriteOne(match, callback, code, data, length, tag, id);
}

TEST_F(Transport, TheAnswerWaitStartsWhenTheWriteReturns) {
    faults([](vkbd::FaultInjector& f) { f.SetLatency(std::chrono::milliseconds(500)); });
    keyboard.drain();
    // The real binding must be kept before the slow one is installed. Taken afterwards, it would
    // hold SlowWriteOne, which would then call itself without end.
    keptBinding = Gate();
    UsbGateBinding slow = keptBinding;
    slow.RequestWriteOne = SlowWriteOne;
    // Counted from before the write the answer comes after 600 + 500 = 1100 ms, counted from its
    // return after 500 ms. The test tells the two apart as long as the answer limit lies between
    // these values.
    slowWriteMs = 600;
    InstallUsbGate(slow);
    keyboard.clearReceived();
    EXPECT_EQ(OpenSession(), 1);
    EXPECT_EQ(keyboard.receivedCount(), 1u) << "a retry went out although the answer came 500 ms after the write";
    // The same for a request the callback sends within a transfer.
    keyboard.clearReceived();
    const std::vector<Report> requests = ParameterReads(2);
    std::vector<Report> answers(requests.size());
    size_t completed = 0;
    EXPECT_EQ(ExchangeSeries(requests, answers, completed), 1);
    EXPECT_EQ(keyboard.receivedCount(), 2u);
    InstallUsbGate(keptBinding);
}

// Exchange reports a marked answer as 1 and leaves the mark to its caller, while OpenSession turns
// the same three markers into ResultBusy.
TEST_F(Transport, ThreeMarkedAnswersHandTheLastOneToTheCaller) {
    faults([](vkbd::FaultInjector& f) { f.Busy(0xFF, 3); });
    const Report request = PadReport(std::array<uint8_t, 4>{0x04, 0x01, 0x00, 0x01});
    Report answer{};
    size_t length = 99;
    EXPECT_EQ(Exchange(request, answer, length), 1);
    EXPECT_EQ(length, kReportSize);
    EXPECT_EQ(answer[3], 0x01);
    EXPECT_EQ(answer[7], 0xFF);
}

// Three sends of each request give six reports: the first is the short request filled up with
// zeros, the last is the long one cut from 80 bytes to 64.
TEST_F(Transport, PadsShortRequestsAndCutsLongOnes) {
    std::vector<uint8_t> shortRequest{0x04, 0x04, 0x00, 0x01};
    std::vector<uint8_t> longRequest(80, 0x11);
    longRequest[3] = 0x01;
    Report answer{};
    size_t length = 0;
    Exchange(shortRequest, answer, length);
    Exchange(longRequest, answer, length);
    // Neither carries a checksum, so the keyboard refuses each one three times.
    auto sent = keyboard.received();
    ASSERT_EQ(sent.size(), 6u);
    Report padded{};
    std::copy(shortRequest.begin(), shortRequest.end(), padded.begin());
    EXPECT_EQ(sent.front(), padded);
    // Byte 63 is the last one in a report, so the long request was kept up to the edge.
    EXPECT_EQ(sent.back()[63], 0x11);
}

TEST_F(Transport, NoKeyboardSendsNothingAndRefusedReportIsNotRetried) {
    keyboard.unplug();
    keyboard.drain();
    WaitForConnectionSequences();
    keyboard.clearReceived();
    EXPECT_EQ(OpenSession(), 0);
    EXPECT_EQ(keyboard.receivedCount(), 0u);

    // The connection sequence needs working writes, so it has to finish before the refusing
    // binding goes in.
    keyboard.plug();
    keyboard.drain();
    WaitForConnectionSequences();
    UsbGateBinding refusing = Gate();
    refusing.RequestWriteOne = [](const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, const uint8_t*, uint32_t,
                                  UsbGateRequestTag, uint32_t*) { return 0; };
    // Taken before the install, so that the working binding can be put back.
    const UsbGateBinding kept = Gate();
    InstallUsbGate(refusing);
    EXPECT_EQ(OpenSession(), -1);
    InstallUsbGate(kept);
}

TEST_F(Transport, AnswerArrivingWhileNoExchangeWaitsIsDropped) {
    // A forged answer to "read device info" carrying 0xAA everywhere.
    Report forged{};
    forged.fill(0xAA);
    // The forged answer carries the same command as the read below and no mark in byte 7. If it
    // were kept, it would pass as that read's answer.
    forged[3] = CmdReadDeviceInfo;
    forged[7] = 0;
    // Calls the event handler directly, with the id of the current command read, as the library
    // does for a real report.
    UsbGateRegistration ctrl{USBGATE_CODE_CTRL, Device().ctrlReadId};
    UsbGateEvent event{USBGATE_EVENT_REPORT, kReportSize, &ctrl, forged.data(), nullptr};
    EXPECT_EQ(OnDeviceEvent(&event), 1);

    DeviceInfoBlock info{};
    ASSERT_EQ(ReadDeviceInfo(info), 1);
    EXPECT_EQ(info.activeProfile, keyboard.memory().deviceInfo[10]);
    EXPECT_NE(info.macroUnits, 0xAA);
}

TEST_F(Transport, ConcurrentCallersEachGetTheirOwnAnswer) {
    faults([](vkbd::FaultInjector& f) { f.SetLatency(std::chrono::milliseconds(1)); });
    // Copied before the threads start, so they compare against data that does not change.
    const vkbd::Memory memory = keyboard.memory();
    std::atomic<int> wrong{0};
    // The two readers send different commands, so an answer handed to the wrong caller shows as a
    // failed read or as different content. Both kinds count in wrong.
    auto reader = [&](int which) {
        for (int i = 0; i < 15; ++i) {
            if (which == 0) {
                DeviceInfoBlock info{};
                if (ReadDeviceInfo(info) != 1 ||
                    std::memcmp(&info, memory.deviceInfo.data(), sizeof info) != 0)
                    ++wrong;
            } else {
                KeyActionTable table{};
                if (ReadKeyActions(table, 1) != 1 || table != memory.keyActions[1]) ++wrong;
            }
        }
    };
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(TransportWaitingLong, RemovalWakesAWaitingExchange) {
    faults([](vkbd::FaultInjector& f) { f.LoseAnswers(3); });
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        keyboard.unplug();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenSession(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLongAnswerWait) << "the exchange waited instead of waking";
    remover.join();
}

TEST_F(Transport, AfterTheLinkStopsAnExchangeGivesUpAtOnce) {
    // A connection sequence still reading when the program exits runs its next exchange after
    // the stop: the command read is cancelled, so waiting for the answer could only time out.
    keyboard.drain();
    keyboard.clearReceived();
    StopDeviceLink();
    EXPECT_EQ(OpenSession(), 0);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
}

TEST_F(Transport, ConsumerEventsReachTheMainWindow) {
    keyboard.consumerEvent(0x02FF);
    keyboard.drain();
    // Bit 0 of status byte 1 follows the G bank: set after the first 0x02FF, clear again after the
    // second.
    EXPECT_EQ(keyboard.memory().status[1] & 1, 1);
    EXPECT_EQ(CurrentGBank(), 1);
    keyboard.consumerEvent(0x02FF);
    keyboard.consumerEvent(0x0401);
    keyboard.consumerEvent(0x1811);
    keyboard.consumerEvent(0x1810);
    keyboard.consumerEvent(0x1801);
    keyboard.drain();
    // The recorded calls below are complete once the workers have finished.
    WaitForDeviceWorkers();

    EXPECT_EQ(CurrentGBank(), 0);
    EXPECT_EQ(keyboard.memory().status[1] & 1, 0);
    EXPECT_EQ(ui.banksShown, (std::vector<int>{1, 0}));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].msg, MSG_BANK);
    EXPECT_EQ(ui.messages[0].wParam, CODE_BANK);
    EXPECT_EQ(ui.timersStarted, (std::vector<uint32_t>{TIMER_LIGHTING_REFRESH}));
    EXPECT_EQ(ui.trayIcons, (std::vector<int>{ICON_SIGNALLED, ICON_NO_KEYBOARD}));
}

// A single byte cannot hold a code such as 0x02FF. The handler still returns 1 for the event, but
// 0xFF alone must not switch the bank or post a message.
TEST_F(Transport, ShortConsumerReportIsIgnored) {
    const uint8_t one[1] = {0xFF};
    UsbGateRegistration cons{USBGATE_CODE_CONS, 0};
    UsbGateReport report{1, 0, one};
    UsbGateEvent event{USBGATE_EVENT_REPORT, 0, &cons, nullptr, &report};
    EXPECT_EQ(OnDeviceEvent(&event), 1);
    EXPECT_EQ(CurrentGBank(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace keyvane::test

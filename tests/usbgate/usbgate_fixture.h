#pragma once
// libUsbGate loaded as the program loads it, once for the whole run, and started afresh for
// each test against keyboards at the far end of a virtual keyboards' socket folder of the
// test's own: keyvane-vkbd processes, or the in-process SocketKeyboard. Every callback the
// library makes lands in the EventLog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "event_log.h"
#include "socket_keyboard.h"
#include "support/temp_folder.h"
#include "usbgate_binding.h"
#include "vkbd_process.h"

namespace keyvane::test {

namespace fs = std::filesystem;
// The tests write their waits as 5s and 100ms.
using namespace std::chrono_literals;

using Report = std::array<uint8_t, 64>;

// A command report as the keyboard takes it: report id 4, checksum of bytes 3 to 63.
inline Report Command(uint8_t command, uint8_t length = 0) {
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
inline fs::path VkbdProgram() {
    if (const char* v = getenv("KEYVANE_VKBD"); v && *v) return v;
    fs::path built = fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd";
    return fs::exists(built) ? built : fs::path();
}

template <typename F>
inline bool WaitUntil(F&& condition, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class UsbGateTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { loadError_ = gate_.Load(KEYVANE_PROGRAM_DIR); }

    void SetUp() override {
        ASSERT_EQ(loadError_, "");
        char pattern[] = "/tmp/usbgate-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ / "keyvane-vkbd";  // the library creates it
        setenv("USBGATE_VIRTUAL_DIR", folder_.c_str(), 1);
        setenv("USBGATE_BACKENDS", "virtual", 1);
        EventLog::Instance().Clear();
    }

    void TearDown() override {
        gate_.End();
        keyboards_.clear();
        fs::remove_all(root_);
    }

    void StartLibrary() { ASSERT_GT(gate_.Init(0), 0); }

    KeyboardPeer& Plug(const std::string& name) {
        fs::path program = VkbdProgram();
        if (program.empty()) return PlugSocketKeyboard(name);
        MakePrivateFolder(folder_);
        auto process = std::make_unique<VkbdProcess>(program, folder_, root_, name);
        EXPECT_TRUE(process->running()) << program;
        keyboards_.push_back(std::move(process));
        return *keyboards_.back();
    }
    SocketKeyboard& PlugSocketKeyboard(const std::string& name) {
        MakePrivateFolder(folder_);
        auto keyboard = std::make_unique<SocketKeyboard>(folder_, name);
        SocketKeyboard& result = *keyboard;
        keyboards_.push_back(std::move(keyboard));
        return result;
    }

    static int Count(const UsbGateDeviceMatch& match) {
        return gate_.RequestGetDeviceCount(&match, nullptr, 0,
                                           UsbGateComputeTag(&match, nullptr, 0, nullptr, 0), nullptr);
    }
    static int Write(const UsbGateDeviceMatch& match, const uint8_t* data, uint32_t length) {
        return gate_.RequestWriteOne(&match, nullptr, 0, data, length,
                                     UsbGateComputeTag(&match, nullptr, 0, data, length), nullptr);
    }
    static int Write(const Report& report) { return Write(kCtrlMatch, report.data(), report.size()); }
    static uint32_t Read(const UsbGateDeviceMatch& match, uint32_t code) {
        uint32_t id = 0;
        int result =
            gate_.RequestAsyncRead(&match, &EventLog::Callback, code,
                                   UsbGateComputeTag(&match, &EventLog::Callback, code, nullptr, 0), &id);
        EXPECT_EQ(result > 0, id != 0);
        return id;
    }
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
        std::vector<uint32_t> counts;
        for (const SeenEvent& e : EventLog::Instance().Of(unitId))
            if (e.kind == USBGATE_EVENT_DEVICES_CHANGED) counts.push_back(e.value);
        return counts;
    }
    static std::vector<SeenEvent> Reports(uint32_t unitId) {
        std::vector<SeenEvent> reports;
        for (const SeenEvent& e : EventLog::Instance().Of(unitId))
            if (e.kind == USBGATE_EVENT_REPORT) reports.push_back(e);
        return reports;
    }

    static inline UsbGateBinding gate_;
    static inline std::string loadError_;
    fs::path root_, folder_;
    std::vector<std::unique_ptr<KeyboardPeer>> keyboards_;
};

}  // namespace keyvane::test

// Report ids on hidraw: the decision from the interface's report descriptor, and the command
// report's bytes each way.
#include <gtest/gtest.h>

#include <vector>

#include "report_ids.h"

namespace usbgate {
namespace {

using Bytes = std::vector<uint8_t>;

// The command interface with numbered reports: command report 0x04 (63 bytes after the id) in
// and out, the status report 0x05 out.
const Bytes kNumberedCommandInterface = {
    0x06, 0x1C, 0xFF,  // Usage Page (0xFF1C)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x09, 0x92, 0x81, 0x02,  // Input (Data, Var, Abs)
    0x09, 0x92, 0x91, 0x02,  // Output (Data, Var, Abs)
    0x85, 0x05,        //   Report ID (5)
    0x95, 0x01,        //   Report Count (1)
    0x09, 0x89, 0x91, 0x02,  // Output
    0xC0,              // End Collection
};

// The same interface without report ids: one 64-byte report each way.
const Bytes kUnnumberedCommandInterface = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01,
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40,
    0x09, 0x92, 0x81, 0x02, 0x09, 0x92, 0x91, 0x02,
    0xC0,
};

TEST(ReportIds, DecidedFromTheReportDescriptor) {
    struct Case {
        const char* name;
        Bytes descriptor;
        std::optional<bool> reportIds;
    };
    const Case cases[] = {
        {"numbered reports", kNumberedCommandInterface, true},
        {"no report ids", kUnnumberedCommandInterface, false},
        // 0x85 as the data of a Logical Maximum, and inside a long item, is no Report ID.
        {"0x85 as item data", {0x26, 0x85, 0x00, 0xFE, 0x02, 0x10, 0x85, 0x04, 0xC0}, false},
        {"four-byte item", {0x27, 0x85, 0x85, 0x85, 0x85, 0x87, 0x04, 0x00, 0x00, 0x00}, true},
        {"item running past the end", {0x09, 0x92, 0x26, 0xFF}, std::nullopt},
        {"long item running past the end", {0xFE, 0x10, 0x01, 0x00}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescriptorHasReportIds(c.descriptor), c.reportIds);
    }
}

TEST(ReportIds, CommandReportGoesOutWithItsIdOrAZeroInFront) {
    Bytes report(64);
    report[0] = 0x04;
    report[3] = 0x03;
    report[63] = 0x7E;
    std::array<uint8_t, 65> out;

    ASSERT_EQ(CommandReportForWrite(report, true, out), 64u);
    EXPECT_TRUE(std::equal(report.begin(), report.end(), out.begin()));

    ASSERT_EQ(CommandReportForWrite(report, false, out), 65u);
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(std::equal(report.begin(), report.end(), out.begin() + 1));
}

TEST(ReportIds, ReadsComeBackInTheSixtyFourByteLayout) {
    Bytes withId(64);
    withId[0] = 0x04;
    withId[3] = 0x09;
    withId[63] = 0x11;
    std::array<uint8_t, 64> out;
    ASSERT_EQ(NormaliseCommandRead(withId, true, out), 64u);
    EXPECT_TRUE(std::equal(withId.begin(), withId.end(), out.begin()));

    // Without report ids hidraw hands over the report without its id byte.
    const Bytes withoutId(withId.begin() + 1, withId.end());
    ASSERT_EQ(NormaliseCommandRead(withoutId, false, out), 64u);
    EXPECT_TRUE(std::equal(withId.begin(), withId.end(), out.begin()));

    // A device without report ids that sends the whole layout as data keeps it; a longer read is
    // cut to the layout, never written past it.
    ASSERT_EQ(NormaliseCommandRead(withId, false, out), 64u);
    EXPECT_TRUE(std::equal(withId.begin(), withId.end(), out.begin()));
    Bytes tooLong(80, 0x33);
    tooLong[0] = 0x04;
    EXPECT_EQ(NormaliseCommandRead(tooLong, false, out), 64u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), tooLong.begin()));
}

}  // namespace
}  // namespace usbgate

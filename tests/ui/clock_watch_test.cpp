// The clock watch wakes when the system clock is set.
#include <gtest/gtest.h>
#include <time.h>

#include <QApplication>
#include <QTest>

#include "app/clock_watch.h"

namespace keyvane::test {
namespace {

TEST(ClockWatchTest, NoticesTheClockBeingSet) {
    int sets = 0;
    ClockWatch watch(nullptr, [&] { ++sets; });
    ASSERT_TRUE(watch.watching());
    QTest::qWait(50);
    EXPECT_EQ(sets, 0) << "nothing without a change";
    // Setting the clock to the time it shows is a change of the clock all the same, and moves it
    // by no more than the few microseconds between the two calls.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (clock_settime(CLOCK_REALTIME, &now) != 0) GTEST_SKIP() << "setting the clock needs privileges";
    EXPECT_TRUE(QTest::qWaitFor([&] { return sets == 1; }, 2000));
    clock_gettime(CLOCK_REALTIME, &now);
    ASSERT_EQ(clock_settime(CLOCK_REALTIME, &now), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sets == 2; }, 2000)) << "armed again after each change";
}

}  // namespace
}  // namespace keyvane::test

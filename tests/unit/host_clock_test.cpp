// The host's clock as the stamps read it: the local time, with the month counted from 1 and the
// year in full.
#include <gtest/gtest.h>

#include <ctime>

#include "host/headless.h"

namespace tabulon {
namespace {

TEST(HostClock, ReadsTheLocalTimeWithTheMonthFromOneAndTheYearInFull) {
  HeadlessPlatform host;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ClockReading reading = host.clock();
    if (reading.second != local.tm_sec) continue;  // the second turned between the two reads
    EXPECT_EQ(reading.hour, local.tm_hour);
    EXPECT_EQ(reading.minute, local.tm_min);
    EXPECT_EQ(reading.month, local.tm_mon + 1);
    EXPECT_EQ(reading.day, local.tm_mday);
    EXPECT_EQ(reading.year, local.tm_year + 1900);
    EXPECT_GE(reading.month, 1);
    EXPECT_LE(reading.month, 12);
    return;
  }
  ADD_FAILURE() << "the clock never read the same second twice";
}

}  // namespace
}  // namespace tabulon

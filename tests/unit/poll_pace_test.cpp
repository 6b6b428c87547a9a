// The spacing of clock reads in the long-work poll: fast calls read it seldom, but never so
// seldom that the gap between reads runs far past the aim.
#include "host/poll_pace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tabulon {
namespace {

using std::chrono::microseconds;

// A pace aiming at 250 us, started afresh, and a clock that moves only as the polls say.
class PollPaceTest : public testing::Test {
 protected:
  struct Outcome {
    microseconds longestGap{0};
    int reads = 0;
  };

  void SetUp() override { pace.restart(now); }

  // Drives `calls` polls, each `callCost` apart: the longest gap between clock reads, and how
  // many reads there were.
  Outcome drive(microseconds callCost, int calls) {
    Outcome outcome;
    auto lastRead = now;
    for (int i = 0; i < calls; ++i) {
      now += callCost;
      if (!pace.due()) continue;
      pace.read(now);
      outcome.longestGap =
          std::max(outcome.longestGap, std::chrono::duration_cast<microseconds>(now - lastRead));
      lastRead = now;
      ++outcome.reads;
    }
    return outcome;
  }

  PollPace pace{microseconds(250)};
  PollPace::Clock::time_point now{};
};

TEST_F(PollPaceTest, SlowCallsReadTheClockEveryTime) {
  EXPECT_EQ(drive(microseconds(1000), 50).reads, 50);
}

TEST_F(PollPaceTest, FastCallsReadSeldomButWithinTwiceTheAim) {
  Outcome outcome = drive(microseconds(1), 100000);
  EXPECT_LT(outcome.reads, 100000 / 100);
  EXPECT_LE(outcome.longestGap, microseconds(500));
}

TEST_F(PollPaceTest, CallsThatSlowDownShrinkTheStrideAtOnce) {
  drive(microseconds(1), 100000);  // the stride is at its largest now
  // After the first slow stretch, reads come every call again.
  drive(microseconds(1000), 1024);
  EXPECT_EQ(drive(microseconds(1000), 20).reads, 20);
}

TEST_F(PollPaceTest, RestartReadsOnTheNextCall) {
  drive(microseconds(1), 100000);
  pace.restart(now);
  EXPECT_TRUE(pace.due());
}

}  // namespace
}  // namespace tabulon

// The spacing of clock reads in the long-work poll: fast calls read it seldom, but never so
// seldom that the gap between reads runs far past the aim.
#include "host/poll_pace.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using std::chrono::microseconds;

// Drives `calls` polls, each `callCost` apart, and returns the longest gap between clock reads
// and how many reads there were.
struct Outcome {
  microseconds longestGap{0};
  int reads = 0;
};
Outcome drive(PollPace& pace, PollPace::Clock::time_point& now, microseconds callCost, int calls) {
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

TEST(PollPace, SlowCallsReadTheClockEveryTime) {
  PollPace pace(microseconds(250));
  PollPace::Clock::time_point now{};
  pace.restart(now);
  Outcome outcome = drive(pace, now, microseconds(1000), 50);
  EXPECT_EQ(outcome.reads, 50);
}

TEST(PollPace, FastCallsReadSeldomButWithinTwiceTheAim) {
  PollPace pace(microseconds(250));
  PollPace::Clock::time_point now{};
  pace.restart(now);
  Outcome outcome = drive(pace, now, microseconds(1), 100000);
  EXPECT_LT(outcome.reads, 100000 / 100);
  EXPECT_LE(outcome.longestGap, microseconds(500));
}

TEST(PollPace, CallsThatSlowDownShrinkTheStrideAtOnce) {
  PollPace pace(microseconds(250));
  PollPace::Clock::time_point now{};
  pace.restart(now);
  drive(pace, now, microseconds(1), 100000);  // the stride is at its largest now
  // After the first slow stretch, reads come every call again.
  drive(pace, now, microseconds(1000), 1024);
  Outcome slow = drive(pace, now, microseconds(1000), 20);
  EXPECT_EQ(slow.reads, 20);
}

TEST(PollPace, RestartReadsOnTheNextCall) {
  PollPace pace(microseconds(250));
  PollPace::Clock::time_point now{};
  pace.restart(now);
  drive(pace, now, microseconds(1), 100000);
  pace.restart(now);
  EXPECT_TRUE(pace.due());
}

}  // namespace
}  // namespace tabulon

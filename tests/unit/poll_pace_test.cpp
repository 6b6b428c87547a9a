// The spacing of clock reads in the long-work poll: fast calls read it seldom but about as often
// as the aim says, slow calls read it every time, and calls that turn slow all at once are caught
// within the bound that keeps End seen in time.
#include "host/poll_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tabulon {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A pace aiming at 250 us, started afresh, and a clock that moves only as the calls say.
class PollPaceTest : public testing::Test {
 protected:
  struct Outcome {
    nanoseconds longestGap{0};
    int reads = 0;
  };

  void SetUp() override {
    pace.restart(now);
    lastRead = now;
  }

  // Drives `calls` polls, call i costing `cost(i)`: the longest gap between clock reads, and how
  // many reads there were.
  Outcome drive(int calls, const std::function<nanoseconds(int)>& cost) {
    Outcome outcome;
    for (int i = 0; i < calls; ++i) {
      now += cost(i);
      if (!pace.due()) continue;
      pace.read(now);
      outcome.longestGap = std::max(outcome.longestGap, duration_cast<nanoseconds>(now - lastRead));
      lastRead = now;
      ++outcome.reads;
    }
    return outcome;
  }
  Outcome drive(int calls, nanoseconds each) {
    return drive(calls, [each](int) { return each; });
  }

  static constexpr microseconds AIM{250};
  PollPace pace{AIM};
  PollPace::Clock::time_point now{};
  PollPace::Clock::time_point lastRead{};
};

TEST_F(PollPaceTest, SlowCallsReadTheClockEveryTime) {
  EXPECT_EQ(drive(50, milliseconds(1)).reads, 50);
  EXPECT_EQ(drive(50, AIM).reads, 50);
}

TEST_F(PollPaceTest, FastCallsReadAboutAsOftenAsTheAimSays) {
  struct Case {
    nanoseconds cost;
    int calls;
    nanoseconds longestGap;
    int mostReads;
  };
  const Case cases[] = {
      // Faster than the aim needs: one read per MOST_CALLS_BETWEEN_READS calls.
      {nanoseconds(5), 1'000'000, nanoseconds(5 * PollPace::MOST_CALLS_BETWEEN_READS), 4000},
      {nanoseconds(200), 200'000, nanoseconds(200 * PollPace::MOST_CALLS_BETWEEN_READS), 900},
      // Slower: reads near the aim, never beyond it once the stride has settled.
      {microseconds(10), 20'000, AIM, 900},
      {microseconds(100), 2'000, AIM, 1100},
  };
  for (const Case& c : cases) {
    SetUp();
    Outcome outcome = drive(c.calls, c.cost);
    EXPECT_LE(outcome.longestGap, c.longestGap) << c.cost.count() << " ns a call";
    EXPECT_LE(outcome.reads, c.mostReads) << c.cost.count() << " ns a call";
  }
}

TEST_F(PollPaceTest, CallsThatTurnSlowAreCaughtWithinTheBoundAndThenReadEveryTime) {
  for (nanoseconds slow : {nanoseconds(microseconds(20)), nanoseconds(microseconds(150))}) {
    SetUp();
    drive(1'000'000, nanoseconds(5));  // the stride is at its largest now
    Outcome turning = drive(PollPace::MOST_CALLS_BETWEEN_READS, slow);
    EXPECT_LE(turning.longestGap, PollPace::MOST_CALLS_BETWEEN_READS * slow);
    EXPECT_LE(turning.longestGap, milliseconds(40));
    Outcome after = drive(1000, slow);
    EXPECT_LE(after.longestGap, 2 * AIM) << slow.count() << " ns a call";
  }
}

TEST_F(PollPaceTest, CheapCellsAmongCostlyOnesKeepTheGapsShort) {
  // A row of empty cells and then one long equation, over and over, as COMPUTE meets them.
  Outcome outcome = drive(200'000, [](int i) {
    return i % 26 == 25 ? nanoseconds(microseconds(150)) : nanoseconds(5);
  });
  EXPECT_LE(outcome.longestGap, milliseconds(40));
  EXPECT_GT(outcome.reads, 0);
}

TEST_F(PollPaceTest, RestartReadsOnTheNextCall) {
  drive(1'000'000, nanoseconds(5));
  pace.restart(now);
  EXPECT_TRUE(pace.due());
}

}  // namespace
}  // namespace tabulon

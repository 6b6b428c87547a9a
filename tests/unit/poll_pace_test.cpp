// The spacing of clock reads in the long-work poll: fast calls read it seldom but about as often
// as the aim says, slow calls read it every time, and calls that turn slow all at once are caught
// within the bound that keeps End seen in time.
#include "host/poll_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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

// The calls between the next `reads` clock reads of `pace`, each call costing `cost` on `now`.
std::vector<int> stridesOf(PollPace& pace, PollPace::Clock::time_point& now, nanoseconds cost,
                           int reads) {
  std::vector<int> strides;
  int calls = 0;
  while (static_cast<int>(strides.size()) < reads) {
    now += cost;
    ++calls;
    if (!pace.due()) continue;
    pace.read(now);
    strides.push_back(calls);
    calls = 0;
  }
  return strides;
}

TEST(PollPaceStrides, TheStrideDoublesUpToWhatFitsTheAimAndDropsAtOnce) {
  struct Phase {
    nanoseconds cost;
    std::vector<int> strides;
  };
  struct Case {
    const char* what;
    nanoseconds aim;
    bool restarted;
    std::vector<Phase> phases;
  };
  const nanoseconds aim = microseconds(250);
  const Case cases[] = {
      {"25 calls fit", aim, true, {{microseconds(10), {1, 2, 4, 8, 16, 25, 25, 25}}}},
      {"2 calls fit", aim, true, {{microseconds(125), {1, 2, 2, 2}}}},
      {"1 call fits", aim, true, {{aim, {1, 1, 1, 1}}}},
      {"none fits", aim, true, {{milliseconds(1), {1, 1, 1, 1}}}},
      {"fast calls: at most 256",
       aim,
       true,
       {{nanoseconds(5), {1, 2, 4, 8, 16, 32, 64, 128, 256, 256, 256}}}},
      {"a clock that does not move", aim, true, {{nanoseconds(0), {1, 2, 4, 8, 16, 32}}}},
      {"a gap of 1 ns", nanoseconds(2), true, {{nanoseconds(1), {1, 2, 2, 2}}}},
      {"never restarted", aim, false, {{microseconds(10), {1, 2, 4, 8, 16, 25, 25}}}},
      {"fast, then slow: 12 fit",
       aim,
       true,
       {{nanoseconds(5), {1, 2, 4, 8, 16, 32, 64, 128, 256}}, {microseconds(20), {256, 12, 12}}}},
      {"slow, then fast again",
       aim,
       true,
       {{milliseconds(1), {1, 1, 1}}, {nanoseconds(5), {1, 2, 4, 8}}}},
  };
  for (const Case& c : cases) {
    PollPace pace{c.aim};
    PollPace::Clock::time_point now{};
    if (c.restarted) pace.restart(now);
    for (const Phase& phase : c.phases) {
      EXPECT_EQ(stridesOf(pace, now, phase.cost, static_cast<int>(phase.strides.size())),
                phase.strides)
          << c.what;
    }
  }
}

TEST_F(PollPaceTest, RestartReadsOnTheNextCall) {
  drive(1'000'000, nanoseconds(5));
  pace.restart(now);
  EXPECT_TRUE(pace.due());
}

}  // namespace
}  // namespace tabulon

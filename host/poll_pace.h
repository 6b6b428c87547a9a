// How often a poll called once per unit of long work reads the clock: a countdown of calls whose
// length follows the measured time per call, so that reads come about `aim` apart however fast
// the calls are, and every call reads it while calls are slow.
#pragma once

#include <chrono>

namespace tabulon {

class PollPace {
 public:
  using Clock = std::chrono::steady_clock;

  // Calls between clock reads at most. A call that turns slow all at once is seen after at most
  // this many calls at its new speed: with calls of up to 150 us (COMPUTE of the longest
  // equations), within 40 ms; fast calls still read the clock only once per 256.
  static constexpr int MOST_CALLS_BETWEEN_READS = 256;

  explicit PollPace(Clock::duration aim) : aim_(aim) {}

  // True when this call is to read the clock: a countdown, a few instructions.
  bool due() { return --callsLeft_ <= 0; }
  // The clock read at `now`: the next stride is the number of calls that fit in the aim at the
  // time per call measured since the last read; it at most doubles from one read to the next,
  // and it drops at once when the calls slowed down.
  void read(Clock::time_point now);
  // Work starts afresh: the next call reads the clock, and the stride starts from one.
  void restart(Clock::time_point now);

 private:
  Clock::duration aim_;
  Clock::time_point lastRead_{};
  int stride_ = 1;
  int callsLeft_ = 0;
};

}  // namespace tabulon

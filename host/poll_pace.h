// How often a poll called once per unit of long work reads the clock: every call while calls are
// slow, every few calls once they come faster than the clock needs reading.
#pragma once

#include <chrono>

namespace tabulon {

class PollPace {
 public:
  using Clock = std::chrono::steady_clock;

  // `aim` is the gap between clock reads wanted; reads come at most about twice that far apart
  // while the calls keep their speed.
  explicit PollPace(Clock::duration aim) : aim_(aim) {}

  // True when this call is to read the clock.
  bool due() { return --callsLeft_ <= 0; }
  // The clock read at `now`: the stride doubles while reads come closer than the aim and shrinks
  // to the calls that fit in the aim when they come further apart than twice the aim.
  void read(Clock::time_point now);
  // Work starts afresh: the next call reads the clock, and the stride starts from one.
  void restart(Clock::time_point now);

 private:
  static constexpr int MOST_CALLS_BETWEEN_READS = 1024;
  Clock::duration aim_;
  Clock::time_point lastRead_{};
  int stride_ = 1;
  int callsLeft_ = 0;
};

}  // namespace tabulon

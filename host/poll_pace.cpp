// The stride of clock reads in a frequent poll, kept near the wanted gap between reads.
#include "host/poll_pace.h"

#include <algorithm>

namespace tabulon {

void PollPace::read(Clock::time_point now) {
  Clock::duration gap = std::max(now - lastRead_, Clock::duration(1));
  lastRead_ = now;
  // The calls since the last read were stride_ calls: as many fit in the aim as aim / (gap /
  // stride_), computed without losing the fraction.
  auto fitting = aim_.count() * stride_ / gap.count();
  auto most = std::min<decltype(fitting)>(2 * stride_, MOST_CALLS_BETWEEN_READS);
  stride_ = static_cast<int>(std::clamp<decltype(fitting)>(fitting, 1, most));
  callsLeft_ = stride_;
}

void PollPace::restart(Clock::time_point now) {
  lastRead_ = now;
  stride_ = 1;
  callsLeft_ = 1;
}

}  // namespace tabulon

// The stride of clock reads in a frequent poll, kept near the wanted gap between reads.
#include "host/poll_pace.h"

#include <algorithm>

namespace tabulon {

void PollPace::read(Clock::time_point now) {
  Clock::duration gap = now - lastRead_;
  lastRead_ = now;
  if (gap < aim_) {
    stride_ = std::min(stride_ * 2, MOST_CALLS_BETWEEN_READS);
  } else if (gap > 2 * aim_) {
    // Calls slowed down: as many calls as fit in the aim at their present speed.
    stride_ = std::max(static_cast<int>(stride_ * aim_ / gap), 1);
  }
  callsLeft_ = stride_;
}

void PollPace::restart(Clock::time_point now) {
  lastRead_ = now;
  stride_ = 1;
  callsLeft_ = 1;
}

}  // namespace tabulon

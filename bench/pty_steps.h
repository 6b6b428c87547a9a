// The keys of one measured reaction on a pseudo-terminal program, shared by the benchmarks.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/pty_driver.h"

namespace tabulon::bench {

// One iteration's keys and the reaction measured. Instructions are counted for the whole run, so
// they include any keys that put things back (the Left after a Right, the PgUp after a PgDn,
// the "/" before COMPUTE's "C"); time and bytes are those of the measured reaction.
using Step = std::function<Reaction(PtyProgram&, int iteration)>;

// `measured`, then `back` outside the time and bytes.
inline Step alternate(const std::string& measured, const std::string& back) {
  return [measured, back](PtyProgram& running, int) {
    Reaction reaction = running.react(measured);
    running.react(back);
    return reaction;
  };
}

inline Step every(const std::string& keys) {
  return [keys](PtyProgram& running, int) { return running.react(keys); };
}

// Tabulon's COMPUTE is "/" then "C"; the menu line that "/" shows is not counted.
inline Step compute() {
  return [](PtyProgram& running, int) {
    running.react("/");
    return running.react("C");
  };
}

// Keys one after another, each reaction counted; iteration i takes the keys of steps[i % size].
inline Step sequence(std::vector<std::vector<std::string>> steps) {
  return [steps = std::move(steps)](PtyProgram& running, int iteration) {
    Reaction total;
    for (const std::string& keys : steps[static_cast<size_t>(iteration) % steps.size()]) {
      Reaction reaction = running.react(keys);
      total.bytes += reaction.bytes;
      total.seconds += reaction.seconds;
      total.cpuSeconds += reaction.cpuSeconds;
    }
    return total;
  };
}

}  // namespace tabulon::bench

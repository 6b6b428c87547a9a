// A test body run in a child process of its own, for code that changes process-wide state
// (signal handlers, the terminal's modes, job control): how the child ended and what it wrote.
#pragma once

#include <functional>
#include <string>

namespace tabulon::testing {

struct ChildEnd {
  int exitCode = -1;     // -1 when the child did not exit by itself
  int signal = 0;        // the signal that ended it, 0 when none
  bool stopped = false;  // it stopped once (and was continued)
  bool hung = false;     // it was still running after the time limit, and was killed
  std::string output;    // what it wrote on its standard output
};

// Runs `body` in a child whose standard output goes to a pipe, with the end and job-control
// signals at their default actions; the child exits with 0 when the body returns. With `ownGroup`
// the child leads a process group of its own, so that a stop signal sent to its group reaches no
// other process; a stopped child is continued at once.
ChildEnd runInChild(const std::function<void()>& body, bool ownGroup = false);

// Ends the child: with 0 when every check held, else with 1 after saying which failed.
void childCheck(bool held, const char* what);

}  // namespace tabulon::testing

// Wrappers that the test binary defines in place of the C library's file calls, so that a test
// can record the calls a write makes and make chosen ones fail the way a real disk does.
#pragma once

#include <string>
#include <vector>

namespace tabulon::testing {

// While set, each wrapped call that touches the disk is appended to `calls` as "sync PATH" or
// "move FROM TO"; null stops the recording.
void recordSystemCalls(std::vector<std::string>* calls);

// Makes the `nth` next call of the C library function `name` ("fsync", "rename", "renameat2",
// "link", "fchown", "fchmod", "ftruncate", "close", "pwrite", "pread", "read", "write",
// "readlink", "getrandom", "fdopen") fail
// with `error`. A failing close still closes the descriptor, as the system's does; an EINTR
// makes the call fail before it does anything, so that it can be tried again.
void failSystemCall(const std::string& name, int error, int nth = 1);

// Makes the next call of getrandom give the bytes of `number`, so that a test knows the name a
// temporary file will take.
void giveRandomNumber(unsigned long long number);

// Clears the failures and numbers still waiting when it goes, so that no other test meets them.
class SystemCallFailures {
 public:
  SystemCallFailures() = default;
  ~SystemCallFailures();
  SystemCallFailures(const SystemCallFailures&) = delete;
  SystemCallFailures& operator=(const SystemCallFailures&) = delete;
  void fail(const std::string& name, int error, int nth = 1) { failSystemCall(name, error, nth); }
  void giveRandom(unsigned long long number) { giveRandomNumber(number); }
  // How many of the failures asked for have not happened yet.
  int pending() const;
};

}  // namespace tabulon::testing

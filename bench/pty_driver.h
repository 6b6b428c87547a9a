// A program started on a pseudo-terminal of 80 x 25 with TERM=tmux-256color (or the type that
// TABULON_PTY_TERM names): keys written to it, and every byte it writes back counted until it
// waits for the next key. With TABULON_PTY_DUMP naming a file, each reaction is also appended
// there as text.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tabulon::bench {

// What one reaction cost: the bytes written,
// the time from the first key byte (or from the start) to the last byte written, or to the
// moment it was seen waiting again when it wrote nothing, and the processor time it used.
struct Reaction {
  std::size_t bytes = 0;
  double seconds = 0.0;
  double cpuSeconds = 0.0;
};

class PtyProgram {
 public:
  // Starts `arguments` (the program first) on a fresh pseudo-terminal. When the environment
  // variable TABULON_PTY_CALLGRIND is set, the program runs under callgrind and its
  // instruction count can be read after finish().
  explicit PtyProgram(std::vector<std::string> arguments);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads what the program writes until it waits for a key; for the output since the start.
  Reaction settle();
  // Writes `keys` and reads the reaction until the program waits again.
  Reaction react(const std::string& keys);
  // Everything written since the start, as received.
  const std::string& output() const { return output_; }
  // The program's peak resident memory (VmHWM) in kilobytes, read while it runs.
  long peakMemoryKilobytes() const;
  // Ends the program (TERM) and waits for it; returns the instructions callgrind counted, or
  // -1 when it did not run under callgrind.
  long long finish();

  static bool underCallgrind();

 private:
  bool waitingForKey() const;
  std::size_t drain(std::chrono::steady_clock::time_point& lastByte);

  pid_t child_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string callgrindFile_;
  std::string output_;
  std::chrono::steady_clock::time_point started_;
};

// The keys as tmux-256color sends them in keypad mode.
namespace keys {
inline const std::string RIGHT = "\033OC";
inline const std::string LEFT = "\033OD";
inline const std::string HOME = "\033[1~";
inline const std::string PAGE_DOWN = "\033[6~";
inline const std::string PAGE_UP = "\033[5~";
}  // namespace keys

}  // namespace tabulon::bench

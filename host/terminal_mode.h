// The terminal's line discipline for the program and job control: the modes found at the start,
// the raw mode the keys are read in, the suspend character that raw mode delivers as a byte, and
// the stop that character asks for.
#pragma once

#include <termios.h>

#include <optional>

namespace tabulon {

class TerminalMode {
 public:
  // Reads the modes of the terminal on `descriptor` as they are now.
  explicit TerminalMode(int descriptor);

  // The modes found at the start; null when they could not be read.
  const termios* saved() const { return saved_ ? &*saved_ : nullptr; }
  // Keys arrive byte by byte as typed: no echo, no line editing, no signals from Ctrl+C, Ctrl+Z
  // or Ctrl+\, no flow control, CR as typed and output sent as written.
  void enterRaw();
  // The modes found at the start, once what was written has gone out.
  void restore();
  // The byte of the suspend key (Ctrl+Z as a rule); none when the terminal has it switched off
  // or it is a byte that reads as another key.
  std::optional<unsigned char> suspendCharacter() const;

 private:
  int descriptor_;
  std::optional<termios> saved_;
};

// Stops the process group as the suspend key does in an ordinary terminal, and returns once it is
// continued (fg). Returns false at once, without stopping, where the shell keeps no jobs: the
// stop signal ignored, or no job control to continue it (an orphaned process group).
bool stopAsJob();
// Whether the stop signal is ignored, as a shell without job control leaves it.
bool stopIgnored();

}  // namespace tabulon
